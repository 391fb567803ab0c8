#pragma once

#include <cstddef>
#include <string_view>

// Files compiled into the binary, found by name. The factory design ("TUBRIX_DEFAULT_PRESET") is built in;
// other code (fonts, logo) registers its own bytes once at start-up.
struct EmbeddedResource
{
    const unsigned char* data = nullptr;
    std::size_t size = 0;

    explicit operator bool() const { return data != nullptr; }
};

// Null data when no resource has that name.
EmbeddedResource FindEmbeddedResource(std::string_view name);

// Adds or replaces a resource. Call it from code that is sure to run before the lookups (a constructor the
// program reaches): a static registrar object in a static library is dropped by the linker when nothing else
// in its object file is used. `data` must outlive every lookup (static storage, in practice).
void RegisterEmbeddedResource(std::string_view name, const unsigned char* data, std::size_t size);

// Removes a registered resource; built-in ones come back.
void UnregisterEmbeddedResource(std::string_view name);
