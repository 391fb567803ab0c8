/*
 * Replays queued answers to menus and records what each opened menu held. Every Respond call logs
 * the root's items first, then uses up one queued path, if there is one, and follows it by item
 * text through the submenus.
 */
#include "platform/graphics/menu_responder.h"

#include "platform/graphics/ipopupmenu.h"

void ScriptedMenuResponder::Pick(std::vector<std::string> path) { mAnswers.push_back(std::move(path)); }

void ScriptedMenuResponder::Dismiss() { mAnswers.emplace_back(); }

IPopupMenu* ScriptedMenuResponder::Respond(IPopupMenu& menu) {
  ShownMenu shown;
  shown.title = menu.GetRootTitle();
  for (int i = 0; i < menu.NItems(); ++i) {
    const IPopupMenu::Item* item = menu.GetItem(i);
    shown.items.push_back(item->GetIsSeparator() ? std::string("-") : std::string(item->GetText()));
    shown.enabled.push_back(item->GetEnabled());
  }
  // Clears an earlier choice, so a dismissed or refused menu does not keep it.
  menu.SetChosenItemIdx(-1);
  if (mAnswers.empty()) {
    ++mUnanswered;
    mShown.push_back(std::move(shown));
    return nullptr;
  }
  std::vector<std::string> path = std::move(mAnswers.front());
  mAnswers.pop_front();

  IPopupMenu* current = &menu;
  IPopupMenu* result = nullptr;
  for (std::size_t k = 0; k < path.size(); ++k) {
    const int index = current->FindItemIdx(path[k].c_str());
    const IPopupMenu::Item* item = current->GetItem(index);
    if (!item || !item->GetEnabled()) break;
    const bool last = k + 1 == path.size();
    // Only the last text may name a plain item, and the earlier ones must name submenus: {"A",
    // "B"} enters A, then chooses B there.
    if (last && !item->GetSubmenu()) {
      current->SetChosenItemIdx(index);
      result = current;
    } else if (!last && item->GetSubmenu()) {
      current = item->GetSubmenu();
      current->SetChosenItemIdx(-1);
    } else {
      break;
    }
  }
  // An empty path is a deliberate dismissal and does not count as refused.
  if (!path.empty() && !result) ++mRefused;
  if (result) shown.picked = path;
  mShown.push_back(std::move(shown));
  return result;
}
