/*
 * Defines InstanceState's defaulted special members out of line, so copying and moving its
 * strings, vector and baseline design is compiled here.
 */
#include "design/instance_state.h"

InstanceState::InstanceState() = default;
InstanceState::~InstanceState() = default;
InstanceState::InstanceState(const InstanceState&) = default;
InstanceState::InstanceState(InstanceState&&) noexcept = default;
InstanceState& InstanceState::operator=(const InstanceState&) = default;
InstanceState& InstanceState::operator=(InstanceState&&) noexcept = default;
