#pragma once
// Answers pop-up menus without a person: tests queue the item to pick, run the code that opens a menu, and
// read back what the menu held.

#include <deque>
#include <string>
#include <vector>

class IPopupMenu;

class MenuResponder {
 public:
  virtual ~MenuResponder() = default;
  // Returns the menu that holds the chosen item (the root or one of its submenus) with its chosen index
  // set, or null to dismiss the menu.
  virtual IPopupMenu* Respond(IPopupMenu& menu) = 0;
};

class ScriptedMenuResponder final : public MenuResponder {
 public:
  // One item by the texts along its path: {"Copy DNA"} or {"Set preamp stage to", "Cold Cathode"}.
  void Pick(std::vector<std::string> path);
  void Pick(const std::string& text) { Pick(std::vector<std::string>{text}); }
  void Dismiss();

  // What one opened menu looked like.
  struct ShownMenu {
    std::string title;
    std::vector<std::string> items;  // texts in order; separators as "-"
    std::vector<bool> enabled;
    std::vector<std::string> picked;  // the path answered, empty when dismissed
  };

  IPopupMenu* Respond(IPopupMenu& menu) override;

  const std::vector<ShownMenu>& Shown() const { return mShown; }
  // Picks that named no item or a disabled item or separator; such a pick dismisses the menu.
  int Refused() const { return mRefused; }
  // Menus opened with nothing queued (dismissed).
  int Unanswered() const { return mUnanswered; }
  bool ScriptUsedUp() const { return mAnswers.empty(); }

 private:
  std::deque<std::vector<std::string>> mAnswers;  // an empty path dismisses
  std::vector<ShownMenu> mShown;
  int mRefused = 0;
  int mUnanswered = 0;
};
