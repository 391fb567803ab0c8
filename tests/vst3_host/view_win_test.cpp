// The editor view as a Windows host drives it: a top-level window of the host's own, a frame without a
// run loop (Windows hosts offer none), the host's message loop on the test thread. The view in process
// (probe plug-in) and the built Tubrix.vst3 loaded with LoadLibraryW. A child GL window's pixels do not
// reach the X screen under wine, so pictures come from the view itself through WM_PRINTCLIENT.

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/graphics/window_host.h"
#include "platform/vst3/vst3_effect.h"
#include "tests/vst3_host/host_objects.h"
#include "tests/vst3_host/view_probe.h"

using namespace vst3host;

namespace
{
// Sixteen bytes, the length of a v3_tuid, passed to Instance with the bundle's factory in both
// bundle tests.
const uint8_t kClassId[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F, 'B', 'n', 'v', 'l', 'T', 'b', 'r', 'x'};
// Written as 0xRRGGBB, the order in which Picture packs its pixels, so the values can be looked up
// directly in the set that Colours returns.
constexpr unsigned long kLightWindow = 0xC9C9C9, kLightTopBar = 0xADADAD;
constexpr unsigned long kDarkWindow = 0x282B2E, kDarkTopBar = 0x35393D;

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeHostWindow(int width, int height)
{
    // A static local runs the lambda on the first call and keeps its result. Registering the same
    // class name again would fail, and every test after the first would then get no window.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        // Magenta is none of the colours the tests look for, so host background can't be taken for
        // the view's own picture.
        wc.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
        wc.lpszClassName = L"TubrixViewTestHost";
        return RegisterClassW(&wc) != 0;
    }();
    if (!registered)
        return nullptr;
    // The size is the outer one, so the client area is somewhat smaller than the 1600 x 1000 that
    // SetUp asks for. WS_VISIBLE matters to the bundle test: IsWindowVisible on a child is true
    // only if its parents are visible too.
    return CreateWindowExW(0, L"TubrixViewTestHost", L"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width, height,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The host's message loop for about `ms` milliseconds.
void RunHostLoop(DWORD ms)
{
    const DWORD end = GetTickCount() + ms;
    MSG msg;
    // The signed difference survives the wrap of GetTickCount. With end at 0x00000010 and the
    // count still at 0xFFFFFFF0 it gives 32, so the loop goes on; a plain end > now would stop at
    // once.
    while (static_cast<LONG>(end - GetTickCount()) > 0)
    {
        // The null window handle takes messages for every window of this thread, so the view's
        // child window is served as well as the host's.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // With no handles to wait for, this sleeps until input arrives or 5 ms have passed. The
        // loop doesn't spin, and it still gets to test the deadline when no message comes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// Lists direct children only, from the top of the Z order down; windows nested deeper are not
// followed.
std::vector<HWND> Children(HWND parent)
{
    std::vector<HWND> out;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        out.push_back(c);
    return out;
}

// The view's picture as 0xRRGGBB pixels, asked for the way capture tools ask.
std::vector<unsigned long> Picture(HWND child, int width, int height)
{
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down: row 0 is the top row, and pixel (x, y) lies at
    // y * width + x, as Colours indexes it.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    // At 32 bits a row is always a multiple of four bytes, so there is no padding and the buffer
    // is exactly width * height * 4 bytes.
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    std::vector<unsigned long> out;
    // If the bitmap can't be made the result stays empty, and Colours turns that into an empty
    // set, so the colour checks fail instead of reading missing pixels.
    if (bitmap && bits)
    {
        // Starting from black means that a window which ignores the message yields only 0x000000,
        // which no test accepts.
        std::memset(bits, 0, static_cast<std::size_t>(width) * height * 4);
        HGDIOBJ old = SelectObject(memory, bitmap);
        // Sent rather than posted, so the window has handled the request by the time the call
        // returns.
        SendMessageW(child, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
        // GDI may batch its drawing; the batch has to be carried out before the bits are read
        // through the pointer.
        GdiFlush();
        const auto* p = static_cast<const unsigned char*>(bits);
        // Each pixel lies in memory as blue, green, red and an unused byte: 1E C8 0A 00 becomes
        // 0x0AC81E.
        for (int i = 0; i < width * height; ++i)
            out.push_back((static_cast<unsigned long>(p[i * 4 + 2]) << 16) |
                          (static_cast<unsigned long>(p[i * 4 + 1]) << 8) | p[i * 4]);
        // A bitmap can't be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    return out;
}

// Samples a grid instead of each pixel: 640 x 360 gives 16 columns by 10 rows, 160 samples. An
// area of at least 41 x 37 pixels is hit wherever it lies; a smaller one may fall between the
// samples.
std::set<unsigned long> Colours(HWND child, int width, int height)
{
    const std::vector<unsigned long> pixels = Picture(child, width, height);
    std::set<unsigned long> seen;
    if (pixels.empty())
        return seen;
    for (int y = 2; y < height; y += 37)
        for (int x = 2; x < width; x += 41)
            seen.insert(pixels[static_cast<std::size_t>(y) * width + x]);
    return seen;
}

// A frame without a run loop; by default it accepts a resize, moves our window and calls on_size.
class PlugFrame
{
public:
    // The slot ties the function table to this object, and Self follows it back from the bare
    // pointer the callbacks get. A copied frame would carry a slot that still points to the first
    // object, so frames must stay where they were made.
    PlugFrame() : mSlot{&kTable, this} {}
    v3_plugin_frame** Get() { return reinterpret_cast<v3_plugin_frame**>(&mSlot); }
    // The 1 is the test's own hold. Nothing is deleted at zero; the count exists so that TearDown
    // can tell whether each reference taken was given back.
    int refs = 1;
    bool accept = true;
    // Width and height of each resize asked for, in order, refused ones included.
    std::vector<std::pair<int, int>> requests;

private:
    // The three base functions come first and the frame's own after them, the layout a caller
    // expects behind the interface pointer.
    struct Table : v3_funknown
    {
        v3_plugin_frame frame;
    };
    static PlugFrame* Self(void* self) { return static_cast<Slot<PlugFrame>*>(self)->owner; }
    static v3_result V3_API Query(void* self, const v3_tuid iid, void** obj)
    {
        if (std::memcmp(iid, v3_funknown_iid, sizeof(v3_tuid)) == 0 ||
            std::memcmp(iid, v3_plugin_frame_iid, sizeof(v3_tuid)) == 0)
        {
            // The caller receives a counted reference and has to release it, as with any
            // query_interface.
            ++Self(self)->refs;
            *obj = self;
            return V3_OK;
        }
        *obj = nullptr;
        return V3_NO_INTERFACE; // no run loop on Windows
    }
    static uint32_t V3_API Ref(void* self) { return ++Self(self)->refs; }
    static uint32_t V3_API Unref(void* self) { return --Self(self)->refs; }
    static v3_result V3_API Resize(void* self, v3_plugin_view** view, v3_view_rect* rect)
    {
        PlugFrame* f = Self(self);
        // Recorded before the answer is chosen, so a test can count a request that was refused.
        f->requests.emplace_back(rect->right - rect->left, rect->bottom - rect->top);
        if (!f->accept)
            return V3_FALSE;
        auto** v = reinterpret_cast<v3_plugin_view_cpp**>(view);
        // on_size runs nested inside the view's own request, before that request returns, and its
        // result becomes the answer to it.
        return (*v)->view.on_size(view, rect);
    }
    static const Table kTable;
    Slot<PlugFrame> mSlot;
};
// The initialisers follow the layout of Table: query, ref and unref for the base, then the resize
// callback.
const PlugFrame::Table PlugFrame::kTable = {{&PlugFrame::Query, &PlugFrame::Ref, &PlugFrame::Unref},
                                            {&PlugFrame::Resize}};

// Gives each test a new host window and a new frame. The probe tests build on it, and the bundle
// tests use it directly.
class WinViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        host = MakeHostWindow(1600, 1000);
        // A fatal failure here keeps the test body from running, but TearDown still runs, which is
        // why that checks the handle.
        ASSERT_TRUE(host);
    }
    void TearDown() override
    {
        if (host)
            DestroyWindow(host);
        // A view that is destroyed or told to drop its frame must have returned its reference by
        // now. Derived fixtures therefore release the view before they call this.
        EXPECT_EQ(frame.refs, 1);
    }
    HWND Child() const
    {
        // Null stands for no child and also for more than one, so a leftover window from an
        // earlier attach makes a test fail just as a missing one does.
        const auto c = Children(host);
        return c.size() == 1 ? c[0] : nullptr;
    }
    static v3_plugin_view_cpp** CreateView(v3_edit_controller_cpp** controller)
    {
        // The caller owns one reference to the returned view and releases it with
        // v3_cpp_obj_unref.
        return reinterpret_cast<v3_plugin_view_cpp**>((*controller)->ctrl.create_view(controller, "editor"));
    }

    HWND host = nullptr;
    PlugFrame frame;
};

// ----- The wrapper's view in process, around the probe plug-in -----

class ProbeViewTest : public WinViewTest
{
protected:
    void SetUp() override
    {
        WinViewTest::SetUp();
        auto** unknown = tubrix::vst3::Vst3Effect::CreateInstance([this] {
            auto p = std::make_unique<ViewProbe>();
            // A borrowed pointer, taken before the plug-in is handed over. It is valid only as
            // long as the instance lives.
            probe = p.get();
            return p;
        });
        ASSERT_TRUE(unknown);
        ASSERT_EQ(v3_cpp_obj_query_interface(unknown, v3_edit_controller_iid, &controller), V3_OK);
        // The query added a reference of its own, so the first one can go; from here on the
        // controller pointer keeps the instance alive.
        v3_cpp_obj_unref(unknown);
        view = CreateView(controller);
        ASSERT_TRUE(view);
    }
    void TearDown() override
    {
        // Null when the test has already released the view itself.
        if (view)
            v3_cpp_obj_unref(view);
        if (controller)
            v3_cpp_obj_unref(controller);
        // Checked after both releases: the plug-in must go with the last reference, not stay
        // behind with a view or a timer.
        EXPECT_EQ(ViewProbe::alive, 0);
        WinViewTest::TearDown();
    }
    // Reads through view without a check, so it must not be called once a test has set view to
    // null.
    v3_plugin_view& V() { return (*view)->view; }
    v3_result Attach() { return V().attached(view, host, V3_VIEW_PLATFORM_TYPE_HWND); }

    v3_edit_controller_cpp** controller = nullptr;
    v3_plugin_view_cpp** view = nullptr;
    ViewProbe* probe = nullptr;
};

TEST_F(ProbeViewTest, AnswersOnlyHwndAndRefusesWhatIsNoWindow)
{
    EXPECT_EQ(V().is_platform_type_supported(view, V3_VIEW_PLATFORM_TYPE_HWND), V3_TRUE);
    EXPECT_EQ(V().is_platform_type_supported(view, V3_VIEW_PLATFORM_TYPE_X11), V3_FALSE);
    EXPECT_EQ(V().attached(view, host, V3_VIEW_PLATFORM_TYPE_X11), V3_FALSE);
    // A non-null value that names no window: a check for null alone would let it through.
    EXPECT_EQ(V().attached(view, reinterpret_cast<void*>(0x1234), V3_VIEW_PLATFORM_TYPE_HWND), V3_FALSE);
    EXPECT_EQ(Child(), nullptr);
    // A refused attach leaves the view detached, so there is nothing to remove.
    EXPECT_EQ(V().removed(view), V3_FALSE);
}

TEST_F(ProbeViewTest, IdleRunsOnTheHostsThreadFromItsMessageLoopWhileAttached)
{
    ASSERT_EQ(V().set_frame(view, frame.Get()), V3_OK);
    // The second round shows that removed() leaves the view fit to be attached again.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_EQ(Attach(), V3_TRUE);
        ASSERT_NE(Child(), nullptr);
        EXPECT_EQ(probe->GetIdleTimerMode(), EIdleTimerMode::kHostDriven);
        const int before = probe->uiTicks.load();
        RunHostLoop(300);
        // Taken as a difference because the same probe counts on through both rounds. Five ticks
        // in 300 ms is a loose bound that a slow machine can still meet.
        EXPECT_GE(probe->uiTicks.load() - before, 5);
        EXPECT_EQ(probe->threadTicksWithEditor.load(), 0);
        const auto colours = Colours(Child(), 640, 360);
        EXPECT_TRUE(colours.count(0xFFFFFF)) << colours.size();
        EXPECT_TRUE(colours.count(0x0AC81E)) << colours.size();  // the probe's block
        ASSERT_EQ(V().removed(view), V3_OK);
        EXPECT_EQ(Child(), nullptr);
        EXPECT_EQ(probe->GetIdleTimerMode(), EIdleTimerMode::kThread);
    }
    V().set_frame(view, nullptr);
}

TEST_F(ProbeViewTest, ResizesBothWaysWithinTheLimits)
{
    ASSERT_EQ(V().set_frame(view, frame.Get()), V3_OK);
    ASSERT_EQ(Attach(), V3_TRUE);
    struct Case { int w, h, expectedW, expectedH; };
    // 10 x 10 is raised to the lower limit and 9000 x 9000 cut to the upper one, which is nine
    // times as large each way. 1000 x 600 and 700 x 400 pass unchanged, so no aspect ratio is
    // forced between the limits.
    const Case cases[] = {{1000, 600, 1000, 600}, {10, 10, 464, 261}, {9000, 9000, 4176, 2349}, {700, 400, 700, 400}};
    for (const Case& c : cases)
    {
        v3_view_rect r{0, 0, c.w, c.h};
        ASSERT_EQ(V().check_size_constraint(view, &r), V3_OK);
        EXPECT_EQ(r.right, c.expectedW);
        EXPECT_EQ(r.bottom, c.expectedH);
        // The constraint call only adjusts the rectangle; the window takes the new size from
        // on_size.
        ASSERT_EQ(V().on_size(view, &r), V3_OK);
        RunHostLoop(50);
        RECT client{};
        GetClientRect(Child(), &client);
        EXPECT_EQ(client.right, c.expectedW);
        EXPECT_EQ(client.bottom, c.expectedH);
        v3_view_rect now{};
        V().get_size(view, &now);
        EXPECT_EQ(now.right - now.left, c.expectedW);
    }
    ASSERT_EQ(V().removed(view), V3_OK);
    V().set_frame(view, nullptr);
}

TEST_F(ProbeViewTest, RemovedWhileABoxIsOpenLeavesTheHostWindowAtOnceAndClosesOnceTheBoxHasGone)
{
    ASSERT_EQ(V().set_frame(view, frame.Get()), V3_OK);
    ASSERT_EQ(Attach(), V3_TRUE);
    RunHostLoop(100);
    // An idle tick opens a box; while it is up, the host detaches the view from its own loop (which the
    // box's loop keeps running).
    bool boxOpened = false, boxReturned = false, windowThereAfterRemoved = false, childGone = false;
    bool removedCalled = false;
    // Starts as an error, so a hook that never ran can't pass for a successful removal.
    v3_result removedResult = V3_INTERNAL_ERR;
    // The draw hook is the way into the box's own loop: it does nothing until a modal box is up,
    // then acts once.
    probe->onDraw = [&] {
        if (!probe->GetUI() || probe->GetUI()->ModalDepth() == 0 || removedCalled)
            return;
        // Set before the call, so a draw that happens during removed() can't enter it a second
        // time.
        removedCalled = true;
        removedResult = V().removed(view);
        // ShowMessageBox is still on the stack here, so the editor object has to outlive removed()
        // until the box has returned.
        windowThereAfterRemoved = probe->GetUI() != nullptr;
        childGone = Child() == nullptr;  // the host may destroy its window now
    };
    probe->onUiIdle = [&] {
        if (boxOpened)
            return;
        // Set before the box opens, because the call blocks and further idle ticks may arrive
        // meanwhile; each would open another box.
        boxOpened = true;
        probe->GetUI()->ShowMessageBox("Open", "Box", EMsgBoxType::OK);
        boxReturned = true;
    };
    RunHostLoop(500);
    // Both hooks capture locals of this test by reference and must be gone before those locals
    // are.
    probe->onDraw = nullptr;
    probe->onUiIdle = nullptr;
    EXPECT_TRUE(boxOpened);
    EXPECT_TRUE(boxReturned);
    EXPECT_EQ(removedResult, V3_OK);
    EXPECT_TRUE(windowThereAfterRemoved);
    EXPECT_TRUE(childGone);
    EXPECT_EQ(probe->GetUI(), nullptr);
    EXPECT_EQ(probe->GetIdleTimerMode(), EIdleTimerMode::kThread);
    // The first call has already detached the view, even though its closing was put off.
    EXPECT_EQ(V().removed(view), V3_FALSE);
    V().set_frame(view, nullptr);
}

TEST_F(ProbeViewTest, ReleasedWhileABoxIsOpenGoesOnceTheBoxHasGone)
{
    ASSERT_EQ(V().set_frame(view, frame.Get()), V3_OK);
    ASSERT_EQ(Attach(), V3_TRUE);
    RunHostLoop(100);
    bool boxOpened = false, boxReturned = false, released = false;
    probe->onDraw = [&] {
        if (!probe->GetUI() || probe->GetUI()->ModalDepth() == 0 || released)
            return;
        released = true;
        // Has to come before the release, since V() needs the view pointer.
        V().set_frame(view, nullptr);
        v3_cpp_obj_unref(view);  // the host's last reference, without removed()
        // Keeps TearDown from releasing the same reference again.
        view = nullptr;
    };
    probe->onUiIdle = [&] {
        if (boxOpened)
            return;
        boxOpened = true;
        probe->GetUI()->ShowMessageBox("Open", "Box", EMsgBoxType::OK);
        boxReturned = true;
    };
    RunHostLoop(500);
    EXPECT_TRUE(released);
    EXPECT_TRUE(boxReturned);
    // The probe can still be asked, because the fixture's controller reference keeps the instance
    // alive without the view.
    EXPECT_EQ(probe->GetUI(), nullptr);
    EXPECT_EQ(Child(), nullptr);
    probe->onDraw = nullptr;
    probe->onUiIdle = nullptr;
}

TEST_F(ProbeViewTest, TheEditorsOwnResizeGoesThroughTheHost)
{
    ASSERT_EQ(V().set_frame(view, frame.Get()), V3_OK);
    ASSERT_EQ(Attach(), V3_TRUE);
    // The request comes from the editor's side: it reaches PlugFrame::Resize, which records it and
    // answers by calling on_size.
    probe->GetUI()->GetWindowHost()->ResizeWindow(800, 450);
    RunHostLoop(50);
    ASSERT_EQ(frame.requests.size(), 1u);
    RECT client{};
    GetClientRect(Child(), &client);
    EXPECT_EQ(client.right, 800);
    frame.accept = false;  // a host that refuses keeps the window's size
    probe->GetUI()->GetWindowHost()->ResizeWindow(900, 500);
    RunHostLoop(50);
    GetClientRect(Child(), &client);
    EXPECT_EQ(client.right, 800);
    ASSERT_EQ(V().removed(view), V3_OK);
    V().set_frame(view, nullptr);
}

// ----- The built bundle -----

Module& TheModule()
{
    // Loaded on the first call and kept until the process ends, so both bundle tests share one
    // loaded module.
    static Module module(TUBRIX_BUNDLE);
    return module;
}

TEST_F(WinViewTest, TubrixBundlesEditorOpensInTheHostWindowPaintsResizesAndClosesTwice)
{
    ASSERT_TRUE(TheModule().Loaded()) << TheModule().Error();
    HostApplication app;
    auto inst = std::make_unique<Instance>(TheModule().Factory(), kClassId, app.Get());
    ASSERT_TRUE(inst->Ok());
    auto** view = CreateView(inst->controller);
    ASSERT_TRUE(view);
    auto& v = (*view)->view;
    EXPECT_EQ(v.is_platform_type_supported(view, V3_VIEW_PLATFORM_TYPE_HWND), V3_TRUE);
    v3_view_rect size{};
    ASSERT_EQ(v.get_size(view, &size), V3_OK);
    // The size has to be known before attaching, since a host may use it to shape its window.
    EXPECT_EQ(size.right - size.left, 1392);
    EXPECT_EQ(size.bottom - size.top, 783);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_EQ(v.set_frame(view, frame.Get()), V3_OK);
        ASSERT_EQ(v.attached(view, host, V3_VIEW_PLATFORM_TYPE_HWND), V3_TRUE);
        const HWND child = Child();
        ASSERT_NE(child, nullptr);
        RunHostLoop(400);
        EXPECT_TRUE(IsWindowVisible(child));
        RECT client{};
        GetClientRect(child, &client);
        EXPECT_EQ(client.right, 1392);
        EXPECT_EQ(client.bottom, 783);
        const auto colours = Colours(child, 1392, 783);
        // Both colours of one theme must show up together; which theme is active is left open.
        const bool light = colours.count(kLightWindow) && colours.count(kLightTopBar);
        const bool dark = colours.count(kDarkWindow) && colours.count(kDarkTopBar);
        EXPECT_TRUE(light || dark) << colours.size() << " colours";

        // Two thirds of the full size both ways, so the aspect ratio stays the same.
        v3_view_rect r{0, 0, 928, 522};
        ASSERT_EQ(v.check_size_constraint(view, &r), V3_OK);
        ASSERT_EQ(v.on_size(view, &r), V3_OK);
        RunHostLoop(200);
        // Asks the same handle as before: the resize must keep the window, not replace it with
        // another.
        GetClientRect(child, &client);
        EXPECT_EQ(client.right, 928);
        EXPECT_EQ(client.bottom, 522);
        const auto smaller = Colours(child, 928, 522);
        EXPECT_TRUE((smaller.count(kLightWindow) && smaller.count(kLightTopBar)) ||
                    (smaller.count(kDarkWindow) && smaller.count(kDarkTopBar)));

        ASSERT_EQ(v.removed(view), V3_OK);
        EXPECT_EQ(Child(), nullptr);
        v.set_frame(view, nullptr);
        // Sets the full size again while the view is detached, because the next round expects to
        // open at 1392 x 783.
        v3_view_rect back{0, 0, 1392, 783};
        v.on_size(view, &back);
    }
    // Zero shows that the test held the last reference and that two rounds of attaching left none
    // behind.
    EXPECT_EQ(v3_cpp_obj_unref(view), 0u);
    inst.reset();
    EXPECT_EQ(app.refs, 1);
}

TEST_F(WinViewTest, TubrixInstanceLetGoWithItsEditorOpenGoesWithTheView)
{
    ASSERT_TRUE(TheModule().Loaded()) << TheModule().Error();
    HostApplication app;
    auto inst = std::make_unique<Instance>(TheModule().Factory(), kClassId, app.Get());
    ASSERT_TRUE(inst->Ok());
    auto** view = CreateView(inst->controller);
    ASSERT_TRUE(view);
    auto& v = (*view)->view;
    ASSERT_EQ(v.set_frame(view, frame.Get()), V3_OK);
    ASSERT_EQ(v.attached(view, host, V3_VIEW_PLATFORM_TYPE_HWND), V3_TRUE);
    RunHostLoop(200);
    // From here only the view's reference can keep the plug-in behind the open editor alive.
    inst.reset();  // every interface of the instance released, the view still attached
    RunHostLoop(200);
    EXPECT_NE(Child(), nullptr);
    // Destroying a window destroys its children too, so the view loses its window without being
    // told by the host. The handle is cleared so that TearDown doesn't destroy it again.
    DestroyWindow(host);  // then the host's window, before any removed()
    host = nullptr;
    RunHostLoop(100);
    // Released without removed() or set_frame(nullptr); the view must give the frame back by
    // itself, which TearDown checks through the frame's count.
    EXPECT_EQ(v3_cpp_obj_unref(view), 0u);
}

} // namespace
