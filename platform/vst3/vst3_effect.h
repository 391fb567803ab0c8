#pragma once

#include <atomic>
#include <exception>
#include <memory>

#include "platform/plugin/plugin_base.h"
#include "platform/vst3/vst3_api.h"
#include "platform/vst3/vst3_buses.h"
#include "platform/vst3/vst3_conversion_buffers.h"
#include "platform/vst3/vst3_parameters.h"

namespace tubrix::vst3
{

// One plug-in object as a single-component VST3 effect: component, audio processor, edit controller,
// MIDI mapping and context requirements in one reference-counted object that owns the plug-in and drives
// it from outside. The host calls everything on its UI thread except `process`, which runs on its audio
// thread; no call lets an exception out, and `process` takes no lock and allocates nothing.
class Vst3Effect
{
public:
    // Wraps `plug` (which must not be null). Null when memory runs out; `plug` is destroyed then.
    // The effect holds one reference, given to the caller.
    static Vst3Effect* Create(std::unique_ptr<IPlugAPIBase> plug) noexcept;

    // Builds a plug-in with `make` and wraps it; returns the audio-processor interface holding the one
    // reference, or null when `make` throws or returns null or memory runs out. Nothing escapes.
    template <class Make>
    static v3_funknown** CreateInstance(Make&& make) noexcept
    {
        try
        {
            std::unique_ptr<IPlugAPIBase> plug = make();
            Vst3Effect* effect = plug ? Create(std::move(plug)) : nullptr;
            return effect ? reinterpret_cast<v3_funknown**>(effect->Processor()) : nullptr;
        }
        catch (...)
        {
            return nullptr;
        }
    }

    // The interfaces as the host sees them. None of them adds a reference.
    v3_funknown** Unknown() { return reinterpret_cast<v3_funknown**>(&mComponent); }
    v3_component_cpp** Component() { return reinterpret_cast<v3_component_cpp**>(&mComponent); }
    v3_audio_processor_cpp** Processor() { return reinterpret_cast<v3_audio_processor_cpp**>(&mProcessor); }
    v3_edit_controller_cpp** Controller() { return reinterpret_cast<v3_edit_controller_cpp**>(&mController); }

    uint32_t AddRef() noexcept;
    uint32_t Release() noexcept;

    IPlugAPIBase& Plugin() { return *mPlug; }

    // The most events one block reads from the host's list, whatever count the list reports: one for every
    // note or controller number of every channel is more than any block carries.
    static constexpr int32_t kMaxEventsPerBlock = 16 * 128;

private:
    explicit Vst3Effect(std::unique_ptr<IPlugAPIBase> plug);
    ~Vst3Effect();

    using Slot = InterfaceSlot<Vst3Effect>;
    static Vst3Effect* Self(void* self) { return OwnerOf<Vst3Effect>(self); }

    // FUnknown and plug-in base, shared by every interface.
    static v3_result V3_API QueryInterface(void* self, const v3_tuid iid, void** obj);
    static uint32_t V3_API Ref(void* self);
    static uint32_t V3_API Unref(void* self);
    static v3_result V3_API Initialize(void* self, v3_funknown** context);
    static v3_result V3_API Terminate(void* self);

    // Component.
    static v3_result V3_API GetControllerClassId(void* self, v3_tuid classId);
    static v3_result V3_API SetIoMode(void* self, int32_t mode);
    static int32_t V3_API GetBusCount(void* self, int32_t mediaType, int32_t direction);
    static v3_result V3_API GetBusInfo(void* self, int32_t mediaType, int32_t direction, int32_t index,
                                       v3_bus_info* info);
    static v3_result V3_API GetRoutingInfo(void* self, v3_routing_info* input, v3_routing_info* output);
    static v3_result V3_API ActivateBus(void* self, int32_t mediaType, int32_t direction, int32_t index,
                                        v3_bool state);
    static v3_result V3_API SetActive(void* self, v3_bool state);
    static v3_result V3_API SetState(void* self, v3_bstream** stream);
    static v3_result V3_API GetState(void* self, v3_bstream** stream);

