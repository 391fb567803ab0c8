/*
 * Sets up and tears down a plug-in instance and answers the host's reset, resize and close calls.
 * Construction runs from settings and a default design through the start design to the engines,
 * and finally publishes a first snapshot and arms the idle timer. The destructor stops that timer
 * first, then frees the snapshots and engines. OnReset leaves its work to the audio thread through
 * atomics.
 */
#include "plugin/tubrix.h"

#include <cmath>

#include "design/design_defaults.h"
#include "design/design_file.h"
#include "design/preset_folders.h"
#include "design/user_control_script.h"
#include "plugin/fit_player_control_values.h"

IPlugConfig MakeTubrixConfig()
{
    IPlugConfig c;
    c.nParams = 0;
    c.nPresets = 1;
    c.channelIOStr = "1-2 1-1";
    c.pluginName = "Tubrix";
    c.productName = "Tubrix";
    c.mfrName = "Brenvale";
    c.vendorVersion = 0x00010003;
    c.uniqueID = FourCharCode("Tbrx");
    c.mfrID = FourCharCode("Bnvl");
    c.latency = 0;
    c.plugDoesMidiIn = true;
    c.plugDoesMidiOut = false;
    c.plugDoesMPE = false;
    c.plugDoesChunks = true;
    c.plugType = 0;
    c.plugHasUI = true;
    // The limits are a third and three times this size (464 by 261, 4176 by 2349), which keeps the
    // 16:9 shape.
    c.plugWidth = 1392;
    c.plugHeight = 783;
    c.plugMinWidth = 464;
    c.plugMaxWidth = 4176;
    c.plugMinHeight = 261;
    c.plugMaxHeight = 2349;
    c.plugHostResize = true;
    c.bundleID = "";
    c.appGroupID = "";
    return c;
}

Tubrix::Tubrix(const InstanceInfo& info) : IPlugAPIBase(info, MakeTubrixConfig())
{
    // Members start at their declared defaults.
    LoadSettings();
    StartUpdateCheck();

    pluginState.instance.playerView = true;
    // Stays in use when LoadStartDesign finds no file it can load.
    pluginState.design = MakeDefaultDesign();

    factoryFolder = FactoryPresetDirectory();
    userFolder = UserPresetDirectory();
    // Must precede LoadStartDesign, which looks its file up in presetEntries.
    ScanPresetCollection(presetCollection, factoryFolder, userFolder, presetEntries);

    LoadStartDesign();

    appliedInputTrimGain = TrimGainFromDb(pluginState.design.inputGainDb);
    appliedOutputTrimGain = TrimGainFromDb(pluginState.design.outputGainDb);
    inputTrimGain.store(appliedInputTrimGain);
    outputTrimGain.store(appliedOutputTrimGain);

    SyncInstanceState();

    const double platformRate = GetSampleRate();
    engines = CreateEngines(pluginState.design, pluginState.instance.oversampling, platformRate);
    // Records what the engines were built with, so ApplyEngineSettings later touches just what
    // differs.
    appliedSettings = EngineSettingsFromDesign(pluginState.design, pluginState.instance.oversampling);

    const double rate = platformRate > 0.0 ? platformRate : kFallbackSampleRate;
    engineSampleRate = rate;
    requestedSampleRate.store(rate);
    // Keeps the rate as reported, even 0, while the engines fall back to 48000; OnReset compares
    // against this reported value.
    hostSampleRate.store(platformRate);

    // Before the first publish, which reads midiCC for held controller values.
    midiCC.ClearAll();

    editor = nullptr;
    SetMakeGraphicsFunction([this] { return MakeGraphics(); });
    SetLayoutFunction([this](IGraphics* graphics) { LayoutUI(graphics); });

    PublishDesignSnapshot(-1, -1);

    // Only now is the object whole enough for the idle tick.
    ArmIdleTimer();
}

void Tubrix::LoadStartDesign()
{
    const std::string path = DefaultDesignPath(factoryFolder);
    Design loaded;
    std::string message;
    // Nothing has been changed yet at this point, so a failure leaves the default design and no
    // baseline.
    if (path.empty() || !LoadDesignAt(path, loaded, message))
        return;

    // Fitted as opening a design fits them, so a file without stored values plays its controls at once.
    std::vector<double> values = loaded.playerControlValues;
    FitPlayerControlValuesToScript(loaded.script, values);
    loaded.playerControlValues = values;

    // Moves loaded away, so path and values are held in locals of their own.
    pluginState.design = std::move(loaded);
    pluginState.instance.playerControlValues = values;
    currentDesignPath = path;
    activePresetPath = currentDesignPath;
    activePresetIsFactory = true;
    // Taken after the fitting, so the baseline holds the fitted values too.
    baselineDesign = pluginState.design;
    hasBaseline = true;
    for (std::size_t i = 0; i < presetEntries.size(); ++i)
    {
        if (presetEntries[i].path == activePresetPath)
        {
            presetIndex = i;
            break;
        }
    }
}

Tubrix::~Tubrix()
{
    // No tick may reach a half-destroyed object.
    StopIdleTimer();

    // A snapshot can be in one of three places: pending, applied or retired. The exchange empties
    // the pending slot while taking ownership.
    if (DesignSnapshot* pending = pendingSnapshot.exchange(nullptr))
        DestroyDesignSnapshot(pending);
    if (appliedSnapshot)
    {
        DestroyDesignSnapshot(appliedSnapshot);
        appliedSnapshot = nullptr;
    }
    engines.reset();
    DrainRetiredSnapshots();
}

void Tubrix::OnReset()
{
    const double rate = GetSampleRate();
    const double previous = hostSampleRate.exchange(rate);
    // A new rate is requested only on a change, but the restart below is asked for on every call.
    // Its release store comes last, so a thread that acquires the flag also sees the rate.
    if (rate != previous)
        requestedSampleRate.store(rate);
    // Hosts set up or restart processing to render afresh (an offline render, a bounce): nothing of the
    // audio before may reach the next block. The audio thread does the work, so no lock is needed here.
    restartPending.store(true, std::memory_order_release);
}

void Tubrix::OnParentWindowResize(int width, int height)
{
    if (!GetUI())
        return;
    IPlugAPIBase::OnParentWindowResize(width, height);
    // The UI is asked for again after the base call, and sizes below 1 are ignored.
    if (GetUI() && width >= 1 && height >= 1)
        ResizeGraphics(width, height, 1.0f);
}

void Tubrix::OnUIClose()
{
    // These are plain pointers into the closing editor and must not be used after it is gone.
    editor = nullptr;
    inputMeter = nullptr;
    outputMeter = nullptr;
}

// The configuration declares no parameters, so there is nothing to pass on.
void Tubrix::OnParamChange(int) {}

void Tubrix::PostStructuralMuteFade()
{
    muteFade.Post(kStructuralMuteFade);
}
