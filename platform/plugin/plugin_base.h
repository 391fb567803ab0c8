#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/plugin/byte_chunk.h"
#include "platform/plugin/idle_timer.h"
#include "platform/plugin/midi_msg.h"
#include "platform/plugin/plugin_config.h"

class IGraphics; // the editor's drawing context, defined by the graphics layer

// The base every plug-in class derives from. It knows no host: the VST3 and stand-alone wrappers own a
// plug-in object and drive it from outside through the "wrapper side" calls below, and the plug-in reacts
// by overriding the hooks.
//
// Typical wrapper sequence:
//   auto* plug = new Tubrix(InstanceInfo{EIdleTimerMode::kHostDriven});
//   plug->SetChannelConnections(1, 2);
//   plug->HostReset(44100.0, 512);                      // sets the rate, calls OnReset
//   per block: plug->HostMidi(msg)...; plug->HostProcess(in, out, n);   // audio thread
//   every 20 ms on the UI thread: plug->TickIdle();     // host-driven mode only
//   state:  plug->HostGetState(chunk);  pos = plug->HostSetState(chunk, 0); ...; plug->HostRestoreDone();
//   plug->SetStateChangedFunction(...);                 // the host's "project modified" flag
//   editor: IGraphics* g = plug->OpenEditor(); ...; plug->CloseEditor(); then the glue destroys g
//   delete plug;
//
// Threads: the Host* calls for audio and MIDI run on the audio thread; the others on the host's or the UI
// thread. The Host* entry points never let an exception out.
class IPlugAPIBase
{
public:
    IPlugAPIBase(const InstanceInfo& info, const IPlugConfig& config);
    virtual ~IPlugAPIBase();
    IPlugAPIBase(const IPlugAPIBase&) = delete;
    IPlugAPIBase& operator=(const IPlugAPIBase&) = delete;

    // ----- Hooks the plug-in overrides -----

    // Audio thread. `inputs` and `outputs` hold one array per connected channel and may alias. The base
    // copies inputs to outputs (silence for outputs without an input).
    virtual void ProcessBlock(double** inputs, double** outputs, int nFrames);
    // Audio thread, before the block the message belongs to.
    virtual void ProcessMidiMsg(const IMidiMsg& msg);
    // The host set up or stopped processing; GetSampleRate holds the new rate.
    virtual void OnReset();
    // Appends the plug-in's state; false gives the host nothing. The base appends the parameter values.
    virtual bool SerializeState(IByteChunk& chunk) const;
    // Reads the state at startPos; returns the position after it or -1 (the plug-in is then untouched).
    virtual int UnserializeState(const IByteChunk& chunk, int startPos);
    // After a successful state read. The base does nothing (no parameter reaches an editor here).
    virtual void OnRestoreState();
    // UI thread, every 20 ms between construction and destruction.
    virtual void OnIdle();
    virtual void OnUIOpen();
    // The editor window is closing; the graphics and its controls still exist.
    virtual void OnUIClose();
    // The host resized the editor's parent window. The base resizes the graphics to the size divided by
    // the window's screen scale (truncated), draw scale 1.
    virtual void OnParentWindowResize(int width, int height);
    virtual void OnParamChange(int paramIdx);
    // The user asked to close the stand-alone program's window. The base lets it close at once (calls
    // close); a plug-in may ask first and call close from the answer, or not at all to keep the window.
    // UI thread.
    virtual void OnCloseRequest(std::function<void()> close);

    // ----- Configuration -----

