// Module entry of the probe bundle: the wrapper around ProbePlugin, registered under its own class.

#include <memory>
#include <mutex>

#include "platform/vst3/vst3_effect.h"
#include "platform/vst3/vst3_factory.h"
#include "tests/vst3_host/probe_plugin.h"

namespace
{
v3_funknown** CreateProbe(void*)
{
    // The wrapper receives a function that builds the plug-in, not a finished plug-in.
    return tubrix::vst3::Vst3Effect::CreateInstance([] { return std::make_unique<ProbePlugin>(); });
}
} // namespace

TUBRIX_VST3_EXPORT void* GetPluginFactory()
{
    // A function-local static is initialised once even when threads arrive together, so the class
    // is registered a single time and later calls reuse the factory.
    static tubrix::vst3::Vst3Factory* factory = [] {
        v3_factory_info info{};
        tubrix::vst3::CopyText(info.vendor, "Brenvale");
        info.flags = 0x10;
        // Static, because its address outlives the lambda that returns it.
        static tubrix::vst3::Vst3Factory f(info);
        v3_class_info_2 c{};
        const uint8_t id[16] = {'P', 'r', 'o', 'b', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        std::memcpy(c.class_id, id, 16);
        c.cardinality = 0x7FFFFFFF;
        tubrix::vst3::CopyText(c.category, "Audio Module Class");
        tubrix::vst3::CopyText(c.name, "Probe");
        c.class_flags = 2;
        tubrix::vst3::CopyText(c.sub_categories, "Fx");
        tubrix::vst3::CopyText(c.version, "1.0.3");
        tubrix::vst3::CopyText(c.sdk_version, "VST 3.8.0");
        f.RegisterClass(c, &CreateProbe);
        return &f;
    }();
    // Each call takes a reference for its caller, who has to give it back with unref.
    factory->AddRef();
    return factory->Interface();
}
