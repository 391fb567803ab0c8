/*
 * Hands the host a table of C function pointers through which it lists the registered classes and
 * creates their objects. Each static entry point first recovers the factory from the pointer the
 * host passes, then checks the arguments before touching anything. Classes registered beforehand
 * sit in one vector, read by index in the class info calls and by class id in CreateInstance. The
 * reference count never destroys the factory; its fall to zero only gives back the host context,
 * which SetHostContext swaps under the same mutex.
 */
#include "platform/vst3/vst3_factory.h"

namespace tubrix::vst3
{

// The host calls by position, so the groups must stay in this order: the base calls, then what
// each later form of the factory adds. One table can then serve every form.
const v3_plugin_factory_cpp Vst3Factory::kTable = {
    {&Vst3Factory::QueryInterface, &Vst3Factory::Ref, &Vst3Factory::Unref},
    {&Vst3Factory::GetFactoryInfo, &Vst3Factory::NumClasses, &Vst3Factory::GetClassInfo, &Vst3Factory::CreateInstance},
    {&Vst3Factory::GetClassInfo2},
    {&Vst3Factory::GetClassInfoUtf16, &Vst3Factory::SetHostContext},
};

Vst3Factory::Vst3Factory(const v3_factory_info& info) : mSlot{&kTable, this}, mInfo(info) {}

Vst3Factory::~Vst3Factory()
{
    std::lock_guard<std::mutex> lock(mHostMutex);
    // At process exit the host may already be gone: its context is dropped, not released.
    mHostContext = nullptr;
}

// The order of registration is the index the host sees. Nothing checks for a duplicate class id:
// both entries would be listed, but CreateInstance stops at the first. Adding to the vector may
// move its entries, so pointers from Find don't outlast a registration.
void Vst3Factory::RegisterClass(const v3_class_info_2& info, CreateInstanceFunction create)
{
    mClasses.push_back(Registered{info, create});
}

uint32_t Vst3Factory::AddRef()
{
    return ++mRefs;
}

uint32_t Vst3Factory::Release()
{
    uint32_t refs = mRefs.load();
    // A failed exchange reloads refs, so the loop tries again with the current count and stops at
    // zero instead of wrapping. Afterwards refs holds the count before this call: 1 means this
    // call dropped the last reference, 0 means there was none to drop.
    while (refs > 0 && !mRefs.compare_exchange_weak(refs, refs - 1))
    {
    }
    if (refs == 1)
    {
        // The host let go of the factory: let go of its context too.
        v3_funknown** host = nullptr;
        {
            // The pointer is taken out under the lock but released after it, so host code never
            // runs while the mutex is held.
            std::lock_guard<std::mutex> lock(mHostMutex);
            host = mHostContext;
            mHostContext = nullptr;
        }
        if (host)
            (*host)->unref(host);
    }
    return refs > 0 ? refs - 1 : 0;
}

const Vst3Factory::Registered* Vst3Factory::Find(int32_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= mClasses.size())
        return nullptr;
    return &mClasses[static_cast<std::size_t>(index)];
}

v3_result V3_API Vst3Factory::QueryInterface(void* self, const v3_tuid iid, void** obj)
{
    Vst3Factory* factory = Self(self);
    if (!obj)
        return V3_INVALID_ARG;
    *obj = nullptr;
    if (!factory || !iid)
        return V3_INVALID_ARG;
    // The same slot answers for all four ids, because the later forms extend the earlier ones in a
    // single table.
    if (SameId(iid, v3_funknown_iid) || SameId(iid, v3_plugin_factory_iid) || SameId(iid, v3_plugin_factory_2_iid) ||
        SameId(iid, v3_plugin_factory_3_iid))
    {
        factory->AddRef();
        *obj = self;
        return V3_OK;
    }
    return V3_NO_INTERFACE;
}

uint32_t V3_API Vst3Factory::Ref(void* self)
{
    Vst3Factory* factory = Self(self);
    return factory ? factory->AddRef() : 0;
}

uint32_t V3_API Vst3Factory::Unref(void* self)
{
    Vst3Factory* factory = Self(self);
    return factory ? factory->Release() : 0;
}

v3_result V3_API Vst3Factory::GetFactoryInfo(void* self, v3_factory_info* info)
{
    Vst3Factory* factory = Self(self);
    if (!factory || !info)
        return V3_INVALID_ARG;
    *info = factory->mInfo;
    return V3_OK;
}