    int NParams() const { return mConfig.nParams; }
    int NPresets() const { return mConfig.nPresets; }
    const std::string& GetChannelIOStr() const { return mChannelIOStr; }
    // The "in-out" pairs of the channel I/O text, in its order ("1-2 1-1" gives {1,2},{1,1}).
    const std::vector<std::pair<int, int>>& GetChannelIOConfigs() const { return mIOConfigs; }
    // Largest count of any configuration on that side.
    int MaxNChannels(ERoute direction) const;
    bool LegalIO(int nIn, int nOut) const;
    const std::string& GetPluginName() const { return mPluginName; }
    const std::string& GetProductName() const { return mProductName; }
    const std::string& GetMfrName() const { return mMfrName; }
    int GetPluginVersion() const { return mConfig.vendorVersion; }
    // "major.minor.patch" of the vendor version.
    std::string GetPluginVersionStr() const;
    int GetUniqueID() const { return mConfig.uniqueID; }
    int GetMfrID() const { return mConfig.mfrID; }
    int GetLatency() const { return mConfig.latency; }
    bool DoesMIDIIn() const { return mConfig.plugDoesMidiIn; }
    bool DoesMIDIOut() const { return mConfig.plugDoesMidiOut; }
    bool DoesMPE() const { return mConfig.plugDoesMPE; }
    bool DoesStateChunks() const { return mConfig.plugDoesChunks; }
    int GetPluginType() const { return mConfig.plugType; }
    bool HasUI() const { return mConfig.plugHasUI; }
    bool GetHostResizeEnabled() const { return mConfig.plugHostResize; }
    // Each pair stored smaller first, whatever order the configuration gave.
    int GetMinWidth() const { return mConfig.plugMinWidth; }
    int GetMaxWidth() const { return mConfig.plugMaxWidth; }
    int GetMinHeight() const { return mConfig.plugMinHeight; }
    int GetMaxHeight() const { return mConfig.plugMaxHeight; }
    // The editor size of the configuration, at which its layout is drawn one to one.
    int GetConfiguredEditorWidth() const { return mConfig.plugWidth; }
    int GetConfiguredEditorHeight() const { return mConfig.plugHeight; }
    const std::string& GetBundleID() const { return mBundleID; }
    const std::string& GetAppGroupID() const { return mAppGroupID; }

    // ----- Processing context (set by the wrapper, read by the plug-in) -----

    // The base holds the InstanceInfo's rate (48000 by default) until the host reports one.
    double GetSampleRate() const { return mSampleRate.load(std::memory_order_relaxed); }
    void SetSampleRate(double sampleRate) { mSampleRate.store(sampleRate, std::memory_order_relaxed); }
    int GetBlockSize() const { return mBlockSize.load(std::memory_order_relaxed); }
    void SetBlockSize(int blockSize) { mBlockSize.store(blockSize, std::memory_order_relaxed); }
    int NChannelsConnected(ERoute direction) const;
    // Negative counts are taken as 0.
    void SetChannelConnections(int nInputs, int nOutputs);

    // ----- Wrapper side: audio thread -----

    // Calls ProcessBlock; an exception leaves the outputs silent and returns false.
    bool HostProcess(double** inputs, double** outputs, int nFrames) noexcept;
    // What the wrapper plays while the host's bypass is on: inputs copied, other outputs silent.
    void HostProcessBypassed(double** inputs, double** outputs, int nFrames) noexcept;
    // Calls ProcessMidiMsg unless the configuration takes no MIDI input.
    bool HostMidi(const IMidiMsg& msg) noexcept;

    // ----- Wrapper side: host and UI threads -----

    // Sets rate and block size (a rate <= 0 keeps the current one), then OnReset.
    bool HostReset(double sampleRate, int blockSize) noexcept;
    // SerializeState into `chunk`; false (and `chunk` as it was) on failure or exception.
    bool HostGetState(IByteChunk& chunk) noexcept;
    // UnserializeState only: the wrapper may read data of its own at the returned position and must then
    // call HostRestoreDone. -1 on failure or exception.
    int HostSetState(const IByteChunk& chunk, int startPos) noexcept;
    bool HostRestoreDone() noexcept;
    // HostSetState from 0 and, when it succeeds, HostRestoreDone.
    bool HostLoadState(const IByteChunk& chunk) noexcept;
    // A host parameter change: stores the value and calls OnParamChange. False for an unknown index.
    bool HostSetParameter(int paramIdx, double value) noexcept;
    double GetParam(int paramIdx) const;
    // One idle tick (host-driven mode; in the thread mode the timer thread calls it). UI thread.
    void TickIdle() noexcept { mIdleTimer.Tick(); }
    EIdleTimerMode GetIdleTimerMode() const { return mIdleTimer.Mode(); }
    // Moves the idle tick between the base's timer thread and the wrapper's UI loop (a host's run loop
    // carries it while the editor is open). When it returns, no tick of the old mode is running or
    // will start. UI thread.
    void SetIdleTimerMode(EIdleTimerMode mode) { mIdleTimer.SetMode(mode); }

    // ----- State-change notice -----

