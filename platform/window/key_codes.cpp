/*
 * Translates a pugl key code in stages: a switch for special keys, arithmetic for the runs of
 * function keys, letters and digits, then a second switch for punctuation, with 0 for whatever is
 * left. A separate range test tells which keys also type text.
 */
#include "platform/window/key_codes.h"

#include "platform/graphics/input_events.h"
#include "pugl/pugl.h"

int VirtualKeyFromPuglKey(std::uint32_t key) {
  switch (key) {
    case PUGL_KEY_BACKSPACE: return kVK_BACK;
    case 0x09: return kVK_TAB;
    case 0x0D: return kVK_RETURN;
    case PUGL_KEY_ESCAPE: return kVK_ESCAPE;
    case PUGL_KEY_DELETE: return kVK_DELETE;
    case 0x20: return kVK_SPACE;
    case PUGL_KEY_LEFT: return kVK_LEFT;
    case PUGL_KEY_UP: return kVK_UP;
    case PUGL_KEY_RIGHT: return kVK_RIGHT;
    case PUGL_KEY_DOWN: return kVK_DOWN;
    case PUGL_KEY_PAGE_UP: return kVK_PRIOR;
    case PUGL_KEY_PAGE_DOWN: return kVK_NEXT;
    case PUGL_KEY_HOME: return kVK_HOME;
    case PUGL_KEY_END: return kVK_END;
    case PUGL_KEY_INSERT: return kVK_INSERT;
    case PUGL_KEY_SHIFT_L:
    case PUGL_KEY_SHIFT_R: return kVK_SHIFT;
    case PUGL_KEY_CTRL_L:
    case PUGL_KEY_CTRL_R: return kVK_CONTROL;
    case PUGL_KEY_ALT_L:
    case PUGL_KEY_ALT_R: return kVK_MENU;
    default: break;
  }
  // Needs F1 to F12 to be consecutive in both numberings: the code two past PUGL_KEY_F1 gives
  // kVK_F1 + 2.
  if (key >= PUGL_KEY_F1 && key <= PUGL_KEY_F12) return kVK_F1 + static_cast<int>(key - PUGL_KEY_F1);
  // Small letters share their capital's number: 'a' (97) becomes 65.
  if (key >= 'a' && key <= 'z') return static_cast<int>(key - 'a' + 'A');
  if (key >= 'A' && key <= 'Z') return static_cast<int>(key);
  if (key >= '0' && key <= '9') return static_cast<int>(key);
  // Punctuation keys on a US layout.
  switch (key) {
    case ';': return 0xBA;
    case '=': return 0xBB;
    case ',': return 0xBC;
    case '-': return 0xBD;
    case '.': return 0xBE;
    case '/': return 0xBF;
    case '`': return 0xC0;
    case '[': return 0xDB;
    case '\\': return 0xDC;
    case ']': return 0xDD;
    case '\'': return 0xDE;
    default: return 0;
  }
}

bool PuglKeyTypesText(std::uint32_t key) {
  // Tab and Return fall below 0x20; Delete lies above it and has to be excluded by name.
  return key >= 0x20 && key != PUGL_KEY_DELETE && key < PUGL_KEY_F1;
}
