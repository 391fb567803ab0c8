#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "design/design.h"
#include "design/user_control_script.h"

// The immutable record the UI thread hands to the audio thread: built and published on the UI side,
// owned by the audio thread once taken (which may update playerControlValues in place), freed on the UI
// side after it was retired.
struct DesignSnapshot
{
    Design rawDesign;
    // rawDesign with the player controls applied to dna, knobs and sections.
    Design effectiveDesign;
    std::int32_t oversampling = 1;
    UserControlScript compiledScript;
    std::vector<double> playerControlValues;
    // The change that produced this snapshot silences the output (a section switch, a DNA block, the
    // oversampling factor, a loaded or new design, a switch control); the audio thread starts the
    // structural mute in the very block that takes it, so the new settings never play unmuted.
    bool structuralChange = false;
    // The design's input and output trims as linear gains. They reach the output in the block that takes
    // this snapshot, together with the engine settings they were set for (and with its mute), never
    // before: a louder design's trims on the previous design's engines would blast the output.
    double inputTrimGain = 1.0;
    double outputTrimGain = 1.0;
};

// 10^(dB / 20): the linear gain of a trim.
double TrimGainFromDb(double db);

void DestroyDesignSnapshot(DesignSnapshot* snapshot);

// What the engines were given.
struct EngineSettings
{
    std::array<std::uint8_t, 73> dna{};
    std::array<double, 7> knobs{};
    std::array<std::uint8_t, 6> sectionEnabled{};
    std::array<double, 6> bypassGainDb{};
    std::int32_t oversampling = 1;
    std::int32_t toneStackPosition = 4;
};

// The engine settings of a design as stored (dna, knobs, sections, bypass gains, tone-stack position).
EngineSettings EngineSettingsFromDesign(const Design& design, std::int32_t oversampling);

// Retired snapshots on their way back to the UI thread. The audio thread writes an entry, then
// advances writeCount (release); the drain reads writeCount (acquire), frees the entries and advances
// readCount under the publish mutex. writeCount - readCount never exceeds kCapacity.
struct RetiredSnapshotRing
{
    static constexpr std::uint64_t kCapacity = 32;

    std::array<DesignSnapshot*, kCapacity> entries{};
    std::atomic<std::uint64_t> writeCount{0};
    std::atomic<std::uint64_t> readCount{0};

    // Audio thread: room for one more retired snapshot.
    bool HasRoom() const
    {
        return writeCount.load(std::memory_order_relaxed) - readCount.load(std::memory_order_acquire) < kCapacity;
    }
};
