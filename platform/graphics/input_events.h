#pragma once
// Mouse buttons and modifiers, key presses and cursor shapes as the controls receive them.

#include <cstring>

struct IMouseMod {
  bool L = false;  // left button
  bool R = false;  // right button
  bool S = false;  // Shift
  bool C = false;  // Ctrl
  bool A = false;  // Alt

  constexpr IMouseMod() = default;
  constexpr IMouseMod(bool l, bool r = false, bool s = false, bool c = false, bool a = false)
      : L(l), R(r), S(s), C(c), A(a) {}
};

// Key codes follow the Windows virtual-key numbering, which the editor compares.
enum EVirtualKey : int {
  kVK_NONE = 0,
  kVK_BACK = 8,
  kVK_TAB = 9,
  kVK_RETURN = 13,
  kVK_SHIFT = 16,
  kVK_CONTROL = 17,
  kVK_MENU = 18,
  kVK_ESCAPE = 27,
  kVK_SPACE = 32,
  kVK_PRIOR = 33,
  kVK_NEXT = 34,
  kVK_END = 35,
  kVK_HOME = 36,
  kVK_LEFT = 37,
  kVK_UP = 38,
  kVK_RIGHT = 39,
  kVK_DOWN = 40,
  kVK_INSERT = 45,
  kVK_DELETE = 46,
  kVK_0 = 48,  // digits 48..57
  kVK_A = 65,  // letters 65..90, always the upper-case code
  kVK_F1 = 112,
};

// One key press: the virtual-key code, the typed character as a NUL-terminated UTF-8 string
// (empty for keys that type nothing: arrows, Backspace, Enter, Escape, Delete, Ctrl combinations), and the modifiers.
struct IKeyPress {
  int VK = kVK_NONE;
  char utf8[5] = {};
  bool S = false;
  bool C = false;
  bool A = false;

  IKeyPress() = default;
  IKeyPress(const char* text, int vk, bool s = false, bool c = false, bool a = false) : VK(vk), S(s), C(c), A(a) {
    if (text) {
      std::strncpy(utf8, text, sizeof(utf8) - 1);
      utf8[sizeof(utf8) - 1] = '\0';
    }
  }
};

// Cursor shapes; the numbering is what controls pass (0 = arrow, 11 = hand).
enum class ECursor : int {
  ARROW = 0,
  IBEAM = 1,
  WAIT = 2,
  CROSS = 3,
  UPARROW = 4,
  SIZENWSE = 5,
  SIZENESW = 6,
  SIZEWE = 7,
  SIZENS = 8,
  SIZEALL = 9,
  INO = 10,
  HAND = 11,
  APPSTARTING = 12,
  HELP = 13,
};
