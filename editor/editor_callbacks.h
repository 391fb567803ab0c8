#pragma once
// The function objects through which the editor asks the plug-in to change the design. The editor
// calls a member only when it is set, always on the UI thread, and keeps no result but the getters'.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

struct EditorCallbacks
{
    using TextFunction = std::function<void(const std::string&)>;
    using ActionFunction = std::function<void()>;
    using IndexFunction = std::function<void(int)>;
    using FlagFunction = std::function<void(bool)>;
    using SectionFlagFunction = std::function<void(int, bool)>;
    using IndexValueFunction = std::function<void(int, double)>;
    using DnaByteFunction = std::function<void(int, std::uint8_t)>;
    using StagePairFunction = std::function<void(int, int)>;
    using PreampStageDnaFunction = std::function<void(int, const std::array<std::uint8_t, 11>&)>;
    using ToneStackDnaFunction = std::function<void(const std::array<std::uint8_t, 16>&)>;
    using PowerAmpDnaFunction = std::function<void(const std::array<std::uint8_t, 13>&)>;
    using TrimFunction = std::function<void(bool, double)>;
    using MidiCCStateFunction = std::function<std::uint64_t(int)>;
    using SampleRateFunction = std::function<double()>;

    static constexpr int kCount = 28;

    TextFunction setDesignName;                  // 0: the whole new name
    TextFunction setDesignDescription;           // 1
    ActionFunction stepToPreviousPreset;         // 2
    ActionFunction stepToNextPreset;             // 3
    IndexFunction requestPresetByIndex;          // 4: 0-based index into the current preset list
    ActionFunction requestFactoryCollection;     // 5
    ActionFunction requestUserCollection;        // 6
    ActionFunction requestNewDesign;             // 7
    ActionFunction requestOpenDesign;            // 8
    ActionFunction saveCurrentDesign;            // 9
    ActionFunction saveDesignAs;                 // 10
    FlagFunction setPlayerView;                  // 11: true = PLAY
    FlagFunction setAmplifierEnabled;            // 12
    SectionFlagFunction setSectionEnabled;       // 13: section 0..5, on
    IndexFunction setToneStackPosition;          // 14: 1..4
    IndexValueFunction setSectionBypassGain;     // 15: section 0..5, dB
    IndexFunction setOversampling;               // 16: 1, 2, 4 or 8
    DnaByteFunction setDnaByte;                  // 17: DNA index 0..72, byte
    StagePairFunction copyPreampStage;           // 18: destination stage, source stage
    PreampStageDnaFunction setPreampStageDna;    // 19
    ToneStackDnaFunction setToneStackDna;        // 20
    PowerAmpDnaFunction setPowerAmpDna;          // 21
    IndexValueFunction setKnob;                  // 22: knob 0..6, value 0..100
    TrimFunction setTrim;                        // 23: isInput, dB
    TextFunction setUserControlsScript;          // 24: the whole script
    IndexValueFunction setPlayerControlValue;    // 25: control index, value
    MidiCCStateFunction getMidiCCState;          // 26: value in bits 0-6, change stamp from bit 8
    SampleRateFunction getHostSampleRate;        // 27: Hz
};
