// The Windows bundle has no editor window yet: asked for its editor, it gives no view, so hosts show their
// generic controls, and nothing is left behind.
#include <gtest/gtest.h>

#include "tests/vst3_host/host_objects.h"

using namespace vst3host;

namespace
{
const uint8_t kTubrixClassId[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F, 'B', 'n', 'v', 'l', 'T', 'b', 'r', 'x'};

TEST(TubrixBundleOnWindows, EditorRequestsGetNoView)
{
    Module module(TUBRIX_BUNDLE);
    ASSERT_TRUE(module.Loaded()) << module.Error();
    HostApplication host;
    {
        Instance a(module.Factory(), kTubrixClassId, host.Get());
        ASSERT_TRUE(a.Ok() && a.initialised);
        EXPECT_EQ((*a.controller)->ctrl.create_view(a.controller, "editor"), nullptr);
        EXPECT_EQ((*a.controller)->ctrl.create_view(a.controller, "another"), nullptr);
    }
    EXPECT_EQ(host.refs, 1);
}
} // namespace
