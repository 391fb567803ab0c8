// The built Tubrix.vst3's editor, loaded with dlopen and embedded as a host embeds it: a window of the
// host's own on a private X server, a frame with a run loop on the test thread, attach, paint, resize,
// remove, twice, and an instance let go while its editor is still open.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/vst3_host/host_objects.h"
#include "tests/vst3_host/view_host.h"

using namespace vst3host;

namespace
{
const uint8_t kClassId[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F, 'B', 'n', 'v', 'l', 'T', 'b', 'r', 'x'};

// The theme's editor background and top-bar colours, light and dark: whichever theme the settings
// hold, the editor's picture shows the pair of one of them.
constexpr unsigned long kLightWindow = 0xC9C9C9, kLightTopBar = 0xADADAD;
constexpr unsigned long kDarkWindow = 0x282B2E, kDarkTopBar = 0x35393D;
constexpr unsigned long kHostBackground = 0xFF00FF;

Module& TheModule()
{
    static Module module(TUBRIX_BUNDLE);
    return module;
}

class TubrixViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(StartPrivateXServer(&error)) << error;
        ASSERT_TRUE(TheModule().Loaded()) << TheModule().Error();
        inst = std::make_unique<Instance>(TheModule().Factory(), kClassId, app.Get());
        ASSERT_TRUE(inst->Ok());
        host = std::make_unique<HostWindow>(1500, 900, kHostBackground);
        ASSERT_TRUE(host->display && host->window);
        frame.display = host->display;
        frame.window = host->window;
    }
    void TearDown() override
    {
        inst.reset();
        host.reset();
        EXPECT_EQ(loop.Timers(), 0);
        EXPECT_EQ(loop.Handlers(), 0);
        EXPECT_EQ(loop.refs, 1);
        EXPECT_EQ(frame.refs, 1);
        EXPECT_EQ(app.refs, 1);
    }

    v3_plugin_view_cpp** CreateView()
    {
        return reinterpret_cast<v3_plugin_view_cpp**>((*inst->controller)->ctrl.create_view(inst->controller, "editor"));
    }
    Window Child() const
    {
        const auto children = host->Children();
        return children.size() == 1 ? children[0] : 0;
    }
    // The colours of a coarse grid over the child window.
    std::set<unsigned long> Colours(Window child, int width, int height) const
    {
        std::set<unsigned long> seen;
        for (int y = 2; y < height; y += 37)
            for (int x = 2; x < width; x += 41)
                seen.insert(host->Pixel(child, x, y));
        return seen;
    }

    HostApplication app;
    std::unique_ptr<Instance> inst;
    std::unique_ptr<HostWindow> host;
    RunLoop loop;
    PlugFrame frame{&loop};
};

TEST_F(TubrixViewTest, OpensInTheHostWindowPaintsResizesAndClosesTwice)
{
    auto** view = CreateView();
    ASSERT_TRUE(view);
    auto& v = (*view)->view;
    EXPECT_EQ(v.is_platform_type_supported(view, V3_VIEW_PLATFORM_TYPE_X11), V3_TRUE);
    EXPECT_EQ(v.is_platform_type_supported(view, V3_VIEW_PLATFORM_TYPE_HWND), V3_FALSE);
    EXPECT_EQ(v.can_resize(view), V3_TRUE);
    v3_view_rect size{};
    ASSERT_EQ(v.get_size(view, &size), V3_OK);
    EXPECT_EQ(size.right - size.left, 1392);
    EXPECT_EQ(size.bottom - size.top, 783);
    v3_view_rect small{0, 0, 10, 10};
    ASSERT_EQ(v.check_size_constraint(view, &small), V3_OK);
    EXPECT_EQ(small.right, 464);
    EXPECT_EQ(small.bottom, 261);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_EQ(v.set_frame(view, frame.Get()), V3_OK);
        ASSERT_EQ(v.attached(view, reinterpret_cast<void*>(host->window), V3_VIEW_PLATFORM_TYPE_X11), V3_TRUE);
        ASSERT_EQ(loop.Timers(), 1);
        const Window child = Child();
        ASSERT_NE(child, 0u);
        loop.RunFor(0.4);
        EXPECT_TRUE(loop.CalledOnlyFrom(std::this_thread::get_id()));
        XWindowAttributes a = host->Attributes(child);
        EXPECT_EQ(a.map_state, IsViewable);
        EXPECT_EQ(a.width, 1392);
        EXPECT_EQ(a.height, 783);
        const auto colours = Colours(child, 1392, 783);
        EXPECT_EQ(colours.count(kHostBackground), 0u);
        const bool light = colours.count(kLightWindow) && colours.count(kLightTopBar);
        const bool dark = colours.count(kDarkWindow) && colours.count(kDarkTopBar);
        EXPECT_TRUE(light || dark) << colours.size() << " colours";

        v3_view_rect r{0, 0, 928, 522};
        ASSERT_EQ(v.check_size_constraint(view, &r), V3_OK);
        ASSERT_EQ(v.on_size(view, &r), V3_OK);
        loop.RunFor(0.2);
        a = host->Attributes(child);
        EXPECT_EQ(a.width, 928);
        EXPECT_EQ(a.height, 522);
        EXPECT_EQ(Colours(child, 928, 522).count(kHostBackground), 0u);

        ASSERT_EQ(v.removed(view), V3_OK);
        EXPECT_EQ(Child(), 0u);
        EXPECT_EQ(loop.Timers(), 0);
        EXPECT_EQ(loop.Handlers(), 0);
        v.set_frame(view, nullptr);
        v3_view_rect back{0, 0, 1392, 783};
        v.on_size(view, &back);
    }
    EXPECT_EQ(v3_cpp_obj_unref(view), 0u);
}

