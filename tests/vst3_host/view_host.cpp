/*
 * Plays the host for an editor view under test: it hands the plug-in C-style interface tables
 * backed by C++ objects and gives the view an X11 window to live in. The plug-in gets the frame,
 * asks it for the run loop, and registers descriptors and timers there; they fire only while the
 * test is inside RunFor. Reference counts are plain integers that delete nothing, so a test can
 * compare them with their starting value of 1. StartPrivateXServer has to succeed before a
 * HostWindow is made, because the window connects to whatever DISPLAY names.
 */
#include "tests/vst3_host/view_host.h"

#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

extern char** environ;

namespace vst3host
{

// ----- Run loop -----

struct RunLoopAccess
{
    // The interface pointer given to the plug-in is the address of the slot, so casting it back
    // reaches the owning object.
    static RunLoop* Of(void* self) { return static_cast<Slot<RunLoop>*>(self)->owner; }
};

// The entries are positional: the three base interface calls come first, then the run loop's own
// in the order of its struct. The lambdas capture nothing, which lets them convert to C function
// pointers.
const RunLoop::Table RunLoop::kTable = {
    {[](void* self, const v3_tuid iid, void** obj) -> v3_result {
         *obj = nullptr;
         if (!tubrix::vst3::SameId(iid, v3_funknown_iid) && !tubrix::vst3::SameId(iid, v3_run_loop_iid))
             return V3_NO_INTERFACE;
         ++RunLoopAccess::Of(self)->refs;
         *obj = self;
         return V3_OK;
     },
     [](void* self) -> uint32_t { return static_cast<uint32_t>(++RunLoopAccess::Of(self)->refs); },
     [](void* self) -> uint32_t { return static_cast<uint32_t>(--RunLoopAccess::Of(self)->refs); }},
    {[](void* self, v3_event_handler** handler, int fd) -> v3_result {
         RunLoop* loop = RunLoopAccess::Of(self);
         if (!handler || fd < 0)
             return V3_INVALID_ARG;
         // Each registration holds one reference, given back by the unregister call or by the
         // destructor.
         v3_cpp_obj_ref(handler);
         // Timers and handlers draw ids from one rising counter, so an id is not handed out again
         // after its entry is removed and RunFor can tell a new entry from an old one.
         loop->mHandlers.push_back({loop->mNextId++, handler, fd});
         return V3_OK;
     },
     [](void* self, v3_event_handler** handler) -> v3_result {
         RunLoop* loop = RunLoopAccess::Of(self);
         auto it = std::find_if(loop->mHandlers.begin(), loop->mHandlers.end(),
                                [handler](const Handler& h) { return h.handler == handler; });
         if (it == loop->mHandlers.end())
             return V3_INVALID_ARG;
         // The entry leaves the list before its reference is dropped, since the unref may destroy
         // the handler.
         loop->mHandlers.erase(it);
         v3_cpp_obj_unref(handler);
         return V3_OK;
     },
     [](void* self, v3_timer_handler** handler, uint64_t ms) -> v3_result {
         RunLoop* loop = RunLoopAccess::Of(self);
         // A period of 0 would be due on each pass and keep RunFor from ever sleeping.
         if (!handler || ms == 0)
             return V3_INVALID_ARG;
         v3_cpp_obj_ref(handler);
         loop->mTimers.push_back(
             {loop->mNextId++, handler, ms, std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)});
         return V3_OK;
     },
     [](void* self, v3_timer_handler** handler) -> v3_result {
         RunLoop* loop = RunLoopAccess::Of(self);
         auto it = std::find_if(loop->mTimers.begin(), loop->mTimers.end(),
                                [handler](const Timer& t) { return t.handler == handler; });
         if (it == loop->mTimers.end())
             return V3_INVALID_ARG;
         loop->mTimers.erase(it);
         v3_cpp_obj_unref(handler);
         return V3_OK;
     }},
};

RunLoop::RunLoop() : mSlot{&kTable, this} {}

RunLoop::~RunLoop()
{
    // A plug-in that never unregistered still gets its references back.
    for (auto& t : mTimers)
        v3_cpp_obj_unref(t.handler);
    for (auto& h : mHandlers)
        v3_cpp_obj_unref(h.handler);
}

