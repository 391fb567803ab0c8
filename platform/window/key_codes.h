#pragma once
// Key codes of the window system turned into the Windows virtual-key numbers the controls compare.

#include <cstdint>

// key: the window system's unshifted key code (a Unicode code point for character keys, a private code
// for special keys, as pugl reports them). 0 when the key has no virtual-key number.
int VirtualKeyFromPuglKey(std::uint32_t key);

// Whether the key types text (so its character follows as a text event).
bool PuglKeyTypesText(std::uint32_t key);
