#pragma once
// A pop-up menu: items with flags, separators and submenus. Item indices count every item, separators included.

#include <memory>
#include <string>
#include <vector>

class IPopupMenu {
 public:
  class Item {
   public:
    enum Flags { kNoFlags = 0, kDisabled = 1 << 0, kTitle = 1 << 1, kChecked = 1 << 2, kSeparator = 1 << 3 };

    explicit Item(const char* text, int flags = kNoFlags, int tag = -1);
    // Takes ownership of submenu.
    Item(const char* text, IPopupMenu* submenu, int flags = kNoFlags);
    ~Item();
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    const char* GetText() const { return mText.c_str(); }
    void SetText(const char* text) { mText = text ? text : ""; }
    int GetFlags() const { return mFlags; }
    void SetFlags(int flags) { mFlags = flags; }
    bool GetEnabled() const { return (mFlags & (kDisabled | kTitle | kSeparator)) == 0; }
    void SetEnabled(bool on) { mFlags = on ? (mFlags & ~kDisabled) : (mFlags | kDisabled); }
    bool GetChecked() const { return (mFlags & kChecked) != 0; }
    void SetChecked(bool on) { mFlags = on ? (mFlags | kChecked) : (mFlags & ~kChecked); }
    bool GetIsTitle() const { return (mFlags & kTitle) != 0; }
    bool GetIsSeparator() const { return (mFlags & kSeparator) != 0; }
    int GetTag() const { return mTag; }
    IPopupMenu* GetSubmenu() const { return mSubmenu.get(); }
    bool GetHasSubmenu() const { return mSubmenu != nullptr; }

   private:
    std::string mText;
    int mFlags = kNoFlags;
    int mTag = -1;
    std::unique_ptr<IPopupMenu> mSubmenu;
  };

  explicit IPopupMenu(const char* rootTitle = "");
  ~IPopupMenu();
  IPopupMenu(const IPopupMenu&) = delete;
  IPopupMenu& operator=(const IPopupMenu&) = delete;

  // index -1 appends; otherwise the item is inserted before that index. Returns the new item.
  Item* AddItem(Item* item, int index = -1);
  Item* AddItem(const char* text, int index = -1, int itemFlags = Item::kNoFlags);
  // A submenu item; the menu takes ownership of submenu.
  Item* AddItem(const char* text, IPopupMenu* submenu, int itemFlags = Item::kNoFlags);
  Item* AddSubmenuItem(const char* text, IPopupMenu* submenu, int itemFlags = Item::kNoFlags);
  Item* AddSeparator(int index = -1);

  // Deletes every item (and their submenus) and resets the chosen index to -1.
  void Clear();

  int NItems() const { return static_cast<int>(mItems.size()); }
  Item* GetItem(int index) const;
  const char* GetItemText(int index) const;

  int GetChosenItemIdx() const { return mChosenItemIdx; }
  void SetChosenItemIdx(int index) { mChosenItemIdx = index; }
  Item* GetChosenItem() const { return GetItem(mChosenItemIdx); }

  const char* GetRootTitle() const { return mRootTitle.c_str(); }
  void SetRootTitle(const char* title) { mRootTitle = title ? title : ""; }

  // Position of the first item whose text equals text, or -1.
  int FindItemIdx(const char* text) const;

 private:
  std::string mRootTitle;
  std::vector<std::unique_ptr<Item>> mItems;
  int mChosenItemIdx = -1;
};
