// A shared library standing in for the plug-in: it reports where the platform thinks its code lives.
#include <string>

#include "platform/system/embedded_resources.h"
#include "platform/system/module_path.h"

extern "C" __attribute__((visibility("default"))) const char* TubrixProbeModuleFile(int* isMainProgram)
{
    static std::string file;
    const ModuleLocation location = ThisModuleLocation();
    file = location.file;
    *isMainProgram = location.isMainProgram ? 1 : 0;
    return file.c_str();
}

// The factory design as this library finds it among its own resources.
extern "C" __attribute__((visibility("default"))) const unsigned char* TubrixProbeDefaultPreset(std::size_t* size)
{
    const EmbeddedResource resource = FindEmbeddedResource("TUBRIX_DEFAULT_PRESET");
    *size = resource.size;
    return resource.data;
}
