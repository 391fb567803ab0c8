/*
 * Counts and swallows X errors of one chosen connection, or of every connection, while scopes are
 * alive, through a process-wide handler that the outermost scope installs and removes.
 */
#include "platform/vst3/x11_error_scope.h"

#include <X11/Xlib.h>

namespace tubrix::vst3
{
namespace
{
XErrorHandler gPrevious = nullptr;
int gDepth = 0;
// The value -1 matches no connection, so errors are then passed on.
int gFd = -1;
int gErrors = 0;

int OnXError(Display* display, XErrorEvent* event)
{
    if (gFd == X11ErrorScope::kAnyConnection || (display && gFd >= 0 && ConnectionNumber(display) == gFd))
    {
        ++gErrors;
        return 0;
    }
    return gPrevious ? gPrevious(display, event) : 0;
}
} // namespace

X11ErrorScope::X11ErrorScope(int connectionFd) : mPreviousFd(gFd), mErrorsAtStart(gErrors)
{
    if (gDepth++ == 0)
        gPrevious = XSetErrorHandler(&OnXError);
    gFd = connectionFd;
}

X11ErrorScope::~X11ErrorScope()
{
    // Scopes must end in reverse order of creation, as each restores its predecessor's descriptor.
    gFd = mPreviousFd;
    if (--gDepth == 0)
    {
        XSetErrorHandler(gPrevious);
        gPrevious = nullptr;
    }
}

int X11ErrorScope::Errors() const
{
    return gErrors - mErrorsAtStart;
}

} // namespace tubrix::vst3