    // Audio processor.
    static v3_result V3_API SetBusArrangements(void* self, v3_speaker_arrangement* inputs, int32_t nInputs,
                                               v3_speaker_arrangement* outputs, int32_t nOutputs);
    static v3_result V3_API GetBusArrangement(void* self, int32_t direction, int32_t index,
                                              v3_speaker_arrangement* arrangement);
    static v3_result V3_API CanProcessSampleSize(void* self, int32_t size);
    static uint32_t V3_API GetLatencySamples(void* self);
    static v3_result V3_API SetupProcessing(void* self, v3_process_setup* setup);
    static v3_result V3_API SetProcessing(void* self, v3_bool state);
    static v3_result V3_API Process(void* self, v3_process_data* data);
    static uint32_t V3_API GetTailSamples(void* self);

    // Edit controller.
    static v3_result V3_API SetComponentState(void* self, v3_bstream** stream);
    static v3_result V3_API SetControllerState(void* self, v3_bstream** stream);
    static v3_result V3_API GetControllerState(void* self, v3_bstream** stream);
    static int32_t V3_API GetParameterCount(void* self);
    static v3_result V3_API GetParameterInfo(void* self, int32_t index, v3_param_info* info);
    static v3_result V3_API GetParameterStringForValue(void* self, v3_param_id id, double normalised,
                                                       v3_str_128 output);
    static v3_result V3_API GetParameterValueForString(void* self, v3_param_id id, int16_t* input, double* output);
    static double V3_API NormalisedParameterToPlain(void* self, v3_param_id id, double normalised);
    static double V3_API PlainParameterToNormalised(void* self, v3_param_id id, double plain);
    static double V3_API GetParameterNormalised(void* self, v3_param_id id);
    static v3_result V3_API SetParameterNormalised(void* self, v3_param_id id, double normalised);
    static v3_result V3_API SetComponentHandler(void* self, v3_component_handler** handler);
    static v3_plugin_view** V3_API CreateView(void* self, const char* name);

    // MIDI mapping and context requirements.
    static v3_result V3_API GetMidiControllerAssignment(void* self, int32_t bus, int16_t channel, int16_t cc,
                                                        v3_param_id* id);
    static uint32_t V3_API GetProcessContextRequirements(void* self);

    // Audio-thread work of `process`.
    void TakeParameterChanges(v3_param_changes** changes, int nFrames) noexcept;
    void TakeEvents(v3_event_list** events, int nFrames) noexcept;
    void ProcessAudio(v3_process_data& data) noexcept;
    void PassThrough32(float** in, int nIn, float** out, int nOut, int nFrames) noexcept;
    void PassThrough64(double** in, int nIn, double** out, int nOut, int nFrames) noexcept;
    void Process32(float** in, int nIn, float** out, int nOut, int nFrames) noexcept;

    void ReleaseHostObjects() noexcept;
    // UI thread: the plug-in's state changed by itself (IComponentHandler2::setDirty).
    void TellHostStateChanged() noexcept;
    void PublishChannelCounts() noexcept;

    static const v3_component_cpp kComponentTable;
    static const v3_audio_processor_cpp kProcessorTable;
    static const v3_edit_controller_cpp kControllerTable;
    static const v3_midi_mapping_cpp kMidiMappingTable;
    static const v3_process_context_requirements_cpp kContextTable;

    Slot mComponent;
    Slot mProcessor;
    Slot mController;
    Slot mMidiMapping;
    Slot mContextRequirements;
    std::atomic<uint32_t> mRefs{1};

    std::unique_ptr<IPlugAPIBase> mPlug;
    BusLayout mBuses;
    ConversionBuffers mBuffers;

    // UI thread.
    int mInitializeCount = 0;
    bool mActive = false;
    bool mProcessing = false;
    double mSampleRate = 0.0;
    int mMaxBlockSize = 0;
    v3_funknown** mHostContext = nullptr;
    v3_component_handler** mHandler = nullptr;

    // Shared with the audio thread.
    std::atomic<int> mInputChannels{0};
    std::atomic<int> mOutputChannels{0};
    std::atomic<bool> mBypass{false};               // the processor's bypass, from the host's queue or a state
    std::atomic<double> mParamValues[kWrapperParamCount]; // the controller's view of every parameter
};

} // namespace tubrix::vst3
