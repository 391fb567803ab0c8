#pragma once

#include <cstdint>

namespace tubrix::vst3
{

// True when `window` is a window the X server knows (asked over a short connection of its own). The
// window layer cannot recover from a parent that is gone, so a host's stale id is caught before it.
bool X11WindowExists(std::uintptr_t window);

} // namespace tubrix::vst3
