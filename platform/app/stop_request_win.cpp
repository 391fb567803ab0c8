#include "platform/app/stop_request.h"

#include <windows.h>

namespace
{
std::atomic<bool>* gFlag = nullptr;

// Runs on a thread of the system's own; the main loop sees the flag within its next step.
BOOL WINAPI OnConsoleEvent(DWORD event)
{
    switch (event)
    {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        if (gFlag)
            gFlag->store(true);
        return TRUE;
    default:
        return FALSE;
    }
}
} // namespace

void InstallStopRequestHandlers(std::atomic<bool>& flag)
{
    gFlag = &flag;
    SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
}
