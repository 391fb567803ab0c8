/*
 * Asks the X server for a window's attributes over a temporary connection and treats any failure
 * as a missing window.
 */
#include "platform/vst3/x11_parent_check.h"

#include <X11/Xlib.h>

#include "platform/vst3/x11_error_scope.h"

namespace tubrix::vst3
{

bool X11WindowExists(std::uintptr_t window)
{
    if (window == 0)
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    bool exists = false;
    {
        X11ErrorScope errors(ConnectionNumber(display));
        XWindowAttributes attributes{};
        exists = XGetWindowAttributes(display, static_cast<Window>(window), &attributes) != 0 && errors.Errors() == 0;
    }
    // Closed after the error scope has ended, as the scope covers only the query.
    XCloseDisplay(display);
    return exists;
}

} // namespace tubrix::vst3
