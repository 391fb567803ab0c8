/*
 * Saves and restores the whole plug-in state as one JSON document, with the design documents
 * nested inside it. PluginStateFromJson lets ReadState fill a fresh record and hands it over after
 * the last check has passed. The working design and the optional preset baseline both go through
 * DesignFromJson, so they obey the same rules as a design read on its own. Writing mirrors this
 * through DesignToJson and checks nothing.
 */
#include "design/plugin_state.h"

#include <cmath>
#include <utility>

#include "design/design_json.h"
#include "design/json_integer.h"
#include "platform/system/message_text.h"

using nlohmann::json;

// A declared destructor suppresses the implicit move operations, so the whole set is spelled out.
// Without the moves, handing over the finished record in PluginStateFromJson would copy it.
PluginState::PluginState() = default;
PluginState::~PluginState() = default;
PluginState::PluginState(const PluginState&) = default;
PluginState::PluginState(PluginState&&) noexcept = default;
PluginState& PluginState::operator=(const PluginState&) = default;
PluginState& PluginState::operator=(PluginState&&) noexcept = default;

namespace {

constexpr const char* kStateFormat = "com.brenvale.tubrix.plugin-state";
constexpr const char* kInvalidPrefix = "Invalid Tubrix plugin state: ";

bool Fail(std::string& error, std::string message)
{
    error = std::move(message);
    return false;
}

// Compares the stored integer at full width, so 4294967298 does not pass as 2; 3 and the
// floating-point 2.0 are refused as well.
bool IsOversamplingFactor(const json& value)
{
    return IsJsonIntegerEqualTo(value, 1) || IsJsonIntegerEqualTo(value, 2) || IsJsonIntegerEqualTo(value, 4) ||
           IsJsonIntegerEqualTo(value, 8);
}

// The body of the reader; the library's exceptions escape to PluginStateFromJson, which reports them.
bool ReadState(const json& doc, PluginState& scratch, std::string& error)
{
    if (!doc.is_object())
        return Fail(error, "Not a Tubrix plugin state");
    if (doc.at("format") != kStateFormat)
        return Fail(error, "Not a Tubrix plugin state");
    if (!IsJsonIntegerEqualTo(doc.at("stateVersion"), 1))
        return Fail(error, "Unsupported Tubrix plugin state version");

    // DesignFromJson catches the library's exceptions itself, so a fault inside the design keeps
    // the design reader's message. A missing "design" key throws out here instead and gets this
    // file's prefix.
    if (!DesignFromJson(doc.at("design"), scratch.design, error))
        return false;

    const json& oversampling = doc.at("oversampling");
    if (!IsOversamplingFactor(oversampling))
        return Fail(error, "oversampling must be 1, 2, 4, or 8");
    // The value is 1, 2, 4 or 8 by now, so the conversion does not saturate.
    scratch.instance.oversampling = SaturatedJsonInt32(oversampling);

    // Required here, unlike the list of the same name in a design document; an empty array is
    // accepted.
    const json& values = doc.at("playerControlValues");
    if (!values.is_array())
        return Fail(error, "playerControlValues must be an array");
    for (const json& element : values)
    {
        const double v = element.get<double>();
        if (!std::isfinite(v))
            return Fail(error, "Player control state values must be finite numbers");
        scratch.instance.playerControlValues.push_back(v);
    }

    InstanceState& instance = scratch.instance;
    // The chain stops at the first failure, which keeps that member's message in error. It has to
    // run before the baseline is read, because hasPresetBaseline decides what is accepted there.
    if (!ReadRequiredBool(doc, error, "amplifierEnabled", instance.amplifierEnabled) ||
        !ReadRequiredBool(doc, error, "playerView", instance.playerView) ||
        !ReadRequiredBool(doc, error, "factoryCollection", instance.factoryCollection) ||
        !ReadRequiredBool(doc, error, "activePresetFactory", instance.activePresetFactory) ||
        !ReadRequiredBool(doc, error, "presetModified", instance.presetModified) ||
        !ReadRequiredBool(doc, error, "hasPresetBaseline", instance.hasPresetBaseline))
        return false;

    instance.activePresetFilename = doc.at("activePresetFilename").get<std::string>();
    instance.currentDesignPath = doc.at("currentDesignPath").get<std::string>();

    // The key must be present even without a baseline, in which case its value is null. Flag and
    // value have to agree, so a design next to a false flag is refused rather than ignored.
    const json& baseline = doc.at("presetBaseline");
    if (!instance.hasPresetBaseline)
    {
        if (!baseline.is_null())
            return Fail(error, "presetBaseline must be null when hasPresetBaseline is false");
    }
    else
    {
        if (baseline.is_null())
            return Fail(error, "presetBaseline must be a design when hasPresetBaseline is true");
        if (!DesignFromJson(baseline, instance.presetBaseline, error))
            return false;
    }
    return true;
}

} // namespace

json PluginStateToJson(const PluginState& state)
{
    const InstanceState& instance = state.instance;
    json values = json::array();
    for (const double v : instance.playerControlValues)
        values.push_back(v);

    json doc = json::object();
    doc["format"] = kStateFormat;
    doc["stateVersion"] = 1;
    doc["design"] = DesignToJson(state.design);
    doc["playerControlValues"] = std::move(values);
    doc["oversampling"] = instance.oversampling;
    doc["amplifierEnabled"] = instance.amplifierEnabled;
    doc["playerView"] = instance.playerView;
    doc["factoryCollection"] = instance.factoryCollection;
    doc["activePresetFactory"] = instance.activePresetFactory;
    doc["presetModified"] = instance.presetModified;
    doc["hasPresetBaseline"] = instance.hasPresetBaseline;
    doc["activePresetFilename"] = instance.activePresetFilename;
    doc["currentDesignPath"] = instance.currentDesignPath;
    // The flag decides, not the record's content: whatever presetBaseline holds while the flag is
    // false is left out, and reading back gives a default record there. The explicit json(nullptr)
    // gives both branches the same type.
    doc["presetBaseline"] = instance.hasPresetBaseline ? DesignToJson(instance.presetBaseline) : json(nullptr);
    return doc;
}

bool PluginStateFromJson(const json& doc, PluginState& out, std::string& error)
{
    try
    {
        PluginState scratch;
        if (!ReadState(doc, scratch, error))
            return false;
        out = std::move(scratch);
        error.clear();
        return true;
    }
    catch (const json::exception& e)
    {
        error = std::string(kInvalidPrefix) + LibraryMessageText(e.what());
        return false;
    }
}

// Numbers and strings do not count as booleans: 1 or "true" fails with the key's name in the
// message, and value keeps what it held. Testing the type first yields that message instead of the
// library's type exception.
bool ReadRequiredBool(const json& doc, std::string& error, const char* key, bool& value)
{
    const json& member = doc.at(key);
    if (!member.is_boolean())
        return Fail(error, std::string(key) + " must be a boolean");
    value = member.get<bool>();
    return true;
}
