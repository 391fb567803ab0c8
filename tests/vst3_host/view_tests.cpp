// The editor view driven in-process as a Linux host drives it: a frame with a run loop on the test
// thread, an X11 window of the host's own to embed into, attach, pump, resize, remove, and the mistakes
// hosts make (no run loop, a parent that is gone, the plug-in or the parent window let go first).

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <vector>
#include <algorithm>
#include <memory>
#include <string>

#include "platform/graphics/ipopupmenu.h"
#include "platform/vst3/vst3_effect.h"
#include "tests/vst3_host/view_host.h"
#include "tests/vst3_host/view_probe.h"

using namespace vst3host;

namespace
{
constexpr unsigned long kHostBackground = 0xFF00FF;

unsigned long Rgb(const IColor& c)
{
    return (static_cast<unsigned long>(c.R) << 16) | (static_cast<unsigned long>(c.G) << 8) |
           static_cast<unsigned long>(c.B);
}

// One plug-in instance in the wrapper, its controller and a host's window, frame and run loop.
class ViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(StartPrivateXServer(&error)) << error;
        auto** unknown = tubrix::vst3::Vst3Effect::CreateInstance([this] {
            auto p = std::make_unique<ViewProbe>();
            probe = p.get();
            return p;
        });
        ASSERT_TRUE(unknown);
        ASSERT_EQ(v3_cpp_obj_query_interface(unknown, v3_edit_controller_iid, &controller), V3_OK);
        v3_cpp_obj_unref(unknown);
        host = std::make_unique<HostWindow>(1000, 600, kHostBackground);
        ASSERT_TRUE(host->display && host->window);
        frame.display = host->display;
        frame.window = host->window;
    }

    void TearDown() override
    {
        if (view)
            v3_cpp_obj_unref(view);
        if (controller)
            v3_cpp_obj_unref(controller);
        host.reset();
        EXPECT_EQ(ViewProbe::alive, 0);
        EXPECT_EQ(loop.Timers(), 0);
        EXPECT_EQ(loop.Handlers(), 0);
        EXPECT_EQ(loop.refs, 1);
        EXPECT_EQ(frame.refs, 1);
    }

    v3_plugin_view_cpp** CreateView()
    {
        auto** v = (*controller)->ctrl.create_view(controller, "editor");
        return reinterpret_cast<v3_plugin_view_cpp**>(v);
    }
    v3_plugin_view& V() { return (*view)->view; }
    v3_result Attach(void* parent) { return V().attached(view, parent, V3_VIEW_PLATFORM_TYPE_X11); }
    void* Parent() const { return reinterpret_cast<void*>(host->window); }

    // Our window once it is in the host's, or 0.
    Window Child() const
    {
        const auto children = host->Children();
        return children.size() == 1 ? children[0] : 0;
    }

    ViewProbe* probe = nullptr;
    v3_edit_controller_cpp** controller = nullptr;
    v3_plugin_view_cpp** view = nullptr;
    std::unique_ptr<HostWindow> host;
    RunLoop loop;
    PlugFrame frame{&loop};
};

