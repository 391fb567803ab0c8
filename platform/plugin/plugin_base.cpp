/*
 * Stands between a host and the plug-in's own hooks: the noexcept entry points call the hooks and
 * turn exceptions into return values. A loaded state passes through HostSetState and then
 * HostRestoreDone, and change reports are held back in between. To report changes, the code keeps
 * a copy of the bytes the host last knew and compares it with a fresh serialization on host-driven
 * ticks. The editor pointer is set by OpenEditor and cleared by CloseEditor, and the resize and
 * scale helpers depend on it.
 */
#include "platform/plugin/plugin_base.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace
{
// Building a std::string from a null pointer is undefined, so a null text becomes an empty one.
std::string Text(const char* s)
{
    return s ? std::string(s) : std::string();
}

// "1-2 1-1" -> {1,2},{1,1}; malformed tokens are skipped.
std::vector<std::pair<int, int>> ParseChannelIO(const std::string& text)
{
    std::vector<std::pair<int, int>> configs;
    std::istringstream in(text);
    std::string token;
    while (in >> token)
    {
        const auto dash = token.find('-');
        if (dash == std::string::npos || dash == 0 || dash + 1 >= token.size())
            continue;
        char* end = nullptr;
        const long nIn = std::strtol(token.c_str(), &end, 10);
        // The first number must end exactly at the dash, which rejects "1x-2".
        if (end != token.c_str() + dash)
            continue;
        const long nOut = std::strtol(token.c_str() + dash + 1, &end, 10);
        // The range is tested while the values are still long, before they are narrowed. Zero is
        // allowed, so "0-2" means no inputs and two outputs.
        if (*end != '\0' || nIn < 0 || nOut < 0 || nIn > 64 || nOut > 64)
            continue;
        configs.emplace_back(static_cast<int>(nIn), static_cast<int>(nOut));
    }
    return configs;
}
} // namespace

IPlugAPIBase::IPlugAPIBase(const InstanceInfo& info, const IPlugConfig& config)
    : mConfig(config), mChannelIOStr(Text(config.channelIOStr)), mPluginName(Text(config.pluginName)),
      mProductName(Text(config.productName)), mMfrName(Text(config.mfrName)), mBundleID(Text(config.bundleID)),
      mAppGroupID(Text(config.appGroupID)), mSampleRate(info.sampleRate),
      mIdleTimer(info.idleTimerMode,
                 [this] {
                     OnIdle();
                     // Only a host-driven tick runs on the UI thread, where the host may be told.
                     if (mIdleTimer.Mode() == EIdleTimerMode::kHostDriven)
                         CheckStateChanged();
                 })
{
    // The record's texts may not outlive the call: point it at our copies.
    mConfig.channelIOStr = mChannelIOStr.c_str();
    mConfig.pluginName = mPluginName.c_str();
    mConfig.productName = mProductName.c_str();
    mConfig.mfrName = mMfrName.c_str();
    mConfig.bundleID = mBundleID.c_str();
    mConfig.appGroupID = mAppGroupID.c_str();
    // Limits given in reverse, such as 800 and 400, are swapped, so that SetEditorSize gets an
    // ordered range.
    if (mConfig.plugMinWidth > mConfig.plugMaxWidth)
        std::swap(mConfig.plugMinWidth, mConfig.plugMaxWidth);
    if (mConfig.plugMinHeight > mConfig.plugMaxHeight)
        std::swap(mConfig.plugMinHeight, mConfig.plugMaxHeight);
    // A negative count would turn into a huge size in the next step.
    mConfig.nParams = std::max(0, mConfig.nParams);
    mParams.assign(static_cast<std::size_t>(mConfig.nParams), 0.0);
    mIOConfigs = ParseChannelIO(mChannelIOStr);
    // The first listed layout is the starting connection: "1-2 1-1" begins with one input and two
    // outputs.
    if (!mIOConfigs.empty())
    {
        mInputsConnected.store(mIOConfigs.front().first);
        mOutputsConnected.store(mIOConfigs.front().second);
    }
    mEditorWidth = mConfig.plugWidth;
    mEditorHeight = mConfig.plugHeight;
}

IPlugAPIBase::~IPlugAPIBase()
{
    // The callback uses this object, so ticks must end before its members go. Parts of a derived
    // class are already destroyed when this body runs, so an owner with such parts has to stop the
    // timer earlier.
    mIdleTimer.Stop();
}

void IPlugAPIBase::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
    HostProcessBypassed(inputs, outputs, nFrames);
}

void IPlugAPIBase::ProcessMidiMsg(const IMidiMsg&) {}
void IPlugAPIBase::OnReset() {}