    // The host keeps a copy of the state and learns of changes the plug-in makes by itself (editor, dialogs,
    // MIDI controllers) only through this function, called on the UI thread when what SerializeState writes
    // differs from the state the host last knew: the one at construction, after HostSetState/HostLoadState,
    // or the one it last read with HostGetState. Once told, the host is not told again until it has read
    // or restored the state, because its copy is already known to be out of date. UI thread.
    using StateChangedFunction = std::function<void()>;
    void SetStateChangedFunction(StateChangedFunction f);
    // Any thread, lock-free (the audio thread's MIDI intake too): something the state holds may have
    // changed. The comparison runs on the UI thread at the next CheckStateChanged or host-driven idle tick.
    void NoteStateMayHaveChanged() noexcept { mStateMayHaveChanged.store(true, std::memory_order_release); }
    // UI thread: tells the host when a noted change altered the state. Cheap when nothing was noted.
    void CheckStateChanged() noexcept;

    // ----- Editor window (UI thread) -----

    // Creates the graphics through the make-graphics function, runs the layout function on it, records
    // it as the open editor and calls OnUIOpen. Null when there is no make-graphics function, it returns
    // null, or an editor is already open. The caller owns the graphics and destroys it after CloseEditor.
    IGraphics* OpenEditor() noexcept;
    // OnUIClose, then forgets the graphics. Nothing when no editor is open.
    void CloseEditor() noexcept;
    IGraphics* GetUI() const { return mGraphics; }
    // The editor size the next window opens with (the configured size until changed); clamped to limits.
    int GetEditorWidth() const { return mEditorWidth; }
    int GetEditorHeight() const { return mEditorHeight; }
    void SetEditorSize(int width, int height);

    using MakeGraphicsFunction = std::function<IGraphics*()>;
    using LayoutFunction = std::function<void(IGraphics*)>;
    // Resizes graphics to width x height UI units at a draw scale, leaving the platform window alone.
    using ResizeGraphicsFunction = std::function<void(IGraphics*, int width, int height, float drawScale)>;
    using ScreenScaleFunction = std::function<float(IGraphics*)>;

    void SetMakeGraphicsFunction(MakeGraphicsFunction f) { mMakeGraphicsFunc = std::move(f); }
    void SetLayoutFunction(LayoutFunction f) { mLayoutFunc = std::move(f); }
    const MakeGraphicsFunction& GetMakeGraphicsFunction() const { return mMakeGraphicsFunc; }
    const LayoutFunction& GetLayoutFunction() const { return mLayoutFunc; }
    // Installed by the window glue that knows IGraphics.
    void SetGraphicsResizeHooks(ResizeGraphicsFunction resize, ScreenScaleFunction screenScale);

protected:
    // Appends one double per host parameter; true when all were appended (trivially with none).
    bool SerializeParams(IByteChunk& chunk) const;
    // Reads one double per host parameter from startPos; the position after them, or -1.
    int UnserializeParams(const IByteChunk& chunk, int startPos);

    // The idle timer never ticks before ArmIdleTimer: the plug-in calls it as the last step of its
    // constructor, and StopIdleTimer as the first step of its destructor (the base's destructor stops it
    // too, but by then the plug-in's part of the object is gone).
    // Arming also takes the state as the host's starting point: what construction set up is no change.
    void ArmIdleTimer()
    {
        RecordHostKnownState();
        mIdleTimer.Arm();
    }
    void StopIdleTimer() { mIdleTimer.Stop(); }

    // Resizes the open editor's graphics through the installed hook; nothing without graphics or hook.
    void ResizeGraphics(int width, int height, float drawScale);
    float GetScreenScale() const;

    MakeGraphicsFunction mMakeGraphicsFunc;
    LayoutFunction mLayoutFunc;

private:
    IPlugConfig mConfig;
    std::string mChannelIOStr, mPluginName, mProductName, mMfrName, mBundleID, mAppGroupID;
    std::vector<std::pair<int, int>> mIOConfigs;
    std::vector<double> mParams;
    std::atomic<double> mSampleRate;
    std::atomic<int> mBlockSize{512};
    std::atomic<int> mInputsConnected{0};
    std::atomic<int> mOutputsConnected{0};
    IGraphics* mGraphics = nullptr;
    int mEditorWidth = 0;
    int mEditorHeight = 0;
    ResizeGraphicsFunction mResizeGraphicsFunc;
    ScreenScaleFunction mScreenScaleFunc;
    StateChangedFunction mStateChangedFunc;
    std::atomic<bool> mStateMayHaveChanged{false};
    // What the host last knew (UI and host threads, under mStateMutex); told: whether it knows its copy is
    // stale. No comparison runs between HostSetState and HostRestoreDone.
    std::mutex mStateMutex;
    std::vector<unsigned char> mHostKnownState;
    bool mHostKnowsState = false;
    bool mHostTold = false;
    bool mRestoring = false;
    void RecordHostKnownState() noexcept;
    IdleTimer mIdleTimer;
};