TEST_F(ViewTest, OffersOnlyTheX11EmbeddingAndTheEditorsSizeAndLimits)
{
    view = CreateView();
    ASSERT_TRUE(view);
    EXPECT_EQ(nullptr, (*controller)->ctrl.create_view(controller, "other"));
    EXPECT_EQ(V().is_platform_type_supported(view, "X11EmbedWindowID"), V3_TRUE);
    EXPECT_EQ(V().is_platform_type_supported(view, "HWND"), V3_FALSE);
    EXPECT_EQ(V().is_platform_type_supported(view, "NSView"), V3_FALSE);
    EXPECT_EQ(V().is_platform_type_supported(view, nullptr), V3_FALSE);
    EXPECT_EQ(V().attached(view, Parent(), "HWND"), V3_FALSE);

    v3_view_rect size{};
    ASSERT_EQ(V().get_size(view, &size), V3_OK);
    EXPECT_EQ(size.right - size.left, 640);
    EXPECT_EQ(size.bottom - size.top, 360);
    EXPECT_EQ(V().can_resize(view), V3_TRUE);

    struct Case
    {
        int w, h, wantW, wantH;
    } cases[] = {{100, 100, 464, 261}, {464, 261, 464, 261}, {1000, 500, 1000, 500},
                 {5000, 3000, 4176, 2349}, {4176, 2349, 4176, 2349}, {300, 2000, 464, 2000}};
    for (const Case& c : cases)
    {
        v3_view_rect r{10, 20, 10 + c.w, 20 + c.h};
        ASSERT_EQ(V().check_size_constraint(view, &r), V3_OK);
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.top, 20);
        EXPECT_EQ(r.right - r.left, c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(r.bottom - r.top, c.wantH) << c.w << "x" << c.h;
    }
    EXPECT_EQ(V().get_size(view, nullptr), V3_INVALID_ARG);
    EXPECT_EQ(V().on_size(view, nullptr), V3_INVALID_ARG);
    EXPECT_EQ(V().check_size_constraint(view, nullptr), V3_INVALID_ARG);
    EXPECT_EQ(V().removed(view), V3_FALSE); // never attached
}

TEST_F(ViewTest, AttachedEditorLivesInTheHostWindowAndTheRunLoopCarriesIt)
{
    view = CreateView();
    ASSERT_TRUE(view);
    // Before the view: the base's timer thread ticks.
    loop.RunFor(0.1);
    EXPECT_GT(probe->threadTicks, 0);
    EXPECT_EQ(probe->uiTicks, 0);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_EQ(V().set_frame(view, frame.Get()), V3_OK);
        ASSERT_EQ(Attach(Parent()), V3_TRUE);
        EXPECT_EQ(Attach(Parent()), V3_FALSE); // once is enough
        EXPECT_EQ(probe->GetIdleTimerMode(), EIdleTimerMode::kHostDriven);
        ASSERT_EQ(loop.Timers(), 1);
        EXPECT_EQ(loop.TimerPeriod(0), 20u);
        EXPECT_EQ(loop.Handlers(), 1);

        const Window child = Child();
        ASSERT_NE(child, 0u);
        const int uiBefore = probe->uiTicks;
        const int threadBefore = probe->threadTicks;
        loop.RunFor(0.3);
        EXPECT_GE(probe->uiTicks - uiBefore, 5); // about 15 in 0.3 s
        EXPECT_EQ(probe->threadTicks, threadBefore);
        EXPECT_EQ(probe->threadTicksWithEditor, 0);
        EXPECT_TRUE(loop.CalledOnlyFrom(std::this_thread::get_id()));

        XWindowAttributes a = host->Attributes(child);
        EXPECT_EQ(a.map_state, IsViewable);
        EXPECT_EQ(a.width, 640);
        EXPECT_EQ(a.height, 360);
        EXPECT_EQ(host->Pixel(child, 100, 100), Rgb(ViewProbe::kBlock));
        EXPECT_EQ(host->Pixel(child, 500, 100), Rgb(COLOR_WHITE));
        EXPECT_EQ(host->Pixel(host->window, 800, 500), kHostBackground);

        // The host resizes its window and tells the view.
        v3_view_rect r{0, 0, 900, 500};
        ASSERT_EQ(V().on_size(view, &r), V3_OK);
        loop.RunFor(0.15);
        a = host->Attributes(child);
        EXPECT_EQ(a.width, 900);
        EXPECT_EQ(a.height, 500);
        ASSERT_TRUE(probe->GetUI());
        EXPECT_EQ(probe->GetUI()->Width(), 900);
        EXPECT_EQ(probe->GetUI()->Height(), 500);
        EXPECT_EQ(host->Pixel(child, 850, 450), Rgb(COLOR_WHITE)); // repainted at the new size
        v3_view_rect got{};
        V().get_size(view, &got);
        EXPECT_EQ(got.right, 900);
        EXPECT_EQ(got.bottom, 500);

        ASSERT_EQ(V().removed(view), V3_OK);
        EXPECT_EQ(loop.Timers(), 0);
        EXPECT_EQ(loop.Handlers(), 0);
        EXPECT_EQ(probe->GetUI(), nullptr);
        EXPECT_EQ(Child(), 0u);
        EXPECT_EQ(probe->GetIdleTimerMode(), EIdleTimerMode::kThread);
        const int uiAfter = probe->uiTicks;
        const int threadAfter = probe->threadTicks;
        loop.RunFor(0.1);
        EXPECT_EQ(probe->uiTicks, uiAfter);
        EXPECT_GT(probe->threadTicks, threadAfter); // the timer thread has it back
        V().set_frame(view, nullptr);
        if (round == 0)
        {
            // The next window opens at the size the host gave the last one.
            v3_view_rect next{};
            V().get_size(view, &next);
            EXPECT_EQ(next.right, 900);
            EXPECT_EQ(next.bottom, 500);
            v3_view_rect back{0, 0, 640, 360};
            V().on_size(view, &back);
        }
    }
    EXPECT_EQ(V().removed(view), V3_FALSE);
}

