/*
 * Builds and searches a menu tree in which a menu owns its items and an item owns its submenu, so
 * clearing a menu frees everything below it. The other adding methods funnel into the AddItem that
 * takes an Item pointer. The raw pointers handed out stay valid only while the owning menu keeps
 * the item.
 */
#include "platform/graphics/ipopupmenu.h"

#include <cstring>

IPopupMenu::Item::Item(const char* text, int flags, int tag) : mText(text ? text : ""), mFlags(flags), mTag(tag) {}

IPopupMenu::Item::Item(const char* text, IPopupMenu* submenu, int flags)
    : mText(text ? text : ""), mFlags(flags), mSubmenu(submenu) {}

// Defined here because destroying mSubmenu needs the complete IPopupMenu, which is still
// incomplete inside the class.
IPopupMenu::Item::~Item() = default;

IPopupMenu::IPopupMenu(const char* rootTitle) : mRootTitle(rootTitle ? rootTitle : "") {}

IPopupMenu::~IPopupMenu() = default;

IPopupMenu::Item* IPopupMenu::AddItem(Item* item, int index) {
  std::unique_ptr<Item> owned(item);
  // With three items, index 1 inserts before the second, while 3 or -1 appends.
  if (index < 0 || index >= NItems()) {
    mItems.push_back(std::move(owned));
  } else {
    mItems.insert(mItems.begin() + index, std::move(owned));
  }
  return item;
}

IPopupMenu::Item* IPopupMenu::AddItem(const char* text, int index, int itemFlags) {
  return AddItem(new Item(text, itemFlags), index);
}

IPopupMenu::Item* IPopupMenu::AddItem(const char* text, IPopupMenu* submenu, int itemFlags) {
  return AddItem(new Item(text, submenu, itemFlags), -1);
}

IPopupMenu::Item* IPopupMenu::AddSubmenuItem(const char* text, IPopupMenu* submenu, int itemFlags) {
  return AddItem(text, submenu, itemFlags);
}

IPopupMenu::Item* IPopupMenu::AddSeparator(int index) { return AddItem(new Item("", Item::kSeparator), index); }

void IPopupMenu::Clear() {
  mItems.clear();
  mChosenItemIdx = -1;
}

IPopupMenu::Item* IPopupMenu::GetItem(int index) const {
  // Index -1 yields null, so GetChosenItem returns null when nothing is chosen.
  if (index < 0 || index >= NItems()) return nullptr;
  return mItems[static_cast<std::size_t>(index)].get();
}

const char* IPopupMenu::GetItemText(int index) const {
  const Item* item = GetItem(index);
  return item ? item->GetText() : "";
}

int IPopupMenu::FindItemIdx(const char* text) const {
  if (!text) return -1;
  for (int i = 0; i < NItems(); ++i) {
    if (!mItems[static_cast<std::size_t>(i)]->GetIsSeparator() && std::strcmp(GetItemText(i), text) == 0) return i;
  }
  return -1;
}
