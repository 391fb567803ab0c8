/*
 * Lookups search a mutex-guarded list of registered entries before the built-in resources, so a
 * registration under a built-in name hides that one until it is removed. Entries copy the name but
 * only point at the data.
 */
#include "platform/system/embedded_resources.h"

#include <mutex>
#include <string>
#include <vector>

#include "platform/system/embedded_builtin.h"

namespace {

struct Entry
{
    std::string name;
    EmbeddedResource resource;
};

struct Registry
{
    std::mutex mutex;
    std::vector<Entry> entries;
};

Registry& TheRegistry()
{
    // Built on first use, so a static constructor in another source file can register whatever the
    // initialisation order.
    static Registry registry;
    return registry;
}

} // namespace

EmbeddedResource FindEmbeddedResource(std::string_view name)
{
    {
        Registry& registry = TheRegistry();
        const std::lock_guard lock(registry.mutex);
        for (const Entry& entry : registry.entries)
            if (entry.name == name)
                return entry.resource;
    }
    return FindBuiltInResource(name);
}

void RegisterEmbeddedResource(std::string_view name, const unsigned char* data, std::size_t size)
{
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    for (Entry& entry : registry.entries)
        if (entry.name == name)
        {
            // Replacing in place keeps names unique, so the first match in a lookup is the only
            // one.
            entry.resource = {data, size};
            return;
        }
    registry.entries.push_back({std::string(name), {data, size}});
}

void UnregisterEmbeddedResource(std::string_view name)
{
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    // An unknown name erases nothing.
    std::erase_if(registry.entries, [&](const Entry& entry) { return entry.name == name; });
}
