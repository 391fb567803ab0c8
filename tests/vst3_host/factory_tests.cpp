// The module factory in-process: its three forms, its reference counts and the host context it keeps.

#include <gtest/gtest.h>

#include "platform/vst3/vst3_factory.h"
#include "tests/vst3_host/host_objects.h"

using namespace tubrix::vst3;

namespace
{
// Counts calls of CreateNothing across the whole process, so a test sets it to 0 before it relies
// on the number.
int gCreated = 0;

v3_funknown** CreateNothing(void*)
{
    ++gCreated;
    return nullptr; // a plug-in whose construction failed
}

// Only the last byte of the class id is set, so ClassInfo(1, ...) matches an id of fifteen zeros
// followed by 1.
v3_class_info_2 ClassInfo(uint8_t last, const char* name)
{
    v3_class_info_2 info{};
    info.class_id[15] = last;
    info.cardinality = 0x7FFFFFFF;
    CopyText(info.category, "Audio Module Class");
    CopyText(info.name, name);
    info.class_flags = 2;
    CopyText(info.sub_categories, "Fx");
    CopyText(info.version, "1.0.3");
    CopyText(info.sdk_version, "VST 3.8.0");
    return info;
}
} // namespace

TEST(Vst3Factory, DescribesItsClassesInAllThreeForms)
{
    v3_factory_info fi{};
    CopyText(fi.vendor, "Brenvale");
    fi.flags = 16;
    Vst3Factory factory(fi);
    factory.RegisterClass(ClassInfo(7, "Tubrix \xC3\xA9"), &CreateNothing);
    auto** f = factory.Interface();

    v3_factory_info got{};
    ASSERT_EQ((*f)->v1.get_factory_info(f, &got), V3_OK);
    EXPECT_STREQ(got.vendor, "Brenvale");
    EXPECT_EQ(got.flags, 16);
    ASSERT_EQ((*f)->v1.num_classes(f), 1);
    v3_class_info c1{};
    ASSERT_EQ((*f)->v1.get_class_info(f, 0, &c1), V3_OK);
    EXPECT_EQ(c1.class_id[15], 7);
    EXPECT_STREQ(c1.name, "Tubrix \xC3\xA9");
    v3_class_info_3 c3{};
    ASSERT_EQ((*f)->v3.get_class_info_utf16(f, 0, &c3), V3_OK);
    // "Tubrix " fills indices 0 to 6, so the two bytes C3 A9 land as the single unit 0xE9 at index
    // 7, with the terminator at 8.
    EXPECT_EQ(c3.name[7], 0xE9); // UTF-8 text becomes UTF-16
    EXPECT_EQ(c3.name[8], 0);
    EXPECT_EQ(vst3host::Utf16(c3.sdk_version, 64), "VST 3.8.0");
    EXPECT_STREQ(c3.sub_categories, "Fx");
    // With one class registered, index 1 is the first one out of range. The null output pointer
    // also requires the index to be rejected before anything is written.
    EXPECT_EQ((*f)->v2.get_class_info_2(f, 1, nullptr), V3_INVALID_ARG);
    EXPECT_EQ((*f)->v3.get_class_info_utf16(f, -1, &c3), V3_INVALID_ARG);
}

TEST(Vst3Factory, FailedConstructionGivesNoInstance)
{
    Vst3Factory factory(v3_factory_info{});
    factory.RegisterClass(ClassInfo(1, "A"), &CreateNothing);
    auto** f = factory.Interface();
    const v3_tuid id = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const v3_tuid other = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    // A non-null start value shows that the factory itself clears the output pointer on failure.
    void* obj = reinterpret_cast<void*>(1);
    gCreated = 0;
    EXPECT_EQ((*f)->v1.create_instance(f, id, v3_component_iid, &obj), V3_INTERNAL_ERR);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(gCreated, 1);
    obj = reinterpret_cast<void*>(1);
    // An unknown class id must be refused without calling any creator, so gCreated stays at 1.
    EXPECT_EQ((*f)->v1.create_instance(f, other, v3_component_iid, &obj), V3_INVALID_ARG);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(gCreated, 1);
}

TEST(Vst3Factory, OutlivesItsReferencesAndReturnsTheHostContext)
{
    Vst3Factory factory(v3_factory_info{});
    auto** f = factory.Interface();
    // The count starts at 0 and not at 1: the factory lives on the stack and is not destroyed by
    // its last unref.
    EXPECT_EQ(factory.AddRef(), 1u);
    void* again = nullptr;
    ASSERT_EQ((*f)->query_interface(f, v3_plugin_factory_2_iid, &again), V3_OK);
    EXPECT_EQ(again, static_cast<void*>(f));
    EXPECT_EQ(factory.RefCount(), 2u);

    vst3host::HostApplication host;
    ASSERT_EQ((*f)->v3.set_host_context(f, host.Get()), V3_OK);
    // The host object starts with one reference of its own, and the factory's hold on the context
    // makes it two.
    EXPECT_EQ(host.refs, 2);
    EXPECT_EQ((*f)->unref(f), 1u);
    EXPECT_EQ(host.refs, 2);
    EXPECT_EQ((*f)->unref(f), 0u);
    EXPECT_EQ(host.refs, 1); // the host's last reference gone: its context is given back
    EXPECT_EQ((*f)->unref(f), 0u); // never below zero
    // Still the same usable factory for the next host request.
    EXPECT_EQ((*f)->ref(f), 1u);
    // Dropping to zero released the context but left the factory able to answer calls.
    EXPECT_EQ((*f)->v1.num_classes(f), 0);
}
