#include "design/plugin_state.h"

PluginState::PluginState() = default;
PluginState::~PluginState() = default;
PluginState::PluginState(const PluginState&) = default;
PluginState::PluginState(PluginState&&) noexcept = default;
PluginState& PluginState::operator=(const PluginState&) = default;
PluginState& PluginState::operator=(PluginState&&) noexcept = default;
