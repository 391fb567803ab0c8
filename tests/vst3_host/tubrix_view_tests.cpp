// The built Tubrix.vst3's editor, loaded with dlopen and embedded as a host embeds it: a window of the
// host's own on a private X server, a frame with a run loop on the test thread, attach, paint, resize,
// remove, twice, and an instance let go while its editor is still open.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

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

} // namespace