TEST_F(ViewTest, RefusesAHostWithoutARunLoopOrWithoutAParent)
{
    view = CreateView();
    ASSERT_TRUE(view);
    EXPECT_EQ(Attach(Parent()), V3_FALSE); // no frame at all
    PlugFrame bare(nullptr);
    ASSERT_EQ(V().set_frame(view, bare.Get()), V3_OK);
    EXPECT_EQ(Attach(Parent()), V3_FALSE); // a frame that offers no run loop
    EXPECT_EQ(Child(), 0u);
    EXPECT_EQ(probe->GetUI(), nullptr);
    EXPECT_EQ(probe->GetIdleTimerMode(), EIdleTimerMode::kThread);
    V().set_frame(view, frame.Get());
    EXPECT_EQ(bare.refs, 1);
    EXPECT_EQ(V().attached(view, nullptr, V3_VIEW_PLATFORM_TYPE_X11), V3_INVALID_ARG);
    EXPECT_EQ(loop.refs, 1);
    V().set_frame(view, nullptr);
}

TEST_F(ViewTest, AParentWindowThatIsNotThereIsRefusedAndTheProcessLives)
{
    view = CreateView();
    ASSERT_TRUE(view);
    ASSERT_EQ(V().set_frame(view, frame.Get()), V3_OK);
    HostWindow gone;
    const Window stale = gone.window;
    gone.Destroy();
    EXPECT_EQ(Attach(reinterpret_cast<void*>(stale)), V3_FALSE);
    EXPECT_EQ(probe->GetUI(), nullptr);
    EXPECT_EQ(loop.Timers(), 0);
    EXPECT_EQ(probe->GetIdleTimerMode(), EIdleTimerMode::kThread);
    // A real parent afterwards works.
    ASSERT_EQ(Attach(Parent()), V3_TRUE);
    loop.RunFor(0.1);
    EXPECT_EQ(host->Pixel(Child(), 100, 100), Rgb(ViewProbe::kBlock));
    EXPECT_EQ(V().removed(view), V3_OK);
    V().set_frame(view, nullptr);
}

TEST_F(ViewTest, TheEditorsOwnResizeGoesThroughTheFrame)
{
    view = CreateView();
    ASSERT_TRUE(view);
    ASSERT_EQ(V().set_frame(view, frame.Get()), V3_OK);
    ASSERT_EQ(Attach(Parent()), V3_TRUE);
    const Window child = Child();
    ASSERT_NE(child, 0u);

    // The host accepts: it resizes and calls on_size.
    probe->GetUI()->Resize(800, 450, 1.f);
    ASSERT_EQ(frame.resizeRequests.size(), 1u);
    EXPECT_EQ(frame.resizeRequests[0], std::make_pair(800, 450));
    loop.RunFor(0.1);
    EXPECT_EQ(host->Attributes(child).width, 800);
    EXPECT_EQ(host->Attributes(child).height, 450);

    // The host refuses: the editor goes back to the window's size.
    frame.onResize = [](v3_plugin_view**, v3_view_rect*) { return V3_FALSE; };
    probe->GetUI()->Resize(1000, 560, 1.f);
    ASSERT_EQ(frame.resizeRequests.size(), 2u);
    loop.RunFor(0.1);
    EXPECT_EQ(probe->GetUI()->Width(), 800);
    EXPECT_EQ(probe->GetUI()->Height(), 450);
    EXPECT_EQ(host->Attributes(child).width, 800);

    // The host accepts without telling the view: the view applies the size itself.
    frame.onResize = [](v3_plugin_view**, v3_view_rect*) { return V3_OK; };
    probe->GetUI()->Resize(700, 400, 1.f);
    loop.RunFor(0.1);
    EXPECT_EQ(host->Attributes(child).width, 700);
    EXPECT_EQ(host->Attributes(child).height, 400);

    EXPECT_EQ(V().removed(view), V3_OK);
    V().set_frame(view, nullptr);
}

