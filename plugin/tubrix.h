#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "design/design.h"
#include "design/plugin_state.h"
#include "design/preset_collection.h"
#include "engine/amp_engine.h"
#include "platform/plugin/plugin_base.h"
#include "plugin/design_snapshot.h"
#include "plugin/midi_cc_table.h"
#include "plugin/output_mute_fade.h"
#include "plugin/startup_settle.h"

class TubrixGUIControl;
class TubrixLevelMeterControl;
enum class EMsgBoxResult;

// Process-wide services every constructor starts: the settings file (theme, last update notice) and
// the once-per-process update check. Both fail silently.
void LoadSettings();
void StartUpdateCheck();

// The configuration the plug-in hands its base.
IPlugConfig MakeTubrixConfig();

// The product's rate when no host has reported one.
constexpr double kFallbackSampleRate = 48000.0;

// The two channel engines, built once in the constructor and never rebuilt.
struct AmpEnginePair
{
    std::array<std::unique_ptr<AmpEngine>, 2> engine;
};

// The plug-in: audio processor, editor delegate and holder of one instance's working design.
//
// Threads: the audio thread runs ProcessBlock and ProcessMidiMsg and takes no lock; the host's thread runs
// construction, destruction and state save/restore; the UI thread runs OnIdle, the editor and its
// callbacks. designMutex guards pluginState; publishMutex serialises publishers and the freeing of retired
// snapshots, and is taken before designMutex when both are needed.
//
// Structural changes (section switches, DNA blocks, switch player controls, oversampling, a loaded or new
// design) publish with structuralChange true: the audio thread silences the output in the very block
// that takes the snapshot. Amplifier on/off is noticed by the audio thread itself (and muted unless a
// state restore made it). Posting kStructuralMuteFade besides is not needed (it only restarts the mute
// one block later).
class Tubrix : public IPlugAPIBase
{
public:
    explicit Tubrix(const InstanceInfo& info = InstanceInfo{});
    ~Tubrix() override;

    // ----- Platform hooks -----
    void OnParentWindowResize(int width, int height) override;
    void OnUIClose() override;
    void OnParamChange(int paramIdx) override;
    void OnRestoreState() override;
    bool SerializeState(IByteChunk& chunk) const override;
    int UnserializeState(const IByteChunk& chunk, int startPos) override;
    void OnIdle() override;
    void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
    void ProcessMidiMsg(const IMidiMsg& msg) override;
    void OnReset() override;
    // Unsaved changes are asked about as before a design is replaced; Yes saves, then closes.
    void OnCloseRequest(std::function<void()> close) override;

    // ----- Audio thread -----
    void ApplyOutputMuteFade(double** outputs, int nChannels, int nFrames);
    void ApplyEngineSettings(const EngineSettings& settings);
    void ApplyMidiCCToUserControls();

    // ----- Snapshot hand-off (UI or host thread; never with designMutex held) -----
    // -1 for "nothing just edited". structuralChange: see the class comment.
    void PublishDesignSnapshot(int justEditedDna, int justEditedKnob, bool structuralChange = false);
    void DrainRetiredSnapshots();
    // Posts kStructuralMuteFade for the audio thread to take at its next block.
    void PostStructuralMuteFade();
    static std::unique_ptr<AmpEnginePair> CreateEngines(const Design& design, int oversampling, double hostRate);

    // ----- Design handling (UI thread) -----
    bool OpenDesign(const std::string& path, bool showError);
    bool SaveDesign(const std::string& path);
    void PromptSaveDesignAs(std::function<void()> continuation, const std::string& startFolder);
    void ConfirmDiscardChanges(std::function<void()> continuation);
    void HandleUnsavedChangesAnswer(EMsgBoxResult answer, const std::function<void()>& continuation);
    void ShowDesignFileError(const std::string& verb, const std::string& reason);
    void NewDesign();
    void RequestOpenDesign();
    void PromptOpenDesign();
    void OnOpenDialogResult(const std::string& fileName, const std::string& folder);
    void SaveCurrentDesign();
    void SaveDesignAs();
    void OnSaveAsDialogResult(const std::string& fileName, const std::string& folder,
                              const std::function<void()>& continuation);

    // ----- Preset browsing and instance sync (UI thread) -----
    void StepPreset(int direction);
    void LoadPreset(PresetCollection collection, std::size_t index);
    void LoadPresetByPath(PresetCollection collection, const std::string& path);
    void RequestPresetByIndex(int index);
    void RequestPresetCollection(PresetCollection collection);
    void SwitchPresetCollection(PresetCollection collection);
    void RequestNewDesign();
    void StartNewUserDesign();
    void UpdateDirtyState();
    void SyncInstanceState();

