/*
 * Presents one plug-in to a VST3 host as component, audio processor, edit controller, MIDI mapping
 * and context requirements, each a table of static functions that find the same object through its
 * slot. Arrangements, sample rate and buffers change only while inactive, and the channel counts
 * are published in atomics for the audio thread. In each block, parameter changes and events go to
 * the plug-in as MIDI before its audio is rendered. Bypass is the wrapper's own: it is kept as a
 * parameter and saved behind the plug-in's state.
 */
#include "platform/vst3/vst3_effect.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/vst3/vst3_stream.h"
#include "platform/vst3/vst3_view.h"

namespace tubrix::vst3
{
namespace
{
// Runs a host call, turning any exception into an error result: nothing may unwind into the host.
template <class F>
v3_result Guarded(F&& call) noexcept
{
    // The call's own result passes through unchanged; only a thrown exception, such as
    // std::bad_alloc from a growing string, becomes V3_INTERNAL_ERR.
    try
    {
        return call();
    }
    catch (...)
    {
        return V3_INTERNAL_ERR;
    }
}

// Keeps an event inside its block: with 64 frames, an offset of 64 or more becomes 63 and a
// negative one 0. A parameter flush has no frames, and there nFrames - 1 would be negative, so it
// gives 0 as well.
int ClampOffset(int32_t offset, int nFrames)
{
    if (nFrames <= 0 || offset < 0)
        return 0;
    return offset >= nFrames ? nFrames - 1 : offset;
}

// Scales 0..1 to a 7-bit MIDI value with rounding: 0.5 gives 63.5, which rounds to 64, and 2.0 is
// capped at 127. The negated comparison sends NaN to 0 together with zero and negative values, so
// lround never sees it.
uint8_t MidiByte(double unit)
{
    if (!(unit > 0.0))
        return 0;
    return static_cast<uint8_t>(std::min(127L, std::lround(unit * 127.0)));
}
} // namespace

// All five tables begin with the same three functions, so the host can query, ref or unref through
// whichever interface it holds and reach the same object and the same count. Entries are
// positional: they must keep the order of the interface's declaration, because the host calls by
// place in the table.
const v3_component_cpp Vst3Effect::kComponentTable = {
    {&Vst3Effect::QueryInterface, &Vst3Effect::Ref, &Vst3Effect::Unref},
    {&Vst3Effect::Initialize, &Vst3Effect::Terminate},
    {&Vst3Effect::GetControllerClassId, &Vst3Effect::SetIoMode, &Vst3Effect::GetBusCount, &Vst3Effect::GetBusInfo,
     &Vst3Effect::GetRoutingInfo, &Vst3Effect::ActivateBus, &Vst3Effect::SetActive, &Vst3Effect::SetState,
     &Vst3Effect::GetState},
};

const v3_audio_processor_cpp Vst3Effect::kProcessorTable = {
    {&Vst3Effect::QueryInterface, &Vst3Effect::Ref, &Vst3Effect::Unref},
    {&Vst3Effect::SetBusArrangements, &Vst3Effect::GetBusArrangement, &Vst3Effect::CanProcessSampleSize,
     &Vst3Effect::GetLatencySamples, &Vst3Effect::SetupProcessing, &Vst3Effect::SetProcessing, &Vst3Effect::Process,
     &Vst3Effect::GetTailSamples},
};

// Initialize and Terminate are the component's own functions, so a host that treats the controller
// as a second object still reaches the one counter in mInitializeCount.
const v3_edit_controller_cpp Vst3Effect::kControllerTable = {
    {&Vst3Effect::QueryInterface, &Vst3Effect::Ref, &Vst3Effect::Unref},
    {&Vst3Effect::Initialize, &Vst3Effect::Terminate},
    {&Vst3Effect::SetComponentState, &Vst3Effect::SetControllerState, &Vst3Effect::GetControllerState,
     &Vst3Effect::GetParameterCount, &Vst3Effect::GetParameterInfo, &Vst3Effect::GetParameterStringForValue,
     &Vst3Effect::GetParameterValueForString, &Vst3Effect::NormalisedParameterToPlain,
     &Vst3Effect::PlainParameterToNormalised, &Vst3Effect::GetParameterNormalised,
     &Vst3Effect::SetParameterNormalised, &Vst3Effect::SetComponentHandler, &Vst3Effect::CreateView},
};

const v3_midi_mapping_cpp Vst3Effect::kMidiMappingTable = {
    {&Vst3Effect::QueryInterface, &Vst3Effect::Ref, &Vst3Effect::Unref},
    {&Vst3Effect::GetMidiControllerAssignment},
};

const v3_process_context_requirements_cpp Vst3Effect::kContextTable = {
    {&Vst3Effect::QueryInterface, &Vst3Effect::Ref, &Vst3Effect::Unref},
    {&Vst3Effect::GetProcessContextRequirements},
};

// Gives null instead of throwing when there is no plug-in or construction fails. The plug-in is
// taken by value, so it is destroyed on failure too and the caller has nothing left to free.
Vst3Effect* Vst3Effect::Create(std::unique_ptr<IPlugAPIBase> plug) noexcept
{
    if (!plug)
        return nullptr;
    try
    {
        return new Vst3Effect(std::move(plug));
    }
    catch (...)
    {
        return nullptr;
    }
}

// The layout is built from *mPlug, so mPlug has to be declared before mBuses in the class: members
// are initialised in declaration order, whatever order this list has.
Vst3Effect::Vst3Effect(std::unique_ptr<IPlugAPIBase> plug)
    : mComponent{&kComponentTable, this}, mProcessor{&kProcessorTable, this}, mController{&kControllerTable, this},
      mMidiMapping{&kMidiMappingTable, this}, mContextRequirements{&kContextTable, this}, mPlug(std::move(plug)),
      mBuses(*mPlug)
{
    for (auto& value : mParamValues)
        value.store(0.0);
    PublishChannelCounts();
    mPlug->SetChannelConnections(mInputChannels.load(), mOutputChannels.load());
    mPlug->SetStateChangedFunction([this] { TellHostStateChanged(); });
}

Vst3Effect::~Vst3Effect()
{
    // The callback captures this, so it is removed before anything is torn down. A state change
    // reported while the plug-in is being destroyed would otherwise call into an object that is
    // already going away.
    mPlug->SetStateChangedFunction({});
    ReleaseHostObjects();
}

namespace
{
// The host's second component-handler interface as C++ sees it (the declarations give only the C table).
struct ComponentHandler2 : v3_funknown
{
    // The base class puts the three v3_funknown entries ahead of these, which matches how the host
    // lays out its table: the handler's own functions start at the fourth place.
    v3_component_handler2 handler2;
};
} // namespace

void Vst3Effect::TellHostStateChanged() noexcept
{
    // The plug-in has no host parameters of its own to automate, so the host's project learns of an edit
    // only through its dirty flag. Hosts without the second handler interface are not told.
    if (!mHandler)
        return;
    ComponentHandler2** handler2 = nullptr;
    // A successful query brings a reference of its own, which the unref below gives back; the
    // reference held through mHandler is not touched.
    if (v3_cpp_obj_query_interface(mHandler, v3_component_handler2_iid, &handler2) != V3_OK || !handler2)
        return;
    (*handler2)->handler2.set_dirty(handler2, 1); // a boolean, not the result code V3_TRUE (0)
    v3_cpp_obj_unref(handler2);
}

uint32_t Vst3Effect::AddRef() noexcept
{
    return ++mRefs;
}

uint32_t Vst3Effect::Release() noexcept
{
    uint32_t refs = mRefs.load();
    // A failed exchange reloads refs with the current count, so the loop tries again from a fresh
    // value. Only the caller that moves the count from 1 to 0 leaves with refs == 1, so the object
    // is deleted once even when two threads release together.
    while (refs > 0 && !mRefs.compare_exchange_weak(refs, refs - 1))
    {
    }
    if (refs == 1)
    {
        // No member may be touched from here on: this path returns a constant, and the other one
        // works from the local copy of the count.
        delete this;
        return 0;
    }
    return refs > 0 ? refs - 1 : 0;
}

// Each pointer is cleared once its reference is given back, so Terminate and the destructor can
// both run this and the second finds nothing to release.
void Vst3Effect::ReleaseHostObjects() noexcept
{
    if (mHandler)
    {
        v3_cpp_obj_unref(mHandler);
        mHandler = nullptr;
    }
    if (mHostContext)
    {
        v3_cpp_obj_unref(mHostContext);
        mHostContext = nullptr;
    }
}

// Has to follow each change to mBuses, because ProcessAudio reads these two atomics and not the
// layout. A bus that is switched off counts as 0 channels: without input the plug-in still runs,
// without output ProcessAudio returns before rendering.
void Vst3Effect::PublishChannelCounts() noexcept
{
    mInputChannels.store(mBuses.ConnectedChannels(V3_INPUT));
    mOutputChannels.store(mBuses.ConnectedChannels(V3_OUTPUT));
}

// ----- FUnknown and plug-in base -----

v3_result V3_API Vst3Effect::QueryInterface(void* self, const v3_tuid iid, void** obj)
{
    if (!obj)
        return V3_INVALID_ARG;
    *obj = nullptr;
    Vst3Effect* effect = Self(self);
    if (!effect || !iid)
        return V3_INVALID_ARG;
    // The base identities answer with the component slot, whichever interface was asked. Hosts may
    // compare v3_funknown pointers to tell whether two interfaces belong to one object, so that
    // pointer must be the same each time.
    Slot* slot = nullptr;
    if (SameId(iid, v3_funknown_iid) || SameId(iid, v3_plugin_base_iid) || SameId(iid, v3_component_iid))
        slot = &effect->mComponent;
    else if (SameId(iid, v3_audio_processor_iid))
        slot = &effect->mProcessor;
    else if (SameId(iid, v3_edit_controller_iid))
        slot = &effect->mController;
    else if (SameId(iid, v3_midi_mapping_iid))
        slot = &effect->mMidiMapping;
    else if (SameId(iid, v3_process_context_requirements_iid))
        slot = &effect->mContextRequirements;
    if (!slot)
        return V3_NO_INTERFACE;
    effect->AddRef();
    *obj = slot;
    return V3_OK;
}

uint32_t V3_API Vst3Effect::Ref(void* self)
{
    Vst3Effect* effect = Self(self);
    return effect ? effect->AddRef() : 0;
}

uint32_t V3_API Vst3Effect::Unref(void* self)
{
    Vst3Effect* effect = Self(self);
    return effect ? effect->Release() : 0;
}

v3_result V3_API Vst3Effect::Initialize(void* self, v3_funknown** context)
{
    Vst3Effect* effect = Self(self);
    if (!effect)
        return V3_INVALID_ARG;
    // A host may initialise the component and then the controller it found in the same object: the
    // second call is counted, not repeated.
    if (effect->mInitializeCount++ > 0)
        return V3_OK;
    // Only the first call's context is kept. It is held with a reference until the last matching
    // Terminate, or until the destructor if the host never gets that far.
    if (context)
    {
        v3_cpp_obj_ref(context);
        effect->mHostContext = context;
    }
    return V3_OK;
}

v3_result V3_API Vst3Effect::Terminate(void* self)
{
    Vst3Effect* effect = Self(self);
    if (!effect)
        return V3_INVALID_ARG;
    // After two Initialize calls the first Terminate takes the counter from 2 to 1 and keeps the
    // host's objects; the second releases them, the component handler included. A surplus call
    // finds 0 and changes nothing.
    if (effect->mInitializeCount > 0 && --effect->mInitializeCount == 0)
        effect->ReleaseHostObjects();
    return V3_OK;
}

// ----- Component -----

v3_result V3_API Vst3Effect::GetControllerClassId(void*, v3_tuid classId)
{
    // The controller lives in the component itself; there is no separate controller class.
    if (classId)
        std::memset(classId, 0, sizeof(v3_tuid));
    return V3_NOT_IMPLEMENTED;
}

v3_result V3_API Vst3Effect::SetIoMode(void*, int32_t)
{
    return V3_OK;
}

int32_t V3_API Vst3Effect::GetBusCount(void* self, int32_t mediaType, int32_t direction)
{
    Vst3Effect* effect = Self(self);
    if (!effect)
        return 0;
    // There is one audio bus each way whatever its width, even while it is switched off. The event
    // input exists only for a plug-in that takes MIDI, and there is no event output.
    if (mediaType == V3_AUDIO && (direction == V3_INPUT || direction == V3_OUTPUT))
        return 1;
    if (mediaType == V3_EVENT && direction == V3_INPUT && effect->mPlug->DoesMIDIIn())
        return 1;
    return 0;
}

v3_result V3_API Vst3Effect::GetBusInfo(void* self, int32_t mediaType, int32_t direction, int32_t index,
                                        v3_bus_info* info)
{
    Vst3Effect* effect = Self(self);
    // GetBusCount checks the media type and direction as well: a pair it does not know counts 0
    // buses, so even index 0 is refused.
    if (!effect || !info || index != 0 || index >= GetBusCount(self, mediaType, direction))
        return V3_INVALID_ARG;
    std::memset(info, 0, sizeof(*info));
    info->media_type = mediaType;
    info->direction = direction;
    info->bus_type = V3_MAIN;
    info->flags = V3_DEFAULT_ACTIVE;
    if (mediaType == V3_AUDIO)
    {
        // The layout's width, not the connected count: a bus that is switched off still reports
        // the channels it would have.
        info->channel_count = effect->mBuses.Channels(direction);
        CopyUtf16(info->bus_name, direction == V3_INPUT ? "Input" : "Output");
    }
    else
    {
        info->channel_count = 16;
        CopyUtf16(info->bus_name, "MIDI Input");
    }
    return V3_OK;
}

v3_result V3_API Vst3Effect::GetRoutingInfo(void*, v3_routing_info*, v3_routing_info*)
{
    return V3_NOT_IMPLEMENTED;
}

v3_result V3_API Vst3Effect::ActivateBus(void* self, int32_t mediaType, int32_t direction, int32_t index,
                                         v3_bool state)
{
    Vst3Effect* effect = Self(self);
    if (!effect || index != 0 || index >= GetBusCount(self, mediaType, direction))
        return V3_INVALID_ARG;
    // Only the published counts change here. The plug-in is told at the next activation, or by
    // ProcessAudio, which compares its connections in each block it renders.
    if (mediaType == V3_AUDIO)
    {
        effect->mBuses.SetActive(direction, state != 0);
        effect->PublishChannelCounts();
    }
    return V3_OK;
}

v3_result V3_API Vst3Effect::SetActive(void* self, v3_bool state)
{
    Vst3Effect* effect = Self(self);
    if (!effect)
        return V3_INVALID_ARG;
    effect->mActive = state != 0;
    // Clearing mProcessing makes the next SetProcessing call with a true state count as a start,
    // so the plug-in is reset then even if the host never sent a stop.
    if (!effect->mActive)
        effect->mProcessing = false;
    if (effect->mActive)
    {
        effect->PublishChannelCounts();
        effect->mPlug->SetChannelConnections(effect->mInputChannels.load(), effect->mOutputChannels.load());
        // The connections are set before the reset, so the plug-in prepares itself with its
        // channels known. While no positive block size has come from SetupProcessing, the
        // plug-in's own block size stands in.
        if (!effect->mPlug->HostReset(effect->mSampleRate, effect->mMaxBlockSize > 0 ? effect->mMaxBlockSize
                                                                                      : effect->mPlug->GetBlockSize()))
            return V3_INTERNAL_ERR;
    }
    return V3_OK;
}

v3_result V3_API Vst3Effect::GetState(void* self, v3_bstream** stream)
{
    return Guarded([&]() -> v3_result {
        Vst3Effect* effect = Self(self);
        if (!effect || !stream)
            return V3_INVALID_ARG;
        IByteChunk chunk;
        if (!effect->mPlug->HostGetState(chunk))
            return V3_FALSE;
        // The wrapper's own bypass flag follows the plug-in's data.
        const int32_t bypass = effect->mBypass.load() ? 1 : 0;
        // The flag has to stay directly behind the plug-in's data, because SetState looks for it
        // at the position where the plug-in stopped reading.
        if (chunk.Put(&bypass) == 0)
            return V3_NOMEM;
        return WriteWholeStream(stream, chunk) ? V3_OK : V3_FALSE;
    });
}

v3_result V3_API Vst3Effect::SetState(void* self, v3_bstream** stream)
{
    return Guarded([&]() -> v3_result {
        Vst3Effect* effect = Self(self);
        if (!effect || !stream)
            return V3_INVALID_ARG;
        IByteChunk chunk;
        if (!ReadWholeStream(stream, chunk))
            return V3_FALSE;
        // The result is the position behind the plug-in's own data, where GetState put the bypass
        // flag. A negative one means the plug-in refused the data, and then the bypass flag and
        // its parameter keep their values.
        const int pos = effect->mPlug->HostSetState(chunk, 0);
        if (pos < 0)
            return V3_FALSE;
        // A state without the flag (written by something else) plays unbypassed.
        int32_t bypass = 0;
        if (chunk.Get(&bypass, pos) < 0)
            bypass = 0;
        effect->mBypass.store(bypass != 0);
        // Slot 0 holds bypass as a normalised value. It is stored together with the flag so that
        // the controller side shows what the processor does after a load.
        effect->mParamValues[0].store(bypass != 0 ? 1.0 : 0.0);
        // Comes last, when the plug-in's data and the bypass flag are both in place.
        effect->mPlug->HostRestoreDone();
        return V3_OK;
    });
}

// ----- Audio processor -----

v3_result V3_API Vst3Effect::SetBusArrangements(void* self, v3_speaker_arrangement* inputs, int32_t nInputs,
                                                v3_speaker_arrangement* outputs, int32_t nOutputs)
{
    Vst3Effect* effect = Self(self);
    if (!effect)
        return V3_INVALID_ARG;
    // The audio thread reads the layout while active: it changes only in between.
    if (effect->mActive)
        return V3_FALSE;
    // A refusal may still move the layout (to the nearest one the plug-in has), which the host then reads
    // back and plays: the plug-in follows it either way.
    const bool accepted = effect->mBuses.Accept(*effect->mPlug, inputs, nInputs, outputs, nOutputs);
    effect->PublishChannelCounts();
    effect->mPlug->SetChannelConnections(effect->mInputChannels.load(), effect->mOutputChannels.load());
    return accepted ? V3_OK : V3_FALSE;
}

v3_result V3_API Vst3Effect::GetBusArrangement(void* self, int32_t direction, int32_t index,
                                               v3_speaker_arrangement* arrangement)
{
    Vst3Effect* effect = Self(self);
    if (!effect || !arrangement || index != 0 || (direction != V3_INPUT && direction != V3_OUTPUT))
        return V3_INVALID_ARG;
    *arrangement = effect->mBuses.Arrangement(direction);
    return V3_OK;
}

v3_result V3_API Vst3Effect::CanProcessSampleSize(void*, int32_t size)
{
    // Both sizes are taken: 64-bit buffers go straight to the plug-in, 32-bit ones through the
    // conversion buffers.
    return size == V3_SAMPLE_32 || size == V3_SAMPLE_64 ? V3_OK : V3_FALSE;
}

uint32_t V3_API Vst3Effect::GetLatencySamples(void* self)
{
    Vst3Effect* effect = Self(self);
    // A negative latency is reported as 0, since the cast alone would turn -1 into 4294967295
    // samples.
    return effect ? static_cast<uint32_t>(std::max(0, effect->mPlug->GetLatency())) : 0;
}

v3_result V3_API Vst3Effect::SetupProcessing(void* self, v3_process_setup* setup)
{
    Vst3Effect* effect = Self(self);
    if (!effect || !setup)
        return V3_INVALID_ARG;
    // The negated comparison refuses NaN as well as zero and negative rates, and isfinite refuses
    // infinity. Nothing is stored before these checks, so a refused setup leaves the earlier one
    // in force.
    if (!(setup->sample_rate > 0.0) || !std::isfinite(setup->sample_rate) || setup->max_block_size <= 0 ||
        (setup->symbolic_sample_size != V3_SAMPLE_32 && setup->symbolic_sample_size != V3_SAMPLE_64))
        return V3_INVALID_ARG;
    // The conversion buffers belong to the audio thread while active.
    if (effect->mActive)
        return V3_FALSE;
    // Allocation comes first because it can fail: the buffers then stay as they were, and so do
    // the sample rate and block size that go with them.
    if (!effect->mBuffers.Allocate(setup->max_block_size))
        return V3_NOMEM;
    effect->mSampleRate = setup->sample_rate;
    effect->mMaxBlockSize = setup->max_block_size;
    return effect->mPlug->HostReset(setup->sample_rate, setup->max_block_size) ? V3_OK : V3_INTERNAL_ERR;
}

v3_result V3_API Vst3Effect::SetProcessing(void* self, v3_bool state)
{
    Vst3Effect* effect = Self(self);
    if (!effect)
        return V3_INVALID_ARG;
    // A start after a stop begins afresh, as an activation does (hosts use either to render anew). The
    // reset only marks the plug-in (lock-free), since some hosts call this on the audio thread.
    const bool start = state != 0 && !effect->mProcessing;
    // The old value is needed for start, so it is overwritten only afterwards. A second start
    // without a stop in between gives start == false and does not reset a plug-in that is playing.
    effect->mProcessing = state != 0;
    if (start && !effect->mPlug->HostReset(0.0, 0))
        return V3_INTERNAL_ERR;
    return V3_OK;
}

uint32_t V3_API Vst3Effect::GetTailSamples(void*)
{
    return 0;
}

v3_result V3_API Vst3Effect::Process(void* self, v3_process_data* data)
{
    Vst3Effect* effect = Self(self);
    if (!effect || !data)
        return V3_INVALID_ARG;
    const int nFrames = data->nframes;
    // Both go to the plug-in before the audio, so they can take effect in this same block. All
    // parameter changes are handed over before the first event, so across the two kinds the
    // HostMidi calls do not follow the order of their offsets.
    effect->TakeParameterChanges(data->input_params, nFrames);
    effect->TakeEvents(data->input_events, nFrames);
    // No frames or no buffers: the host only flushes parameters.
    if (nFrames > 0)
        effect->ProcessAudio(*data);
    return V3_OK;
}

void Vst3Effect::TakeParameterChanges(v3_param_changes** changes, int nFrames) noexcept
{
    if (!changes || !*changes)
        return;
    // A host sends at most one queue a parameter and one point a frame; a count past those (or a negative
    // one) is the host's fault and must not hold the block.
    const int32_t count = std::clamp<int32_t>(v3_cpp_obj(changes)->get_param_count(changes), 0, kWrapperParamCount);
    for (int32_t q = 0; q < count; ++q)
    {
        v3_param_value_queue** queue = v3_cpp_obj(changes)->get_param_data(changes, q);
        if (!queue || !*queue)
            continue;
        const v3_param_id id = v3_cpp_obj(queue)->get_param_id(queue);
        const int index = ParamIndexOf(id);
        if (index < 0)
            continue;
        const int32_t reported = v3_cpp_obj(queue)->get_point_count(queue);
        // A flush comes with zero frames but can still carry a value, so at least one point is
        // allowed.
        const int32_t limit = std::max(nFrames, 1);
        // With 64 frames and 1000 reported points this gives 64, and the loop reads points 0 to 62
        // and then point 999. With 10 reported points it reads 0 to 9, and a negative count reads
        // none.
        const int32_t points = std::clamp(reported, 0, limit);
        for (int32_t p = 0; p < points; ++p)
        {
            // Past the limit only the queue's last point is read: it is where the parameter ends up.
            const int32_t point = (p == points - 1) ? std::max(reported, 0) - 1 : p;
            int32_t offset = 0;
            double value = 0.0;
            // NaN has to be dropped before the clamp, which would let it through because
            // comparisons with NaN are false.
            if (v3_cpp_obj(queue)->get_point(queue, point, &offset, &value) != V3_OK || std::isnan(value))
                continue;
            value = std::clamp(value, 0.0, 1.0);
            // Relaxed order is enough: each value stands alone and no other data is published
            // through it.
            mParamValues[index].store(value, std::memory_order_relaxed);
            if (id == kBypassParamId)
            {
                // ProcessAudio reads the flag once a block, after all points are taken, so the
                // queue's last bypass point holds for the whole block whatever its offset.
                mBypass.store(BypassFromNormalised(value), std::memory_order_relaxed);
            }
            else
            {
                // The other known ids stand for MIDI controllers. The change goes out on channel
                // 0, because GetMidiControllerAssignment folds all 16 channels into one parameter
                // and the original channel is no longer known.
                const int cc = MidiControllerOf(id);
                mPlug->HostMidi(IMidiMsg::ControlChange(cc, MidiValueFromNormalised(value), 0,
                                                        ClampOffset(offset, nFrames)));
            }
        }
    }
}

void Vst3Effect::TakeEvents(v3_event_list** events, int nFrames) noexcept
{
    if (!events || !*events || !mPlug->DoesMIDIIn())
        return;
    // The interface's count is signed: a negative one means no events, and a huge one must not hold the
    // audio thread, so a block reads a bounded number whatever the host reports.
    const int32_t reported = static_cast<int32_t>(v3_cpp_obj(events)->get_event_count(events));
    const int32_t count = std::clamp<int32_t>(reported, 0, kMaxEventsPerBlock);
    for (int32_t i = 0; i < count; ++i)
    {
        v3_event event;
        // Clearing the event first means that fields a host leaves unset read as 0 and not as
        // whatever was on the stack.
        std::memset(&event, 0, sizeof(event));
        if (v3_cpp_obj(events)->get_event(events, i, &event) != V3_OK || event.bus_index != 0)
            continue;
        const int offset = ClampOffset(event.sample_offset, nFrames);
        switch (event.type)
        {
        // A status byte has the message kind in its upper four bits and the channel in the lower
        // four: a note-on on channel 3 is 0x93. The masks keep an out-of-range channel or pitch
        // from spilling into other bits.
        case V3_EVENT_NOTE_ON:
            mPlug->HostMidi(IMidiMsg(offset, static_cast<uint8_t>(0x90 | (event.note_on.channel & 0x0F)),
                                     static_cast<uint8_t>(event.note_on.pitch & 0x7F),
                                     MidiByte(event.note_on.velocity)));
            break;
        // The release velocity is passed on too, so this is a true note-off message and not a
        // note-on with velocity 0.
        case V3_EVENT_NOTE_OFF:
            mPlug->HostMidi(IMidiMsg(offset, static_cast<uint8_t>(0x80 | (event.note_off.channel & 0x0F)),
                                     static_cast<uint8_t>(event.note_off.pitch & 0x7F),
                                     MidiByte(event.note_off.velocity)));
            break;
        case V3_EVENT_POLY_PRESSURE:
            mPlug->HostMidi(IMidiMsg(offset, static_cast<uint8_t>(0xA0 | (event.poly_pressure.channel & 0x0F)),
                                     static_cast<uint8_t>(event.poly_pressure.pitch & 0x7F),
                                     MidiByte(event.poly_pressure.pressure)));
            break;
        default:
            break; // controllers arrive as parameters; other events mean nothing to an effect
        }
    }
}

namespace
{
// The channels whose whole block is zeros, as the bus's silence bits, so that hosts may skip work after
// us. A block of no frames says nothing either way.
template <class Sample>
uint64_t SilentChannels(Sample* const* out, int nOut, int nFrames) noexcept
{
    uint64_t bits = 0;
    if (nFrames < 1)
        return bits;
    // The limit of 64 belongs to the mask: a shift by 64 or more is undefined for a 64-bit value.
    for (int c = 0; c < nOut && c < 64; ++c)
    {
        const Sample* x = out[c];
        int i = 0;
        // The scan stops at the first sample that is not zero, so a sounding channel usually costs
        // very little. Negative zero compares equal to zero and counts as silence. A silent left
        // and a sounding right channel give the value 1.
        while (i < nFrames && x[i] == Sample(0))
            ++i;
        if (i == nFrames)
            bits |= uint64_t{1} << c;
    }
    return bits;
}
} // namespace

// Checks the output pointers first, then the input, then runs either the bypass or the plug-in in
// the host's sample size. An unusable output ends the call, while an unusable input only means
// that the plug-in runs with no input channels.
void Vst3Effect::ProcessAudio(v3_process_data& data) noexcept
{
    const int nFrames = data.nframes;
    if (data.num_output_buses < 1 || !data.outputs)
        return;
    v3_audio_bus_buffers& outBus = data.outputs[0];
    const bool is64 = data.symbolic_sample_size == V3_SAMPLE_64;
    void** outs = is64 ? reinterpret_cast<void**>(outBus.channel_buffers_64)
                       : reinterpret_cast<void**>(outBus.channel_buffers_32);
    // The smallest of three limits: what the host hands out in this block, what the layout
    // publishes, and the size of the pointer arrays below. A host that gives one channel to a
    // stereo layout therefore gets a mono render.
    int nOut = std::min({outBus.num_channels, mOutputChannels.load(std::memory_order_relaxed),
                         ConversionBuffers::kChannels});
    if (!outs || nOut <= 0)
        return;
    for (int c = 0; c < nOut; ++c)
        if (!outs[c])
            return; // a channel without memory: nothing can be written safely
    // The bits are rebuilt from nothing in each block; only channels that were zeroed here or
    // found silent after rendering are marked.
    outBus.channel_silence_bitset = 0;
    // Channels a host hands out beyond the layout carry nothing of ours: silence, never stale samples.
    for (int c = nOut; c < outBus.num_channels && c < 64; ++c)
    {
        if (!outs[c])
            continue;
        if (is64)
            std::fill(static_cast<double*>(outs[c]), static_cast<double*>(outs[c]) + nFrames, 0.0);
        else
            std::fill(static_cast<float*>(outs[c]), static_cast<float*>(outs[c]) + nFrames, 0.0f);
        outBus.channel_silence_bitset |= uint64_t{1} << c;
    }

    int nIn = 0;
    void** ins = nullptr;
    if (data.num_input_buses >= 1 && data.inputs)
    {
        v3_audio_bus_buffers& inBus = data.inputs[0];
        ins = is64 ? reinterpret_cast<void**>(inBus.channel_buffers_64)
                   : reinterpret_cast<void**>(inBus.channel_buffers_32);
        nIn = ins ? std::min({inBus.num_channels, mInputChannels.load(std::memory_order_relaxed),
                              ConversionBuffers::kChannels})
                  : 0;
        // One missing channel drops the whole input. Setting nIn to 0 also ends the loop, since c
        // < nIn no longer holds.
        for (int c = 0; c < nIn; ++c)
            if (!ins[c])
                nIn = 0; // treated as no input: silence goes in
    }
    nIn = std::max(0, nIn);

    // Compared first, so a steady run of blocks makes no call. A difference appears when a bus is
    // switched while active, or when the host's buffers are narrower than the layout.
    if (mPlug->NChannelsConnected(ERoute::kInput) != nIn || mPlug->NChannelsConnected(ERoute::kOutput) != nOut)
        mPlug->SetChannelConnections(nIn, nOut);

    // Read once, so a block is either bypassed or processed as a whole.
    const bool bypassed = mBypass.load(std::memory_order_relaxed);
    if (is64)
    {
        double* in[ConversionBuffers::kChannels] = {};
        double* out[ConversionBuffers::kChannels] = {};
        for (int c = 0; c < nIn; ++c)
            in[c] = static_cast<double*>(ins[c]);
        for (int c = 0; c < nOut; ++c)
            out[c] = static_cast<double*>(outs[c]);
        // The plug-in works directly in the host's 64-bit buffers and gets the block in one piece,
        // so this path needs no conversion buffers.
        if (bypassed)
            PassThrough64(in, nIn, out, nOut, nFrames);
        else
            mPlug->HostProcess(in, out, nFrames);
        // Combined with the bits already set for the extra channels: with one rendered channel
        // that is silent and one extra channel, 1 joins 2 and the host sees 3.
        outBus.channel_silence_bitset |= SilentChannels(out, nOut, nFrames);
        return;
    }
    float* in[ConversionBuffers::kChannels] = {};
    float* out[ConversionBuffers::kChannels] = {};
    for (int c = 0; c < nIn; ++c)
        in[c] = static_cast<float*>(ins[c]);
    for (int c = 0; c < nOut; ++c)
        out[c] = static_cast<float*>(outs[c]);
    if (bypassed)
        PassThrough32(in, nIn, out, nOut, nFrames);
    else
        Process32(in, nIn, out, nOut, nFrames);
    outBus.channel_silence_bitset |= SilentChannels(out, nOut, nFrames);
}

// While bypassed the input is heard unchanged; a mono input feeds every output, as it does when playing.
void Vst3Effect::PassThrough64(double** in, int nIn, double** out, int nOut, int nFrames) noexcept
{
    for (int c = 0; c < nOut; ++c)
    {
        // With one input and two outputs, output 1 falls back to in[0]; with no input the source
        // is null and zeros are written. When the host processes in place, source and output are
        // the same pointer and there is nothing to copy, and memmove allows for buffers that
        // overlap in part.
        const double* source = c < nIn ? in[c] : (nIn == 1 ? in[0] : nullptr);
        if (!source)
            std::fill(out[c], out[c] + nFrames, 0.0);
        else if (source != out[c])
            std::memmove(out[c], source, sizeof(double) * static_cast<std::size_t>(nFrames));
    }
}

// Copies the host's floats without converting them, so bypassed audio keeps its exact bits and
// also passes when the conversion buffers were never allocated.
void Vst3Effect::PassThrough32(float** in, int nIn, float** out, int nOut, int nFrames) noexcept
{
    for (int c = 0; c < nOut; ++c)
    {
        const float* source = c < nIn ? in[c] : (nIn == 1 ? in[0] : nullptr);
        if (!source)
            std::fill(out[c], out[c] + nFrames, 0.0f);
        else if (source != out[c])
            std::memmove(out[c], source, sizeof(float) * static_cast<std::size_t>(nFrames));
    }
}

void Vst3Effect::Process32(float** in, int nIn, float** out, int nOut, int nFrames) noexcept
{
    const int piece = mBuffers.Frames();
    if (piece <= 0)
    {
        // Processing was never set up: nothing to work in, so silence rather than garbage.
        for (int c = 0; c < nOut; ++c)
            std::fill(out[c], out[c] + nFrames, 0.0f);
        return;
    }
    double* inD[ConversionBuffers::kChannels] = {};
    double* outD[ConversionBuffers::kChannels] = {};
    for (int c = 0; c < nIn; ++c)
        inD[c] = mBuffers.Input(c);
    for (int c = 0; c < nOut; ++c)
        outD[c] = mBuffers.Output(c);
    // A block longer than the buffers is cut up: with 512 frames of buffer, 1200 frames run as
    // 512, 512 and 176. A block that fits takes one pass.
    for (int start = 0; start < nFrames; start += piece)
    {
        const int n = std::min(piece, nFrames - start);
        // All input of a piece is converted before any of its output is written back, so the host
        // may use the same memory for input and output.
        for (int c = 0; c < nIn; ++c)
            for (int i = 0; i < n; ++i)
                inD[c][i] = static_cast<double>(in[c][start + i]);
        mPlug->HostProcess(inD, outD, n);
        for (int c = 0; c < nOut; ++c)
            for (int i = 0; i < n; ++i)
                out[c][start + i] = static_cast<float>(outD[c][i]);
    }
}

// ----- Edit controller -----

v3_result V3_API Vst3Effect::SetComponentState(void* self, v3_bstream**)
{
    // Component and controller are one object: the component's SetState has already applied the state.
    return Self(self) ? V3_OK : V3_INVALID_ARG;
}

v3_result V3_API Vst3Effect::SetControllerState(void* self, v3_bstream**)
{
    return Self(self) ? V3_OK : V3_INVALID_ARG; // the controller keeps nothing of its own
}

v3_result V3_API Vst3Effect::GetControllerState(void* self, v3_bstream**)
{
    return Self(self) ? V3_OK : V3_INVALID_ARG;
}

int32_t V3_API Vst3Effect::GetParameterCount(void* self)
{
    return Self(self) ? kWrapperParamCount : 0;
}

v3_result V3_API Vst3Effect::GetParameterInfo(void* self, int32_t index, v3_param_info* info)
{
    return Guarded([&]() -> v3_result {
        if (!Self(self) || !info)
            return V3_INVALID_ARG;
        return FillParamInfo(index, *info) ? V3_OK : V3_INVALID_ARG;
    });
}

v3_result V3_API Vst3Effect::GetParameterStringForValue(void* self, v3_param_id id, double normalised,
                                                        v3_str_128 output)
{
    return Guarded([&]() -> v3_result {
        if (!Self(self) || !output || ParamIndexOf(id) < 0)
            return V3_INVALID_ARG;
        // The capacity is passed by hand because output, as a function parameter, is only a
        // pointer; the overload that works out the array size cannot be used.
        CopyUtf16(output, 128, ParamValueText(id, normalised));
        return V3_OK;
    });
}

v3_result V3_API Vst3Effect::GetParameterValueForString(void* self, v3_param_id id, int16_t* input, double* output)
{
    return Guarded([&]() -> v3_result {
        if (!Self(self) || !input || !output || ParamIndexOf(id) < 0)
            return V3_INVALID_ARG;
        // At most 128 units are read, the same length that is used for writing, so a text without
        // a terminator does not make the read run on.
        return ParamValueFromText(id, Utf16ToUtf8(input, 128), *output) ? V3_OK : V3_FALSE;
    });
}

double V3_API Vst3Effect::NormalisedParameterToPlain(void*, v3_param_id id, double normalised)
{
    // The conversion depends only on the id and the value, so self is not looked at.
    return ParamToPlain(id, normalised);
}

double V3_API Vst3Effect::PlainParameterToNormalised(void*, v3_param_id id, double plain)
{
    return ParamToNormalised(id, plain);
}

double V3_API Vst3Effect::GetParameterNormalised(void* self, v3_param_id id)
{
    Vst3Effect* effect = Self(self);
    const int index = ParamIndexOf(id);
    // An unknown parameter reads as 0.0, since this call has no way to report an error.
    return effect && index >= 0 ? effect->mParamValues[index].load() : 0.0;
}

// Setting bypass here changes what GetParameterNormalised returns but leaves mBypass alone; the
// sound changes once the same value arrives in Process. NaN is refused because the clamp would
// pass it on.
v3_result V3_API Vst3Effect::SetParameterNormalised(void* self, v3_param_id id, double normalised)
{
    Vst3Effect* effect = Self(self);
    const int index = ParamIndexOf(id);
    if (!effect || index < 0 || std::isnan(normalised))
        return V3_INVALID_ARG;
    // The controller's side only: the processor hears of a change through the host's parameter queue.
    effect->mParamValues[index].store(std::clamp(normalised, 0.0, 1.0));
    return V3_OK;
}

v3_result V3_API Vst3Effect::SetComponentHandler(void* self, v3_component_handler** handler)
{
    Vst3Effect* effect = Self(self);
    if (!effect)
        return V3_INVALID_ARG;
    // Setting the same handler again returns early and leaves its reference count as it is.
    if (handler == effect->mHandler)
        return V3_OK;
    // The new handler is referenced before the old one is let go, so a host object behind both
    // stays alive throughout. A null handler simply clears the old one.
    if (handler)
        v3_cpp_obj_ref(handler);
    if (effect->mHandler)
        v3_cpp_obj_unref(effect->mHandler);
    effect->mHandler = handler;
    return V3_OK;
}

v3_plugin_view** V3_API Vst3Effect::CreateView(void* self, const char* name)
{
    Vst3Effect* effect = Self(self);
    // "editor" is the one view name VST3 hosts ask for; any other name, or a plug-in without an
    // interface of its own, gets no view.
    if (!effect || !name || std::strcmp(name, "editor") != 0 || !effect->mPlug->HasUI())
        return nullptr;
    try
    {
        // The view is given the handler known at this moment; SetComponentHandler does not pass a
        // later one on to a view that already exists.
        return MakeEditorView(*effect->mPlug, V3_VIEW_PLATFORM_TYPE_NATIVE, effect->mHandler, effect->Unknown());
    }
    catch (...)
    {
        return nullptr;
    }
}

// ----- MIDI mapping and context requirements -----

v3_result V3_API Vst3Effect::GetMidiControllerAssignment(void* self, int32_t bus, int16_t channel, int16_t cc,
                                                         v3_param_id* id)
{
    // This is how MIDI controllers get in, since VST3 has no event for them on input. For
    // controller 7 the host learns the id kMidiCCParamIdBase + 7 and sends its movements as
    // changes of that parameter, which TakeParameterChanges turns back into control changes. An
    // assignment that does not exist is answered with V3_FALSE, not with an argument error.
    Vst3Effect* effect = Self(self);
    if (!effect || !id)
        return V3_INVALID_ARG;
    // Every channel's controller reaches the same parameter: the plug-in ignores the MIDI channel.
    if (!effect->mPlug->DoesMIDIIn() || bus != 0 || channel < 0 || channel > 15 || cc < 0 ||
        cc >= kMidiControllerCount)
        return V3_FALSE;
    *id = kMidiCCParamIdBase + static_cast<v3_param_id>(cc);
    return V3_OK;
}

uint32_t V3_API Vst3Effect::GetProcessContextRequirements(void*)
{
    return 0; // nothing of the host's transport is used
}

} // namespace tubrix::vst3