void RunLoop::RunFor(double seconds)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::microseconds(static_cast<long long>(seconds * 1e6));
    // The flag is sticky: one handler call from another thread makes CalledOnlyFrom false for the
    // rest of the loop's life.
    const auto note = [this] {
        if (std::this_thread::get_id() != mCallThread)
            mForeignCall = true;
    };
    for (;;)
    {
        auto now = Clock::now();
        // Time is checked only between passes, so a slow handler can carry the run past its end,
        // and a run of 0 seconds calls nothing.
        if (now >= end)
            return;
        auto wake = end;
        for (const Timer& t : mTimers)
            wake = std::min(wake, t.next);
        // Entry i of both vectors describes the same handler. They are a snapshot, because
        // callbacks may change mHandlers during the pass.
        std::vector<pollfd> fds;
        std::vector<int> ids;
        for (const Handler& h : mHandlers)
        {
            fds.push_back({h.fd, POLLIN, 0});
            ids.push_back(h.id);
        }
        // Rounds down to whole milliseconds: 19.6 ms left waits 19, and the last fraction is spent
        // in passes with a zero wait. An overdue timer gives a negative value, which must be
        // raised to 0 because poll takes a negative timeout as forever.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
        poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(0, wait)));
        // Handlers may unregister themselves or each other while they run: look each one up again.
        for (std::size_t i = 0; i < fds.size(); ++i)
        {
            // poll reports hang-ups and errors without being asked; passing them on lets the
            // handler notice a closed descriptor.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            auto it = std::find_if(mHandlers.begin(), mHandlers.end(), [&](const Handler& h) { return h.id == ids[i]; });
            if (it == mHandlers.end())
                continue;
            note();
            // Copied out first, because the handler may unregister itself and leave the iterator
            // invalid.
            v3_event_handler** handler = it->handler;
            (*reinterpret_cast<v3_event_handler_cpp**>(handler))->handler.on_fd_is_set(handler, it->fd);
        }
        now = Clock::now();
        // Ids are collected before the first call, since a timer callback may add or remove timers
        // and invalidate an iteration over mTimers.
        std::vector<int> due;
        for (const Timer& t : mTimers)
            if (t.next <= now)
                due.push_back(t.id);
        for (int id : due)
        {
            auto it = std::find_if(mTimers.begin(), mTimers.end(), [id](const Timer& t) { return t.id == id; });
            if (it == mTimers.end())
                continue;
            // Counted from now, not from the missed deadline, so late periods are dropped: a 20 ms
            // timer due at 100 ms but reached at 170 fires once and is next due at 190. Set before
            // the call, after which the iterator may be invalid.
            it->next = now + std::chrono::milliseconds(it->ms);
            note();
            // Counted before the call, so code running inside the handler already sees its own
            // call in the total.
            ++timerCalls;
            v3_timer_handler** handler = it->handler;
            (*reinterpret_cast<v3_timer_handler_cpp**>(handler))->timer.on_timer(handler);
        }
    }
}

// ----- Plug frame -----

struct PlugFrameAccess
{
    static PlugFrame* Of(void* self) { return static_cast<Slot<PlugFrame>*>(self)->owner; }
};

const PlugFrame::Table PlugFrame::kTable = {
    {[](void* self, const v3_tuid iid, void** obj) -> v3_result {
         *obj = nullptr;
         PlugFrame* frame = PlugFrameAccess::Of(self);
         if (tubrix::vst3::SameId(iid, v3_funknown_iid) || tubrix::vst3::SameId(iid, v3_plugin_frame_iid))
         {
             ++frame->refs;
             *obj = self;
             return V3_OK;
         }
         // The reference goes to the loop, not the frame, because the caller will release it
         // through the loop's table. A frame without a loop falls through to the refusal.
         if (tubrix::vst3::SameId(iid, v3_run_loop_iid) && frame->mLoop)
         {
             ++frame->mLoop->refs;
             *obj = frame->mLoop->Get();
             return V3_OK;
         }
         return V3_NO_INTERFACE;
     },
     [](void* self) -> uint32_t { return static_cast<uint32_t>(++PlugFrameAccess::Of(self)->refs); },
     [](void* self) -> uint32_t { return static_cast<uint32_t>(--PlugFrameAccess::Of(self)->refs); }},
    {[](void* self, v3_plugin_view** view, v3_view_rect* rect) -> v3_result {
         PlugFrame* frame = PlugFrameAccess::Of(self);
         if (!view || !rect)
             return V3_INVALID_ARG;
         // Recorded before anything is decided, so refused requests show up too. A rect of
         // (0,0)-(800,450) is stored as 800, 450.
         frame->resizeRequests.emplace_back(rect->right - rect->left, rect->bottom - rect->top);
         if (frame->onResize)
             return frame->onResize(view, rect);
         if (frame->display && frame->window)
         {
             XResizeWindow(frame->display, frame->window, static_cast<unsigned>(rect->right - rect->left),
                           static_cast<unsigned>(rect->bottom - rect->top));
             // Makes the server process the resize before the view hears of it in on_size.
             XSync(frame->display, False);
         }
         auto** cpp = reinterpret_cast<v3_plugin_view_cpp**>(view);
         return (*cpp)->view.on_size(view, rect);
     }},
};

// The loop is borrowed without taking a reference, so it must outlive the frame.
PlugFrame::PlugFrame(RunLoop* loop) : mSlot{&kTable, this}, mLoop(loop) {}

// ----- Private X server -----