    // ----- Editor wiring and callbacks (UI thread) -----
    IGraphics* MakeGraphics();
    void LayoutUI(IGraphics* graphics);
    void SetDesignName(const std::string& name);
    void SetDesignDescription(const std::string& description);
    void SetPlayerView(bool playerView);
    void SetAmplifierEnabled(bool enabled);
    void SetSectionEnabled(int section, bool on);
    void SetToneStackPosition(int position);
    void SetSectionBypassGain(int section, double db);
    void SetOversampling(int factor);
    void SetDnaByte(int index, std::uint8_t value);
    void CopyPreampStage(int destination, int source);
    void SetPreampStageDna(int stage, const std::array<std::uint8_t, 11>& bytes);
    void SetToneStackDna(const std::array<std::uint8_t, 16>& bytes);
    void SetPowerAmpDna(const std::array<std::uint8_t, 13>& bytes);
    void SetKnob(int knob, double value);
    void SetTrim(bool isInput, double db);
    void SetUserControlsScript(const std::string& text);
    void SetPlayerControlValue(int control, double value);
    std::uint64_t GetMidiCCState(int cc) const;
    double GetHostSampleRate() const;
    std::pair<float, float> GetLevelMeterValues() const;
    // After a state restore, while the editor is open: gives the editor the restored design and
    // instance values (name, description, sections, amplifier, bypass gains, DNA, knobs, oversampling,
    // tone-stack position, trims, script with player values, page), each followed by a repaint.
    void PushStateToEditor();

    // ----- Members -----
    // Audio side.
    std::unique_ptr<AmpEnginePair> engines;
    std::atomic<DesignSnapshot*> pendingSnapshot{nullptr};
    DesignSnapshot* appliedSnapshot = nullptr;
    RetiredSnapshotRing retiredSnapshots;
    MidiCCTable midiCC;
    EngineSettings appliedSettings;
    double engineSampleRate = kFallbackSampleRate;
    std::atomic<double> requestedSampleRate{kFallbackSampleRate};
    OutputMuteFade muteFade;
    StartupSettle startupSettle;
    std::atomic<float> inputMeterDb{-120.0f};
    std::atomic<float> outputMeterDb{-120.0f};
    // The trims the output plays with. Design changes bring theirs with their snapshot (the audio thread
    // stores them when it takes it); the editor's trim knob stores them at once and publishes as well.
    std::atomic<double> inputTrimGain{1.0};
    std::atomic<double> outputTrimGain{1.0};
    // Audio thread only: the trims of the snapshot taken last.
    double appliedInputTrimGain = 1.0;
    double appliedOutputTrimGain = 1.0;
    std::atomic<bool> amplifierEnabled{true};
    std::atomic<double> hostSampleRate{kFallbackSampleRate};
    // Set by every set-up or start of processing (OnReset), and at construction: the audio thread's next
    // block starts afresh, exactly as a new instance's first block at the host's rate would.
    std::atomic<bool> restartPending{true};
    // Audio thread only: the amplifier state of the previous block, to mute an on/off change at once.
    bool lastAmplifierEnabled = true;
    // Set by a state restore that changed `amplifierEnabled` (to the state it set), taken by the audio
    // thread at the switch it sees: that switch is not muted. 0 = none.
    static constexpr int kRestoredAmplifierOff = 1;
    static constexpr int kRestoredAmplifierOn = 2;
    std::atomic<int> restoredAmplifierSwitch{0};

    // UI side.
    mutable std::mutex publishMutex;
    PluginState pluginState;
    mutable std::mutex designMutex;
    std::string currentDesignPath;
    std::string lastFolder;
    std::string factoryFolder;
    std::string userFolder;
    PresetCollection presetCollection = PresetCollection::Factory;
    std::vector<PresetEntry> presetEntries;
    std::size_t presetIndex = 0;
    std::string activePresetPath;
    bool activePresetIsFactory = false;
    Design baselineDesign;
    bool hasBaseline = false;
    bool dirty = false;
    bool presetFolderExists = false;
    TubrixGUIControl* editor = nullptr;
    TubrixLevelMeterControl* inputMeter = nullptr;
    TubrixLevelMeterControl* outputMeter = nullptr;

private:
    bool SetDesignText(std::string Design::*field, const std::string& text,
                       void (TubrixGUIControl::*showInEditor)(const std::string&));
    void LoadStartDesign();
    // Audio thread: starts kStructuralMuteFade in this block, or leaves it pending while the start-up
    // settle still holds the output.
    void StartStructuralMute(bool amplifierOn, double sampleRate);
    void TakePendingSnapshot(bool amplifierOn, double sampleRate);
    // Audio thread, at the first block after a set-up: the latest snapshot taken, the engines re-rated
    // and put at rest on it, and the settle, the mute and the meters as a new instance has them.
    void RestartAtRest();
};