TEST_F(ViewTest, RemovedWhileABoxIsOpenClosesOnceTheBoxHasGone)
{
    view = CreateView();
    ASSERT_TRUE(view);
    ASSERT_EQ(V().set_frame(view, frame.Get()), V3_OK);
    ASSERT_EQ(Attach(Parent()), V3_TRUE);
    loop.RunFor(0.1);

    // An idle tick opens a box; while it is up, the host detaches the view (a host call reaching us
    // from inside the box's own loop).
    bool boxOpened = false, boxReturned = false, windowThereAfterRemoved = false;
    v3_result removedResult = V3_INTERNAL_ERR;
    probe->onDraw = [&] {
        if (!probe->GetUI() || probe->GetUI()->ModalDepth() == 0 || removedResult != V3_INTERNAL_ERR)
            return;
        removedResult = V().removed(view);
        windowThereAfterRemoved = probe->GetUI() != nullptr && Child() != 0;
    };
    probe->onUiIdle = [&] {
        if (boxOpened)
            return;
        boxOpened = true;
        probe->GetUI()->ShowMessageBox("Open", "Box", EMsgBoxType::OK);
        boxReturned = true;
    };
    loop.RunFor(0.5);
    probe->onDraw = nullptr;
    probe->onUiIdle = nullptr;
    EXPECT_TRUE(boxOpened);
    EXPECT_TRUE(boxReturned); // the box was ended, not left running under a dead window
    EXPECT_EQ(removedResult, V3_OK);
    EXPECT_TRUE(windowThereAfterRemoved); // not pulled from under the box
    EXPECT_EQ(probe->GetUI(), nullptr);
    EXPECT_EQ(Child(), 0u);
    EXPECT_EQ(loop.Timers(), 0);
    EXPECT_EQ(loop.Handlers(), 0);
    EXPECT_EQ(probe->GetIdleTimerMode(), EIdleTimerMode::kThread);
    EXPECT_EQ(V().removed(view), V3_FALSE);
    V().set_frame(view, nullptr);
}

TEST_F(ViewTest, AHostThatLetsGoOfThePluginAndItsWindowFirstCrashesNothing)
{
    view = CreateView();
    ASSERT_TRUE(view);
    ASSERT_EQ(V().set_frame(view, frame.Get()), V3_OK);
    ASSERT_EQ(Attach(Parent()), V3_TRUE);
    loop.RunFor(0.1);

    // The plug-in's last reference goes while its editor is open: the view keeps it alive.
    v3_cpp_obj_unref(controller);
    controller = nullptr;
    EXPECT_EQ(ViewProbe::alive, 1);
    const int ticks = probe->uiTicks;
    loop.RunFor(0.1);
    EXPECT_GT(probe->uiTicks, ticks);

    // Then the window our view lives in, then the view without removed().
    host->Destroy();
    loop.RunFor(0.1);
    v3_cpp_obj_unref(view);
    view = nullptr;
    EXPECT_EQ(loop.Timers(), 0);
    EXPECT_EQ(loop.Handlers(), 0);
    EXPECT_EQ(ViewProbe::alive, 0);
    frame.display = nullptr;
}


