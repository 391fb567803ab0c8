#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "design/design.h"
#include "design/instance_state.h"

// The unit of host state: the working design followed by the instance's own settings.
struct PluginState
{
    Design design;
    InstanceState instance;

    PluginState();
    ~PluginState();
    PluginState(const PluginState&);
    PluginState(PluginState&&) noexcept;
    PluginState& operator=(const PluginState&);
    PluginState& operator=(PluginState&&) noexcept;

    bool operator==(const PluginState&) const = default;
};

// The plug-in-state document ("com.brenvale.tubrix.plugin-state", stateVersion 1). Does not validate.
nlohmann::json PluginStateToJson(const PluginState& state);

// Reads and validates a plug-in-state document. On failure `out` is untouched and `error` says why.
bool PluginStateFromJson(const nlohmann::json& doc, PluginState& out, std::string& error);

// One required boolean member of `doc`; a missing key throws the library's out_of_range to the caller.
bool ReadRequiredBool(const nlohmann::json& doc, std::string& error, const char* key, bool& value);
