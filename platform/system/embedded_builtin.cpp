/*
 * One name maps to an array linked into the binary; the result points at it, so nothing is copied.
 */
#include "platform/system/embedded_builtin.h"

#include <cstddef>

extern const unsigned char tubrix_resource_default_preset[];
extern const std::size_t tubrix_resource_default_preset_size;

EmbeddedResource FindBuiltInResource(std::string_view name)
{
    if (name == "TUBRIX_DEFAULT_PRESET")
        return {tubrix_resource_default_preset, tubrix_resource_default_preset_size};
    return {};
}
