// Feeds arbitrary bytes through the plug-in-state reader, as a host restoring a damaged project would.
// A failed read must say why and leave the caller's state alone; a successful one must survive a write and
// a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "design/design_json.h"
#include "design/plugin_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded())
        return 0;

    PluginState out;
    out.design.name = "caller's state";
    out.instance.oversampling = 8;
    const PluginState before = out;
    std::string error;
    if (!PluginStateFromJson(doc, out, error))
    {
        if (error.empty() || !(out == before))
            std::abort();
        return 0;
    }
    if (!error.empty() || !ValidateDesign(out.design, error))
        std::abort();
    if (out.instance.hasPresetBaseline && !ValidateDesign(out.instance.presetBaseline, error))
        std::abort();

    const std::string text = PluginStateToJson(out).dump();
    PluginState again;
    if (!PluginStateFromJson(nlohmann::json::parse(text), again, error))
        std::abort();
    // An unused baseline is not written, so the second read makes a fresh one with its own clock reading.
    if (!out.instance.hasPresetBaseline)
        again.instance.presetBaseline.createdAt = out.instance.presetBaseline.createdAt;
    if (!(again == out))
        std::abort();
    return 0;
}
