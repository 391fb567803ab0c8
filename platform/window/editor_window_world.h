#pragma once
// What the editor window's shared code and its per-system parts (editor_window_os.cpp on Linux,
// editor_window_os_win.cpp on Windows) share.

#include <cstdint>

#include "pugl/pugl.h"

namespace editor_window_detail {

// The process's one pugl world; null while no editor window is open.
extern PuglWorld* gWorld;

// System dialogs (Windows' common item dialogs) running their own modal loop now: our loops are blocked
// under them, so the windows' own timers tick meanwhile.
extern int gSystemModals;

// The pugl timer an embedded window paints and ticks idle on where the host gives no run loop.
inline constexpr std::uintptr_t kFrameTimerId = 1;
inline constexpr double kFrameTimerPeriod = 0.02;  // seconds

// The world has just been freed: the system's side tidies what pugl leaves behind.
void WorldFreed();

// The window class name pugl registers for editor windows.
inline constexpr const char* kWindowClassName = "Tubrix";

}  // namespace editor_window_detail