TEST_F(TubrixViewTest, AnInstanceLetGoWithItsEditorOpenGoesWithTheView)
{
    auto** view = CreateView();
    ASSERT_TRUE(view);
    auto& v = (*view)->view;
    ASSERT_EQ(v.set_frame(view, frame.Get()), V3_OK);
    ASSERT_EQ(v.attached(view, reinterpret_cast<void*>(host->window), V3_VIEW_PLATFORM_TYPE_X11), V3_TRUE);
    loop.RunFor(0.2);
    inst.reset(); // every interface of the instance released, the view still attached
    loop.RunFor(0.2);
    EXPECT_NE(Child(), 0u);
    host->Destroy(); // then the host's window, before any removed()
    loop.RunFor(0.1);
    EXPECT_EQ(v3_cpp_obj_unref(view), 0u);
    EXPECT_EQ(loop.Timers(), 0);
}


// The project's dirty flag in a host: the instance's start-up and a state the host restores leave it
// alone; a click on the editor's page switch and a mapped MIDI controller each set it once, from the
// host's UI thread.
TEST_F(TubrixViewTest, EditsAndControllerMovesMarkTheProjectOnceAndARestoreDoesNot)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    ComponentHandler handler;
    ASSERT_EQ((*inst->controller)->ctrl.set_component_handler(inst->controller, handler.Get()), V3_OK);
    auto* proc = inst->processor;
    v3_process_setup setup{V3_REALTIME, V3_SAMPLE_32, 256, 48000.0};
    ASSERT_EQ((*proc)->proc.setup_processing(proc, &setup), V3_OK);
    ASSERT_EQ((*inst->component)->comp.set_active(inst->component, 1), V3_OK);
    ASSERT_EQ((*proc)->proc.set_processing(proc, 1), V3_OK);

    // A project's state with a player control on controller 7: the instance's own state with a script
    // line added, as a host would hand it back.
    MemoryStream saved;
    ASSERT_EQ((*inst->component)->comp.get_state(inst->component, saved.Get()), V3_OK);
    std::vector<uint8_t>& bytes = saved.Bytes();
    ASSERT_GT(bytes.size(), 12u);
    int32_t length = 0;
    std::memcpy(&length, bytes.data() + 8, 4);
    ASSERT_GT(length, 0);
    nlohmann::json doc = nlohmann::json::parse(bytes.begin() + 12, bytes.begin() + 12 + length);
    doc["design"]["script"] = "slider: \"Bass\"\n[cc7]\nbass = x\n";
    doc["design"]["playerControlValues"] = nlohmann::json::array({50.0});
    doc["playerControlValues"] = nlohmann::json::array({50.0});
    const std::string text = doc.dump();
    std::vector<uint8_t> state(bytes.begin(), bytes.begin() + 8);
    const int32_t newLength = static_cast<int32_t>(text.size());
    state.insert(state.end(), reinterpret_cast<const uint8_t*>(&newLength), reinterpret_cast<const uint8_t*>(&newLength) + 4);
    state.insert(state.end(), text.begin(), text.end());
    state.insert(state.end(), bytes.begin() + 12 + length, bytes.end());
    MemoryStream project(state);
    ASSERT_EQ((*inst->component)->comp.set_state(inst->component, project.Get()), V3_OK);

    auto** view = CreateView();
    ASSERT_TRUE(view);
    auto& v = (*view)->view;
    ASSERT_EQ(v.set_frame(view, frame.Get()), V3_OK);
    ASSERT_EQ(v.attached(view, reinterpret_cast<void*>(host->window), V3_VIEW_PLATFORM_TYPE_X11), V3_TRUE);
    Block silence(V3_SAMPLE_32, 1, 2, 256);
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_EQ(silence.Run(proc, nullptr, nullptr), V3_OK);
        loop.RunFor(0.1);
    }
    EXPECT_TRUE(handler.dirtyCalls.empty()); // start-up, activation, the restore and the editor opening

    // The page switch's EDIT half (the top bar at the reference size).
    const Window child = Child();
    ASSERT_NE(child, 0u);
    const std::string click = "xdotool mousemove --window " + std::to_string(child) + " 355 50 click 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    loop.RunFor(0.4);
    ASSERT_EQ(handler.dirtyCalls, std::vector<bool>{true});
    EXPECT_EQ(handler.dirtyThreads[0], std::this_thread::get_id());

    // The host saves; then controller 7 moves on the audio thread.
    MemoryStream again;
    ASSERT_EQ((*inst->component)->comp.get_state(inst->component, again.Get()), V3_OK);
    loop.RunFor(0.1);
    EXPECT_EQ(handler.dirtyCalls.size(), 1u);
    v3_param_id id = 0;
    ASSERT_EQ((*inst->midiMapping)->map.get_midi_controller_assignment(inst->midiMapping, 0, 0, 7, &id), V3_OK);
    ParamChanges move;
    move.Add(id, 0, 1.0);
    ASSERT_EQ(silence.Run(proc, &move, nullptr), V3_OK);
    ASSERT_EQ(silence.Run(proc, nullptr, nullptr), V3_OK);
    loop.RunFor(0.2);
    ASSERT_EQ(handler.dirtyCalls, (std::vector<bool>{true, true}));
    EXPECT_EQ(handler.dirtyThreads[1], std::this_thread::get_id());

    ASSERT_EQ(v.removed(view), V3_OK);
    v.set_frame(view, nullptr);
    EXPECT_EQ(v3_cpp_obj_unref(view), 0u);
    (*proc)->proc.set_processing(proc, 0);
    (*inst->component)->comp.set_active(inst->component, 0);
    (*inst->controller)->ctrl.set_component_handler(inst->controller, nullptr);
    EXPECT_EQ(handler.refs, 1);
}

} // namespace
