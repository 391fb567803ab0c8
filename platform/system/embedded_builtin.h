#pragma once

#include <string_view>

#include "platform/system/embedded_resources.h"

// The resources built into the module by the build itself (the factory design): compiled-in arrays on
// Linux (embedded_builtin.cpp), the module's RCDATA resources on Windows (embedded_builtin_win.cpp).
// Null data when the module has none by that name.
EmbeddedResource FindBuiltInResource(std::string_view name);