// The default state is the parameter values alone. A replacement must write what its reading
// counterpart expects, in the same order.
bool IPlugAPIBase::SerializeState(IByteChunk& chunk) const
{
    return SerializeParams(chunk);
}

int IPlugAPIBase::UnserializeState(const IByteChunk& chunk, int startPos)
{
    return UnserializeParams(chunk, startPos);
}

void IPlugAPIBase::OnRestoreState() {}
void IPlugAPIBase::OnIdle() {}
void IPlugAPIBase::OnUIOpen() {}
void IPlugAPIBase::OnUIClose() {}

void IPlugAPIBase::OnParentWindowResize(int width, int height)
{
    if (!mGraphics)
        return;
    const float scale = GetScreenScale();
    // Window pixels are divided by the screen scale: 1200 by 800 at scale 2 asks for 600 by 400
    // with a draw scale of 1.
    ResizeGraphics(static_cast<int>(width / scale), static_cast<int>(height / scale), 1.0f);
}

void IPlugAPIBase::OnParamChange(int) {}

void IPlugAPIBase::OnCloseRequest(std::function<void()> close)
{
    if (close)
        close();
}

// Each direction is counted separately, so "1-2 2-1" gives 2 for both although LegalIO(2, 2) is
// false.
int IPlugAPIBase::MaxNChannels(ERoute direction) const
{
    int most = 0;
    for (const auto& [nIn, nOut] : mIOConfigs)
        most = std::max(most, direction == ERoute::kInput ? nIn : nOut);
    return most;
}

bool IPlugAPIBase::LegalIO(int nIn, int nOut) const
{
    return std::any_of(mIOConfigs.begin(), mIOConfigs.end(),
                       [&](const auto& io) { return io.first == nIn && io.second == nOut; });
}

std::string IPlugAPIBase::GetPluginVersionStr() const
{
    // Major version in the bits above 16, then one byte each for the other two: 0x00010203 reads
    // "1.2.3". Unsigned keeps the shift from carrying a sign.
    const unsigned v = static_cast<unsigned>(mConfig.vendorVersion);
    return std::to_string(v >> 16) + "." + std::to_string((v >> 8) & 0xFF) + "." + std::to_string(v & 0xFF);
}

int IPlugAPIBase::NChannelsConnected(ERoute direction) const
{
    return direction == ERoute::kInput ? mInputsConnected.load(std::memory_order_relaxed)
                                       : mOutputsConnected.load(std::memory_order_relaxed);
}

void IPlugAPIBase::SetChannelConnections(int nInputs, int nOutputs)
{
    // The two stores are independent, so no reader may rely on seeing both counts change together.
    mInputsConnected.store(std::max(0, nInputs), std::memory_order_relaxed);
    mOutputsConnected.store(std::max(0, nOutputs), std::memory_order_relaxed);
}

bool IPlugAPIBase::HostProcess(double** inputs, double** outputs, int nFrames) noexcept
{
    try
    {
        ProcessBlock(inputs, outputs, nFrames);
        return true;
    }
    catch (...)
    {
        // The hook may have thrown halfway through the block, so every connected output with a
        // buffer is silenced over its full length.
        const int nOut = NChannelsConnected(ERoute::kOutput);
        if (outputs && nFrames > 0)
            for (int c = 0; c < nOut; ++c)
                if (outputs[c])
                    std::memset(outputs[c], 0, sizeof(double) * static_cast<std::size_t>(nFrames));
        return false;
    }
}

void IPlugAPIBase::HostProcessBypassed(double** inputs, double** outputs, int nFrames) noexcept
{
    if (!outputs || nFrames < 1)
        return;
    // Without input buffers all outputs become silent. With one input and two outputs, the first
    // output gets the copy and the second gets zeros.
    const int nIn = inputs ? NChannelsConnected(ERoute::kInput) : 0;
    const int nOut = NChannelsConnected(ERoute::kOutput);
    for (int c = 0; c < nOut; ++c)
    {
        if (!outputs[c])
            continue;
        const double* src = c < nIn ? inputs[c] : nullptr;
        // The host processes in place here, so the samples are already where they belong.
        if (src == outputs[c])
            continue;
        if (src)
            std::memmove(outputs[c], src, sizeof(double) * static_cast<std::size_t>(nFrames));
        else
            std::memset(outputs[c], 0, sizeof(double) * static_cast<std::size_t>(nFrames));
    }
}