// While a menu, box or file prompt is open, the host's run loop goes on: its timer keeps firing and the
// editor keeps painting, because nothing of ours loops on the host's thread. The answer comes from the
// events that loop delivers and continues the code that asked.
class OpenModalTest : public ViewTest
{
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        view = CreateView();
        ASSERT_TRUE(view);
        ASSERT_EQ(V().set_frame(view, frame.Get()), V3_OK);
        ASSERT_EQ(Attach(Parent()), V3_TRUE);
        loop.RunFor(0.1);
        probe->onDraw = [this] { ++draws; };
    }
    void TearDown() override
    {
        probe->onUiIdle = nullptr;
        probe->onDraw = nullptr;
        probe->onMenu = nullptr;
        if (view)
        {
            V().removed(view);
            V().set_frame(view, nullptr);
        }
        ViewTest::TearDown();
    }

    // Opens a modal from the next idle tick (the host's timer), then keeps the editor asking for paints.
    void OpenFromIdle(std::function<void()> open)
    {
        bool opened = false;
        int timerCallsAtOpen = 0;
        int ticksWithoutTheHost = 0;
        probe->onUiIdle = [this, open, opened, timerCallsAtOpen, ticksWithoutTheHost]() mutable {
            if (!opened)
            {
                opened = true;
                timerCallsAtOpen = loop.timerCalls;
                open();
            }
            // Ticks that come while the host's timer does not are a loop of ours inside the host's call:
            // end the modal so that the test fails instead of waiting for an answer forever.
            if (loop.timerCalls == timerCallsAtOpen && ++ticksWithoutTheHost > 25 && probe->GetUI())
                probe->GetUI()->CancelModals();
            if (IControl* block = probe->BlockControl())
                block->SetDirty(false);
        };
        loop.RunFor(0.1);
    }

    // The host's loop for a while with the modal open: timer calls and paints both go on.
    void ExpectHostLoopRuns()
    {
        const int timersBefore = loop.timerCalls;
        const int ticksBefore = probe->uiTicks.load();
        const int drawsBefore = draws;
        loop.RunFor(0.4);
        EXPECT_GE(loop.timerCalls - timersBefore, 5);
        EXPECT_GE(probe->uiTicks.load() - ticksBefore, 5);
        EXPECT_GE(draws - drawsBefore, 3);
        ASSERT_TRUE(probe->GetUI());
        EXPECT_EQ(probe->GetUI()->ModalDepth(), 1);
    }

    // Delivers a key to the editor from inside the host's next timer call.
    void KeyFromTheHostsLoop(IKeyPress key)
    {
        bool sent = false;
        auto previous = probe->onUiIdle;
        probe->onUiIdle = [this, key, sent, previous]() mutable {
            if (previous)
                previous();
            if (!sent && probe->GetUI())
            {
                sent = true;
                probe->GetUI()->OnKeyDown(0, 0, key);
            }
        };
        loop.RunFor(0.1);
    }

    int draws = 0;
};

TEST_F(OpenModalTest, AMessageBox)
{
    bool answered = false;
    EMsgBoxResult answer = EMsgBoxResult::OK;
    OpenFromIdle([&] {
        probe->GetUI()->ShowMessageBox("Save your changes before continuing?", "Unsaved design",
                                       EMsgBoxType::YESNOCANCEL, [&](EMsgBoxResult r) {
                                           answer = r;
                                           answered = true;
                                       });
    });
    ExpectHostLoopRuns();
    EXPECT_FALSE(answered);
    KeyFromTheHostsLoop(IKeyPress("n", 'N'));
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer, EMsgBoxResult::NO);
    EXPECT_EQ(probe->GetUI()->ModalDepth(), 0);
}

TEST_F(OpenModalTest, AMenu)
{
    IPopupMenu menu("Preset");
    menu.AddItem("First");
    menu.AddItem("Second");
    bool answered = false;
    int chosen = -2;
    probe->onMenu = [&](IPopupMenu* m) {
        answered = true;
        chosen = m ? m->GetChosenItemIdx() : -1;
    };
    OpenFromIdle([&] { probe->GetUI()->CreatePopupMenu(*probe->BlockControl(), menu, IRECT(10, 10, 10, 10)); });
    ExpectHostLoopRuns();
    EXPECT_FALSE(answered);
    KeyFromTheHostsLoop(IKeyPress("", kVK_DOWN));
    KeyFromTheHostsLoop(IKeyPress("", kVK_DOWN));
    EXPECT_FALSE(answered);
    KeyFromTheHostsLoop(IKeyPress("", kVK_RETURN));
    EXPECT_TRUE(answered);
    EXPECT_EQ(chosen, 1);
}

