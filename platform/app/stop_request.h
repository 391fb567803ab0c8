#pragma once
// The user's request to stop the program from outside its window (Ctrl+C, the system ending it): per
// system (stop_request.cpp on Linux, stop_request_win.cpp on Windows).

#include <atomic>

// From now on such a request sets `flag` (which must outlive the program's run) instead of ending the
// process at once, so that the editor, the devices and the instance close in order.
void InstallStopRequestHandlers(std::atomic<bool>& flag);
