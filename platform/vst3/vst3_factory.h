#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/vst3/vst3_api.h"

namespace tubrix::vst3
{

// Creates one object of a registered class and returns one of its interfaces holding one reference, or
// null. `context` is whatever the factory was given (currently always null).
using CreateInstanceFunction = v3_funknown** (*)(void* context);

// The module's plug-in factory in its first, second and third forms. The module keeps exactly one for
// the life of the process: the host's references are counted, but the object itself lives on when they
// drop to zero, so that a host asking for the factory again gets the same one.
class Vst3Factory
{
public:
    explicit Vst3Factory(const v3_factory_info& info);
    ~Vst3Factory();
    Vst3Factory(const Vst3Factory&) = delete;
    Vst3Factory& operator=(const Vst3Factory&) = delete;

    // Registration happens before the factory reaches the host (same thread).
    void RegisterClass(const v3_class_info_2& info, CreateInstanceFunction create);

    // The factory interface as the host sees it (no reference is added).
    v3_plugin_factory_cpp** Interface() { return reinterpret_cast<v3_plugin_factory_cpp**>(&mSlot); }
    uint32_t AddRef();
    uint32_t Release();
    uint32_t RefCount() const { return mRefs.load(); }

private:
    struct Registered
    {
        v3_class_info_2 info;
        CreateInstanceFunction create;
    };

    static Vst3Factory* Self(void* self) { return OwnerOf<Vst3Factory>(self); }
    static v3_result V3_API QueryInterface(void* self, const v3_tuid iid, void** obj);
    static uint32_t V3_API Ref(void* self);
    static uint32_t V3_API Unref(void* self);
    static v3_result V3_API GetFactoryInfo(void* self, v3_factory_info* info);
    static int32_t V3_API NumClasses(void* self);
    static v3_result V3_API GetClassInfo(void* self, int32_t index, v3_class_info* info);
    static v3_result V3_API CreateInstance(void* self, const v3_tuid classId, const v3_tuid iid, void** instance);
    static v3_result V3_API GetClassInfo2(void* self, int32_t index, v3_class_info_2* info);
    static v3_result V3_API GetClassInfoUtf16(void* self, int32_t index, v3_class_info_3* info);
    static v3_result V3_API SetHostContext(void* self, v3_funknown** host);

    const Registered* Find(int32_t index) const;

    static const v3_plugin_factory_cpp kTable;

    InterfaceSlot<Vst3Factory> mSlot;
    std::atomic<uint32_t> mRefs{0};
    v3_factory_info mInfo;
    std::vector<Registered> mClasses;
    std::mutex mHostMutex; // host context handover (UI thread, but hosts differ)
    v3_funknown** mHostContext = nullptr;
};

} // namespace tubrix::vst3