int32_t V3_API Vst3Factory::NumClasses(void* self)
{
    Vst3Factory* factory = Self(self);
    return factory ? static_cast<int32_t>(factory->mClasses.size()) : 0;
}

v3_result V3_API Vst3Factory::GetClassInfo(void* self, int32_t index, v3_class_info* info)
{
    Vst3Factory* factory = Self(self);
    const Registered* entry = factory ? factory->Find(index) : nullptr;
    if (!entry || !info)
        return V3_INVALID_ARG;
    // Clearing first leaves no stale bytes in what the host receives. Only the fields that the
    // first form has are copied from the stored second-form record.
    std::memset(info, 0, sizeof(*info));
    std::memcpy(info->class_id, entry->info.class_id, sizeof(v3_tuid));
    info->cardinality = entry->info.cardinality;
    std::memcpy(info->category, entry->info.category, sizeof(info->category));
    std::memcpy(info->name, entry->info.name, sizeof(info->name));
    return V3_OK;
}

v3_result V3_API Vst3Factory::GetClassInfo2(void* self, int32_t index, v3_class_info_2* info)
{
    Vst3Factory* factory = Self(self);
    const Registered* entry = factory ? factory->Find(index) : nullptr;
    if (!entry || !info)
        return V3_INVALID_ARG;
    *info = entry->info;
    return V3_OK;
}

v3_result V3_API Vst3Factory::GetClassInfoUtf16(void* self, int32_t index, v3_class_info_3* info)
{
    Vst3Factory* factory = Self(self);
    const Registered* entry = factory ? factory->Find(index) : nullptr;
    if (!entry || !info)
        return V3_INVALID_ARG;
    const v3_class_info_2& from = entry->info;
    // strnlen stops at the field's size, so a name that fills its field without a terminating zero
    // is not read past its end.
    const auto text = [](const char* field, std::size_t n) { return std::string_view(field, strnlen(field, n)); };
    std::memset(info, 0, sizeof(*info));
    std::memcpy(info->class_id, from.class_id, sizeof(v3_tuid));
    info->cardinality = from.cardinality;
    std::memcpy(info->category, from.category, sizeof(info->category));
    CopyUtf16(info->name, text(from.name, sizeof(from.name)));
    info->class_flags = from.class_flags;
    // The subcategories stay 8-bit text in the third form, as do the category and the class id, so
    // they are copied as bytes while the other texts are widened.
    std::memcpy(info->sub_categories, from.sub_categories, sizeof(info->sub_categories));
    CopyUtf16(info->vendor, text(from.vendor, sizeof(from.vendor)));
    CopyUtf16(info->version, text(from.version, sizeof(from.version)));
    CopyUtf16(info->sdk_version, text(from.sdk_version, sizeof(from.sdk_version)));
    return V3_OK;
}

v3_result V3_API Vst3Factory::CreateInstance(void* self, const v3_tuid classId, const v3_tuid iid, void** instance)
{
    if (!instance)
        return V3_INVALID_ARG;
    *instance = nullptr;
    Vst3Factory* factory = Self(self);
    if (!factory || !classId || !iid)
        return V3_INVALID_ARG;
    for (const Registered& entry : factory->mClasses)
    {
        if (!SameId(classId, entry.info.class_id))
            continue;
        v3_funknown** object = entry.create ? entry.create(nullptr) : nullptr;
        if (!object)
            return V3_INTERNAL_ERR;
        // The new object arrives with one reference and the query adds another for the caller.
        // Dropping the first leaves the caller as sole owner, or destroys the object when it lacks
        // the requested interface.
        const v3_result result = (*object)->query_interface(object, iid, instance);
        (*object)->unref(object);
        return result;
    }
    return V3_INVALID_ARG;
}

v3_result V3_API Vst3Factory::SetHostContext(void* self, v3_funknown** host)
{
    Vst3Factory* factory = Self(self);
    if (!factory)
        return V3_INVALID_ARG;
    // The new context is referenced before the old one is released, so setting the same context
    // twice can't drop its last reference in between. A null host just clears the stored one.
    if (host)
        (*host)->ref(host);
    v3_funknown** previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(factory->mHostMutex);
        previous = factory->mHostContext;
        factory->mHostContext = host;
    }
    if (previous)
        (*previous)->unref(previous);
    return V3_OK;
}

} // namespace tubrix::vst3