namespace
{
// Process id of the running server; 0 means there is none to stop or reuse.
pid_t gServer = 0;

// Mesa unloads its GL driver before a sanitizer build's leak check runs, and the check then cannot name
// the driver's own allocations; kept loaded, they match the suppressions the tests run with.
__attribute__((constructor)) void KeepGlDriverLoaded()
{
    for (const char* driver : {"swrast_dri.so", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        if (dlopen(driver, RTLD_NOW | RTLD_NODELETE | RTLD_LOCAL))
            break;
}

bool Exists(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0;
}

// Returns a full path, which posix_spawn needs because it does not search PATH, or an empty string
// when no executable is found.
std::string FindXvfb()
{
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
    {
        const std::string path = std::string(dir) + "/Xvfb";
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

// Runs at exit. It asks politely, checks 40 times at 50 ms intervals (about 2 s), then kills;
// waitpid also reaps the process so that no zombie stays behind.
void StopPrivateXServer()
{
    if (gServer <= 0)
        return;
    kill(gServer, SIGTERM);
    for (int i = 0; i < 40; ++i)
    {
        if (waitpid(gServer, nullptr, WNOHANG) == gServer)
        {
            gServer = 0;
            return;
        }
        usleep(50000);
    }
    kill(gServer, SIGKILL);
    waitpid(gServer, nullptr, 0);
    gServer = 0;
}
} // namespace

bool StartPrivateXServer(std::string* error)
{
    if (gServer > 0)
        return true;
    const std::string xvfb = FindXvfb();
    if (xvfb.empty())
    {
        if (error)
            *error = "Xvfb is not installed";
        return false;
    }
    // Starting from the process id spreads out test programs that run at the same time: pid 12345
    // gives 45, so the search begins at 185 and goes up to 499.
    for (int n = 140 + static_cast<int>(getpid() % 60); n < 500; ++n)
    {
        const std::string number = std::to_string(n);
        if (Exists("/tmp/.X" + number + "-lock") || Exists("/tmp/.X11-unix/X" + number))
            continue;
        // -noreset: without it the server resets whenever a test has closed its last connection, and the next
        // test's connection can fail during the reset.
        std::vector<std::string> args{xvfb, ":" + number, "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset"};
        std::vector<char*> argv;
        // The pointers refer into the strings of args, which must stay alive and unchanged until
        // the spawn; the list has to end with a null.
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            continue;
        // Waits up to 5 s for this number. The socket appearing is the sign that clients can
        // connect; an early exit clears pid, which ends the wait and moves on to the next number.
        for (int i = 0; i < 100 && pid > 0; ++i)
        {
            usleep(50000);
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                pid = 0; // another server took the number
            else if (Exists("/tmp/.X11-unix/X" + number))
            {
                gServer = pid;
                setenv("DISPLAY", (":" + number).c_str(), 1);
                std::atexit(StopPrivateXServer);
                return true;
            }
        }
        // Still running but without a socket: it is stopped and reaped before the next number is
        // tried, so at most one server is left.
        if (pid > 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    if (error)
        *error = "no free display number for Xvfb";
    return false;
}

// ----- Host window -----

HostWindow::HostWindow(int width, int height, unsigned long background)
{
    // A null name means DISPLAY is used. On failure both members stay empty, which the other
    // methods check for and callers must test.
    display = XOpenDisplay(nullptr);
    if (!display)
        return;
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, 0, background);
    XMapWindow(display, window);
    // Once this returns the window exists on the server, so its id can be used from another
    // connection.
    XSync(display, False);
}

HostWindow::~HostWindow()
{
    Destroy();
    if (display)
        XCloseDisplay(display);
}

void HostWindow::Destroy()
{
    if (display && window)
    {
        XDestroyWindow(display, window);
        XSync(display, False);
    }
    // Makes a second call, such as the destructor's after a test's own, do nothing to the server.
    window = 0;
}

std::vector<Window> HostWindow::Children() const
{
    std::vector<Window> out;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (display && window && XQueryTree(display, window, &root, &parent, &children, &count))
    {
        // With no children the pointer is null and the count 0, which assigns an empty list.
        out.assign(children, children + count);
        if (children)
            XFree(children);
    }
    return out;
}

unsigned long HostWindow::Pixel(Window w, int x, int y) const
{
    XImage* image = display ? XGetImage(display, w, x, y, 1, 1, AllPlanes, ZPixmap) : nullptr;
    if (!image)
        return 0xFFFFFFFFul;
    // Keeps the low 24 bits, so a pixel that was read cannot equal the failure value. The probe's
    // block colour 10, 200, 30 reads as 0x0AC81E.
    const unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFFul;
    XDestroyImage(image);
    return p;
}

XWindowAttributes HostWindow::Attributes(Window w) const
{
    // Zeroed first, so a failed query reports size 0 and an unmapped window.
    XWindowAttributes a{};
    if (display)
        XGetWindowAttributes(display, w, &a);
    return a;
}

} // namespace vst3host
