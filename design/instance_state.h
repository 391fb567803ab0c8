#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "design/design.h"

// What a running instance saves besides its design.
struct InstanceState
{
    std::vector<double> playerControlValues;
    std::int32_t oversampling = 1; // 1, 2, 4 or 8
    bool amplifierEnabled = true;
    bool playerView = false;
    bool factoryCollection = true;
    bool activePresetFactory = false;
    bool presetModified = false;
    std::string activePresetFilename;
    std::string currentDesignPath; // file path or resource address; empty for an unsaved new design
    bool hasPresetBaseline = false;
    Design presetBaseline; // bare record until a baseline is taken

    InstanceState();
    ~InstanceState();
    InstanceState(const InstanceState&);
    InstanceState(InstanceState&&) noexcept;
    InstanceState& operator=(const InstanceState&);
    InstanceState& operator=(InstanceState&&) noexcept;

    bool operator==(const InstanceState&) const = default;
};
