// The Windows bundle's answer to view requests: "editor" gives a view for the host's HWND (driven in
// view_win_test.cpp), any other name none; nothing is left behind.
#include <gtest/gtest.h>

#include "tests/vst3_host/host_objects.h"

using namespace vst3host;

namespace
{
const uint8_t kTubrixClassId[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F, 'B', 'n', 'v', 'l', 'T', 'b', 'r', 'x'};

TEST(TubrixBundleOnWindows, EditorRequestsGetAnHwndViewAndOtherNamesNone)
{
    Module module(TUBRIX_BUNDLE);
    ASSERT_TRUE(module.Loaded()) << module.Error();
    HostApplication host;
    {
        Instance a(module.Factory(), kTubrixClassId, host.Get());
        ASSERT_TRUE(a.Ok() && a.initialised);
        auto** view = reinterpret_cast<v3_plugin_view_cpp**>((*a.controller)->ctrl.create_view(a.controller, "editor"));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ((*view)->view.is_platform_type_supported(view, V3_VIEW_PLATFORM_TYPE_HWND), V3_TRUE);
        EXPECT_EQ((*view)->view.is_platform_type_supported(view, V3_VIEW_PLATFORM_TYPE_X11), V3_FALSE);
        EXPECT_EQ(v3_cpp_obj_unref(view), 0u);
        EXPECT_EQ((*a.controller)->ctrl.create_view(a.controller, "another"), nullptr);
    }
    EXPECT_EQ(host.refs, 1);
}
} // namespace
