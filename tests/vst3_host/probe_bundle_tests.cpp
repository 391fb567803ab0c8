// The probe bundle loaded the way a host loads a bundle: the module machinery apart from the product.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/vst3_host/host_objects.h"

using namespace vst3host;

TEST(Vst3ProbeBundle, LoadsCreatesAndProcesses)
{
    // ASSERT_TRUE ends the test when loading failed, so the factory pointer taken next is not used
    // without a loaded module.
    Module module(PROBE_BUNDLE);
    ASSERT_TRUE(module.Loaded()) << module.Error();
    auto** f = module.Factory();
    ASSERT_EQ((*f)->v1.num_classes(f), 1);
    v3_class_info_2 info{};
    ASSERT_EQ((*f)->v2.get_class_info_2(f, 0, &info), V3_OK);
    EXPECT_STREQ(info.name, "Probe");

    HostApplication host;
    {
        // Both instances live in this inner scope, so their destructors have run before the host's
        // reference count is compared with 1.
        Instance a(f, info.class_id, host.Get());
        Instance b(f, info.class_id, host.Get());
        ASSERT_TRUE(a.Ok() && b.Ok() && a.initialised && b.initialised);
        EXPECT_NE(a.component, b.component);
        v3_process_setup setup{V3_REALTIME, V3_SAMPLE_32, 64, 44100};
        ASSERT_EQ((*a.processor)->proc.setup_processing(a.processor, &setup), V3_OK);
        ASSERT_EQ((*a.component)->comp.set_active(a.component, 1), V3_OK);
        Block block(V3_SAMPLE_32, 1, 2, 64);
        for (int i = 0; i < 64; ++i)
            block.SetIn(0, i, std::sin(i * 0.1));
        ASSERT_EQ(block.Run(a.processor, nullptr, nullptr), V3_OK);
        // Sample 20 of the sine is sin(20 * 0.1) = sin(2.0). The gain of 0.5 halves it, and the
        // mono input reaches output 1 too.
        EXPECT_NEAR(block.Out(1, 20), 0.5 * std::sin(2.0), 1e-6);
        (*a.component)->comp.set_active(a.component, 0);
    }
    EXPECT_EQ(host.refs, 1);

    // A wrong class identifier creates nothing.
    const v3_tuid wrong = {1, 2, 3};
    // Starts non-null, so the null check below shows that the failed call cleared the pointer.
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_NE((*f)->v1.create_instance(f, wrong, v3_component_iid, &obj), V3_OK);
    EXPECT_EQ(obj, nullptr);
}
