#pragma once

// Xlib's default reaction to a protocol error is to end the process. A plug-in's window lives inside a
// host's window that the host may destroy before it tells the plug-in, so the view's X requests can
// fail through no fault of ours: while one of these scopes is alive, errors of our own X connection are
// counted and dropped, and errors of every other connection (the host's) go to the handler that was
// there before. Scopes nest; UI thread only.
namespace tubrix::vst3
{

class X11ErrorScope
{
public:
    // Errors of the connection with this file descriptor are dropped; kAnyConnection drops every
    // error raised while the scope is alive (used while our connection is being opened).
    static constexpr int kAnyConnection = -2;
    explicit X11ErrorScope(int connectionFd);
    ~X11ErrorScope();
    X11ErrorScope(const X11ErrorScope&) = delete;
    X11ErrorScope& operator=(const X11ErrorScope&) = delete;

    // Errors dropped since this scope began.
    int Errors() const;

private:
    int mPreviousFd;
    int mErrorsAtStart;
};

} // namespace tubrix::vst3
