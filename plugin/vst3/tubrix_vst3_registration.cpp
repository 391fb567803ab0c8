#include "plugin/vst3/tubrix_vst3_registration.h"

#include <memory>
#include <mutex>

#include "platform/net/update_endpoint.h"
#include "platform/vst3/vst3_effect.h"
#include "platform/vst3/vst3_factory.h"
#include "plugin/tubrix.h"

using tubrix::vst3::CopyText;

namespace
{
// Serialises instance creation across the process; built on first use, gone at module unload.
std::mutex& CreationMutex()
{
    static std::mutex creation;
    return creation;
}
} // namespace

void BuildPluginClassInfo(v3_class_info_2& info)
{
    std::memset(&info, 0, sizeof(info));
    static constexpr uint8_t kClassId[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F,
                                             'B',  'n',  'v',  'l',  'T',  'b',  'r',  'x'};
    std::memcpy(info.class_id, kClassId, sizeof(kClassId));
    info.cardinality = 0x7FFFFFFF;
    CopyText(info.category, "Audio Module Class");
    CopyText(info.name, "Tubrix");
    info.class_flags = 2;
    CopyText(info.sub_categories, "Fx");
    CopyText(info.vendor, "");
    CopyText(info.version, "1.0.3");
    CopyText(info.sdk_version, "VST 3.8.0");
}

v3_factory_info MakePluginFactoryInfo()
{
    v3_factory_info info;
    std::memset(&info, 0, sizeof(info));
    CopyText(info.vendor, "Brenvale");
    CopyText(info.url, BuiltInMakerWebAddress());
    CopyText(info.email, "support@tubrix.example");
    info.flags = 16; // strings are Unicode
    return info;
}

v3_funknown** CreatePluginInstance(void*)
{
    try
    {
        std::lock_guard<std::mutex> lock(CreationMutex());
        // A construction that throws must not unwind into the host: it yields no instance, and the
        // lock and the object's memory are given back on the way out.
        return tubrix::vst3::Vst3Effect::CreateInstance([] {
            // No host run loop reaches a plug-in without an open view, so the base's own timer
            // thread drives the idle tick.
            return std::make_unique<Tubrix>(InstanceInfo{EIdleTimerMode::kThread, 48000.0});
        });
    }
    catch (...)
    {
        return nullptr; // the lock itself could not be taken
    }
}

TUBRIX_VST3_EXPORT void* GetPluginFactory()
{
    try
    {
        // Built once per process under the language's one-time initialisation; the class description
        // is filled in the same step. Later calls hand out the same factory with one more reference.
        static tubrix::vst3::Vst3Factory* const factory = [] {
            static tubrix::vst3::Vst3Factory instance(MakePluginFactoryInfo());
            v3_class_info_2 info;
            BuildPluginClassInfo(info);
            instance.RegisterClass(info, &CreatePluginInstance);
            return &instance;
        }();
        factory->AddRef();
        return factory->Interface();
    }
    catch (...)
    {
        return nullptr;
    }
}