bool IPlugAPIBase::HostMidi(const IMidiMsg& msg) noexcept
{
    if (!mConfig.plugDoesMidiIn)
        return false;
    try
    {
        ProcessMidiMsg(msg);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool IPlugAPIBase::HostReset(double sampleRate, int blockSize) noexcept
{
    // A value of zero or less keeps the earlier setting. Both are stored before OnReset, which
    // therefore sees the new ones.
    if (sampleRate > 0.0)
        SetSampleRate(sampleRate);
    if (blockSize > 0)
        SetBlockSize(blockSize);
    try
    {
        OnReset();
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool IPlugAPIBase::HostGetState(IByteChunk& chunk) noexcept
{
    const int before = chunk.Size();
    bool ok = false;
    try
    {
        ok = SerializeState(chunk);
    }
    catch (...)
    {
        ok = false;
    }
    if (!ok)
    {
        // Cuts off whatever a failed serialization appended and keeps what the caller had in the
        // chunk before.
        chunk.Resize(before);
        return false;
    }
    try
    {
        // The host now holds this state: the next change is news to it.
        std::lock_guard<std::mutex> lock(mStateMutex);
        // Only the bytes after `before` are this state: with 8 bytes already present and two
        // parameters, the copy holds bytes 8 to 23.
        mHostKnownState.assign(chunk.GetData() + before, chunk.GetData() + chunk.Size());
        mHostKnowsState = true;
        mHostTold = false;
    }
    catch (...)
    {
    }
    // Failing to keep the copy does not matter to the host, whose chunk is complete.
    return true;
}

int IPlugAPIBase::HostSetState(const IByteChunk& chunk, int startPos) noexcept
{
    {
        std::lock_guard<std::mutex> lock(mStateMutex);
        // Stays set after a successful read until HostRestoreDone clears it, so each success must
        // be followed by that call or changes are no longer reported. A failed read clears it
        // below.
        mRestoring = true;
    }
    int pos = -1;
    try
    {
        pos = UnserializeState(chunk, startPos);
    }
    catch (...)
    {
        pos = -1;
    }
    if (pos < 0)
    {
        std::lock_guard<std::mutex> lock(mStateMutex);
        mRestoring = false;
    }
    return pos;
}

bool IPlugAPIBase::HostRestoreDone() noexcept
{
    bool ok = true;
    try
    {
        OnRestoreState();
    }
    catch (...)
    {
        ok = false;
    }
    {
        // Cleared even when the hook threw; otherwise change reports would stay blocked.
        std::lock_guard<std::mutex> lock(mStateMutex);
        mRestoring = false;
    }
    // The host gave this state itself: nothing to tell it.
    RecordHostKnownState();
    return ok;
}

void IPlugAPIBase::SetStateChangedFunction(StateChangedFunction f)
{
    mStateChangedFunc = std::move(f);
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(mStateMutex);
        known = mHostKnowsState;
    }
    // CheckStateChanged reports nothing without a known state to compare with, so one is recorded
    // unless the host already has one.
    if (!known)
        RecordHostKnownState();
}

void IPlugAPIBase::RecordHostKnownState() noexcept
{
    try
    {
        IByteChunk chunk;
        // Serialized before the mutex is taken. If it fails, the stored copy is emptied but still
        // counts as known, so a later state with any bytes differs from it.
        const bool ok = SerializeState(chunk);
        std::lock_guard<std::mutex> lock(mStateMutex);
        if (ok)
            mHostKnownState.assign(chunk.GetData(), chunk.GetData() + chunk.Size());
        else
            mHostKnownState.clear();
        mHostKnowsState = true;
        mHostTold = false;
        mStateMayHaveChanged.store(false, std::memory_order_release);
    }
    catch (...)
    {
    }
}

void IPlugAPIBase::CheckStateChanged() noexcept
{
    // The flag is taken before the state is read, so a change made during the comparison sets it
    // again for the next check.
    if (!mStateMayHaveChanged.exchange(false, std::memory_order_acq_rel))
        return;
    try
    {
        {
            std::lock_guard<std::mutex> lock(mStateMutex);
            if (mRestoring || mHostTold)
                return;
        }
        IByteChunk chunk;
        if (!SerializeState(chunk))
            return;
        {
            std::lock_guard<std::mutex> lock(mStateMutex);
            // Tested again because the mutex was free during serialization and a restore may have
            // begun meanwhile.
            if (mRestoring || mHostTold || !mHostKnowsState || !mStateChangedFunc)
                return;
            if (mHostKnownState.size() == static_cast<std::size_t>(chunk.Size()) &&
                std::equal(mHostKnownState.begin(), mHostKnownState.end(), chunk.GetData()))
                return;
            // One report is enough until the host fetches the state or a new baseline is recorded.
            mHostTold = true;
        }
        // Called without the mutex, so the function may fetch the state through HostGetState,
        // which locks it.
        if (mStateChangedFunc)
            mStateChangedFunc();
    }
    catch (...)
    {
    }
}

bool IPlugAPIBase::HostLoadState(const IByteChunk& chunk) noexcept
{
    if (HostSetState(chunk, 0) < 0)
        return false;
    // False here means the hook threw; the values read from the chunk are already in place.
    return HostRestoreDone();
}

bool IPlugAPIBase::HostSetParameter(int paramIdx, double value) noexcept
{
    if (paramIdx < 0 || paramIdx >= static_cast<int>(mParams.size()))
        return false;
    // Stored before the hook runs, so OnParamChange can read the new value. It stays stored if the
    // hook throws.
    mParams[static_cast<std::size_t>(paramIdx)] = value;
    try
    {
        OnParamChange(paramIdx);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

double IPlugAPIBase::GetParam(int paramIdx) const
{
    if (paramIdx < 0 || paramIdx >= static_cast<int>(mParams.size()))
        return 0.0;
    return mParams[static_cast<std::size_t>(paramIdx)];
}

IGraphics* IPlugAPIBase::OpenEditor() noexcept
{
    // A second open while an editor exists is refused and leaves the first one alone.
    if (mGraphics || !mMakeGraphicsFunc)
        return nullptr;
    try
    {
        IGraphics* graphics = mMakeGraphicsFunc();
        if (!graphics)
            return nullptr;
        // Set before the layout and open hooks, because ResizeGraphics does nothing and
        // GetScreenScale returns 1 without it.
        mGraphics = graphics;
        if (mLayoutFunc)
            mLayoutFunc(graphics);
        OnUIOpen();
        return graphics;
    }
    catch (...)
    {
        // The caller gets nothing to destroy, so the plug-in must not keep pointers into it.
        if (mGraphics)
        {
            try
            {
                // Also reached when the layout function threw before OnUIOpen, so OnUIClose must
                // cope with having had no matching open.
                OnUIClose();
            }
            catch (...)
            {
            }
        }
        mGraphics = nullptr;
        return nullptr;
    }
}

void IPlugAPIBase::CloseEditor() noexcept
{
    if (!mGraphics)
        return;
    try
    {
        // Runs while the pointer is still set, so the hook can use the editor one last time.
        OnUIClose();
    }
    catch (...)
    {
    }
    mGraphics = nullptr;
}

void IPlugAPIBase::SetEditorSize(int width, int height)
{
    // std::clamp needs a lower bound no greater than the upper one, which the inner max
    // guarantees. With limits 400 and 800, a width of 1000 becomes 800.
    mEditorWidth = std::clamp(width, mConfig.plugMinWidth, std::max(mConfig.plugMinWidth, mConfig.plugMaxWidth));
    mEditorHeight =
        std::clamp(height, mConfig.plugMinHeight, std::max(mConfig.plugMinHeight, mConfig.plugMaxHeight));
}

void IPlugAPIBase::SetGraphicsResizeHooks(ResizeGraphicsFunction resize, ScreenScaleFunction screenScale)
{
    mResizeGraphicsFunc = std::move(resize);
    mScreenScaleFunc = std::move(screenScale);
}

bool IPlugAPIBase::SerializeParams(IByteChunk& chunk) const
{
    // Values are written in index order with no count, so the reader depends on having the same
    // number of parameters. A failure can leave some values appended; HostGetState removes them.
    for (double value : mParams)
        if (chunk.Put(&value) == 0)
            return false;
    return true;
}

int IPlugAPIBase::UnserializeParams(const IByteChunk& chunk, int startPos)
{
    // Checked here because with no parameters the loop below would never test the position.
    if (startPos < 0 || startPos > chunk.Size())
        return -1;
    // Read into a temporary first, so a chunk that is too short changes no parameter. Three
    // parameters starting at 4 end at 28, and bytes beyond that are left to the caller.
    std::vector<double> values(mParams.size());
    int pos = startPos;
    for (double& value : values)
    {
        pos = chunk.Get(&value, pos);
        if (pos < 0)
            return -1;
    }
    // Copied into the storage the vector already has: the UI thread may be reading it for the saved-state
    // comparison, and a new buffer would pull it away under that reader.
    std::copy(values.begin(), values.end(), mParams.begin());
    return pos;
}

void IPlugAPIBase::ResizeGraphics(int width, int height, float drawScale)
{
    if (mGraphics && mResizeGraphicsFunc)
        mResizeGraphicsFunc(mGraphics, width, height, drawScale);
}

float IPlugAPIBase::GetScreenScale() const
{
    if (!mGraphics || !mScreenScaleFunc)
        return 1.0f;
    const float scale = mScreenScaleFunc(mGraphics);
    // OnParentWindowResize divides by this, so zero, negative and NaN scales are replaced by 1.
    return scale > 0.0f ? scale : 1.0f;
}
