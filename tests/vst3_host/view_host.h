#pragma once

// The host side of an editor view: a plug frame and a Linux run loop like a host's UI thread has,
// driven by the test's own loop (descriptors polled, timers fired on the test thread), and a private
// X server with a window of the host's own to embed into.

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/vst3/vst3_api.h"
#include "tests/vst3_host/host_objects.h"

namespace vst3host
{

class RunLoop
{
public:
    RunLoop();
    ~RunLoop();
    v3_run_loop** Get() { return reinterpret_cast<v3_run_loop**>(&mSlot); }

    // Runs for about `seconds`: readable descriptors and due timers call their handlers.
    void RunFor(double seconds);
    int Timers() const { return static_cast<int>(mTimers.size()); }
    int Handlers() const { return static_cast<int>(mHandlers.size()); }
    uint64_t TimerPeriod(int index) const { return mTimers.at(index).ms; }
    int HandlerFd(int index) const { return mHandlers.at(index).fd; }
    // Every handler call so far came on this thread.
    bool CalledOnlyFrom(std::thread::id thread) const { return !mForeignCall && mCallThread == thread; }
    // Timer calls so far: they stop coming while a handler does not return (a loop of the plug-in's own).
    int timerCalls = 0;
    int refs = 1;

private:
    struct Table : v3_funknown
    {
        v3_run_loop loop;
    };
    struct Timer
    {
        int id;
        v3_timer_handler** handler;
        uint64_t ms;
        std::chrono::steady_clock::time_point next;
    };
    struct Handler
    {
        int id;
        v3_event_handler** handler;
        int fd;
    };
    static const Table kTable;
    Slot<RunLoop> mSlot;
    std::vector<Timer> mTimers;
    std::vector<Handler> mHandlers;
    int mNextId = 1;
    std::thread::id mCallThread = std::this_thread::get_id();
    bool mForeignCall = false;
    friend struct RunLoopAccess;
};

class PlugFrame
{
public:
    // Without a run loop the frame answers no run-loop interface (a host that offers none).
    explicit PlugFrame(RunLoop* loop);
    v3_plugin_frame** Get() { return reinterpret_cast<v3_plugin_frame**>(&mSlot); }

    // What resize_view answers. By default the host accepts: it resizes `window` (when set) and tells the
    // view through on_size, as hosts do.
    std::function<v3_result(v3_plugin_view** view, v3_view_rect* rect)> onResize;
    std::vector<std::pair<int, int>> resizeRequests;
    Display* display = nullptr;
    Window window = 0;
    int refs = 1;

private:
    struct Table : v3_funknown
    {
        v3_plugin_frame frame;
    };
    static const Table kTable;
    Slot<PlugFrame> mSlot;
    RunLoop* mLoop;
    friend struct PlugFrameAccess;
};

// Starts a private Xvfb once for the test program (stopped when it exits) and points DISPLAY at it.
bool StartPrivateXServer(std::string* error);

// A top-level window of the host's own on the private server, mapped, with a plain background.
struct HostWindow
{
    Display* display = nullptr;
    Window window = 0;
    explicit HostWindow(int width = 1000, int height = 600, unsigned long background = 0xFF00FF);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    void Destroy();
    // The host window's children.
    std::vector<Window> Children() const;
    // A pixel of `w` as 0xRRGGBB (0xFFFFFFFF when it cannot be read).
    unsigned long Pixel(Window w, int x, int y) const;
    // Size and map state of `w`.
    XWindowAttributes Attributes(Window w) const;
};

} // namespace vst3host