TEST_F(OpenModalTest, AFilePromptIsAProgramWatchedFromTheHostsLoop)
{
    // A stand-in dialog program that notes how it was asked, talks on its error output as desktop
    // libraries do, and answers only when the test says so.
    const std::string dir = testing::TempDir() + "tubrix_view_prompt_" + std::to_string(::getpid()) + "/";
    const std::string bin = dir + "bin/";
    mkdir(dir.c_str(), 0755);
    mkdir(bin.c_str(), 0755);
    std::ofstream(dir + "chosen.tbx") << "{}";
    {
        std::ofstream script(bin + "zenity");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << dir << "args'\n"
               << "echo 'dconf-WARNING: unable to open file' >&2\n"
               << "while [ ! -e '" << dir << "go' ]; do /bin/sleep 0.02; done\n"
               << "echo '" << dir << "chosen.tbx'\n";
    }
    chmod((bin + "zenity").c_str(), 0755);
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    setenv("PATH", bin.c_str(), 1);

    bool answered = false;
    std::string chosen;
    OpenFromIdle([&] {
        probe->GetUI()->GetDialogs().PromptForFile("", dir, EFileAction::Open, "tbx",
                                                   [&](const std::string& file, const std::string&) {
                                                       chosen = file;
                                                       answered = true;
                                                   });
    });
    setenv("PATH", savedPath.c_str(), 1);
    ExpectHostLoopRuns();
    EXPECT_FALSE(answered);

    // The dialog belongs to the host's top-level window (here the host window itself: no window manager).
    std::ifstream argsFile(dir + "args");
    std::vector<std::string> args;
    for (std::string line; std::getline(argsFile, line);)
        args.push_back(line);
    EXPECT_NE(std::find(args.begin(), args.end(), "--attach=" + std::to_string(host->window)), args.end());

    std::ofstream(dir + "go") << "";
    for (int i = 0; i < 60 && !answered; ++i)
        loop.RunFor(0.05);
    EXPECT_TRUE(answered);
    EXPECT_EQ(chosen, dir + "chosen.tbx");
    EXPECT_EQ(probe->GetUI()->ModalDepth(), 0);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST_F(OpenModalTest, RemovedWhileAFilePromptIsOpenStopsTheProgramAndCancels)
{
    const std::string dir = testing::TempDir() + "tubrix_view_prompt_stop_" + std::to_string(::getpid()) + "/";
    mkdir(dir.c_str(), 0755);
    {
        std::ofstream script(dir + "zenity");
        script << "#!/bin/sh\necho $$ > '" << dir << "pid'\nexec /bin/sleep 30\n";
    }
    chmod((dir + "zenity").c_str(), 0755);
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    setenv("PATH", dir.c_str(), 1);
    bool answered = false;
    std::string chosen = "not called";
    OpenFromIdle([&] {
        probe->GetUI()->GetDialogs().PromptForFile("", dir, EFileAction::Open, "tbx",
                                                   [&](const std::string& file, const std::string&) {
                                                       chosen = file;
                                                       answered = true;
                                                   });
    });
    setenv("PATH", savedPath.c_str(), 1);
    loop.RunFor(0.2);
    std::ifstream pidFile(dir + "pid");
    int pid = 0;
    pidFile >> pid;
    ASSERT_GT(pid, 0);
    EXPECT_EQ(V().removed(view), V3_OK);
    loop.RunFor(0.1);
    EXPECT_TRUE(answered);
    EXPECT_EQ(chosen, "");
    EXPECT_EQ(Child(), 0u);
    EXPECT_NE(::kill(pid, 0), 0); // the program is gone (and reaped)
    V().set_frame(view, nullptr);
    v3_cpp_obj_unref(view);
    view = nullptr;
    std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
