// The VST3 wrapper driven in-process around a probe plug-in, through the same interfaces a host uses.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "platform/vst3/vst3_effect.h"
#include "platform/vst3/vst3_parameters.h"
#include "tests/vst3_host/host_objects.h"
#include "tests/vst3_host/probe_plugin.h"

using namespace tubrix::vst3;
using vst3host::Block;
using vst3host::EventList;
using vst3host::Instance;
using vst3host::MemoryStream;
using vst3host::ParamChanges;

namespace
{
// The probe with its idle tick armed, as a product plug-in arms it at the end of its constructor.
class TickingProbe : public ProbePlugin
{
public:
    TickingProbe(const char* io, bool midiIn) : ProbePlugin(io, midiIn) { ArmIdleTimer(); }
    ~TickingProbe() override { StopIdleTimer(); }
};

struct Wrapped
{
    ProbePlugin* probe = nullptr;
    std::unique_ptr<Instance> inst;

    explicit Wrapped(const char* io = "1-2 1-1", bool midiIn = true)
    {
        auto plug = std::make_unique<TickingProbe>(io, midiIn);
        probe = plug.get();
        Vst3Effect* effect = Vst3Effect::Create(std::move(plug));
        inst = std::make_unique<Instance>(effect->Component());
    }
    v3_audio_processor_cpp** proc() { return inst->processor; }
    v3_component_cpp** comp() { return inst->component; }
    v3_edit_controller_cpp** ctrl() { return inst->controller; }

    // Follows a host's order: set up, activate, start processing. The set-up has to come first
    // because it is refused while the component is active.
    v3_result Setup(double rate, int maxBlock, int32_t size)
    {
        // The fields run the other way round from this function's parameters: sample size, then
        // block size, then rate.
        v3_process_setup setup{V3_REALTIME, size, maxBlock, rate};
        // A refused set-up is returned as it is, and the component stays inactive.
        const v3_result r = (*proc())->proc.setup_processing(proc(), &setup);
        if (r != V3_OK)
            return r;
        (*comp())->comp.set_active(comp(), 1);
        return (*proc())->proc.set_processing(proc(), 1);
    }
};

// Values run from -0.25 to 0.249 and repeat after 500 frames. Channel 0 at frame 2 gives 0.001 *
// 14 - 0.25 = -0.236, and channel 1 is shifted by three steps, so samples from a wrong frame or
// channel show up as wrong values.
void FillRamp(Block& b, int channels)
{
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < b.nFrames; ++i)
            b.SetIn(c, i, 0.001 * ((i * 7 + c * 3) % 500) - 0.25);
}
} // namespace

TEST(Vst3Wrapper, AnswersEachInterfaceAndCountsReferences)
{
    // The counter is shared by the whole process, so the tests compare against its value at the
    // start instead of zero.
    const int before = ProbePlugin::alive.load();
    {
        Wrapped w;
        ASSERT_TRUE(w.inst->Ok());
        ASSERT_NE(w.inst->midiMapping, nullptr);
        void* unknown = nullptr;
        ASSERT_EQ((*w.proc())->query_interface(w.proc(), v3_funknown_iid, &unknown), V3_OK);
        EXPECT_EQ(unknown, static_cast<void*>(w.comp())); // one identity whatever interface is asked
        (*w.comp())->unref(w.comp());

        // Starts non-null, to show that a refused query clears the pointer and doesn't leave it as
        // it was.
        void* none = reinterpret_cast<void*>(1);
        EXPECT_EQ((*w.comp())->query_interface(w.comp(), v3_plugin_factory_iid, &none), V3_NO_INTERFACE);
        EXPECT_EQ(none, nullptr);

        // Four references are held by the instance helper: one more and one less come back as counts.
        EXPECT_EQ((*w.ctrl())->ref(w.ctrl()), 5u);
        // The reference was added through the controller and is dropped through the component: all
        // interfaces of an instance share one count.
        EXPECT_EQ((*w.comp())->unref(w.comp()), 4u);
        EXPECT_EQ(ProbePlugin::alive.load(), before + 1);
    }
    EXPECT_EQ(ProbePlugin::alive.load(), before); // the last release destroyed the plug-in
}

TEST(Vst3Wrapper, ConstructionThatThrowsGivesNoInstance)
{
    const int before = ProbePlugin::alive.load();
    // An exception can't be allowed to cross the interface into a host, so it has to end as a null
    // instance. The factory that returns an empty pointer below takes the other way to the same
    // result.
    EXPECT_EQ(Vst3Effect::CreateInstance([]() -> std::unique_ptr<IPlugAPIBase> { throw std::runtime_error("no"); }),
              nullptr);
    EXPECT_EQ(Vst3Effect::CreateInstance([] { return std::unique_ptr<IPlugAPIBase>(); }), nullptr);
    EXPECT_EQ(ProbePlugin::alive.load(), before);

    v3_funknown** made = Vst3Effect::CreateInstance([] { return std::make_unique<ProbePlugin>(); });
    ASSERT_NE(made, nullptr);
    void* processor = nullptr;
    ASSERT_EQ((*made)->query_interface(made, v3_audio_processor_iid, &processor), V3_OK);
    EXPECT_EQ(processor, static_cast<void*>(made)); // the audio-processor interface is what comes back
    // The creation gave one reference and the query a second, so the releases count down to 1 and
    // then 0, and the second destroys the plug-in.
    EXPECT_EQ((*made)->unref(made), 1u);
    EXPECT_EQ((*made)->unref(made), 0u);
    EXPECT_EQ(ProbePlugin::alive.load(), before);
}

TEST(Vst3Wrapper, InitialisesOnceAndGivesBackTheHostContext)
{
    Wrapped w;
    vst3host::HostApplication host;
    ASSERT_EQ((*w.comp())->base.initialize(w.comp(), host.Get()), V3_OK);
    ASSERT_EQ((*w.ctrl())->base.initialize(w.ctrl(), host.Get()), V3_OK);
    // The host object starts at 1. The component and the controller are one object, so two
    // initialize calls take a single reference to the context and make it 2.
    EXPECT_EQ(host.refs, 2);
    (*w.ctrl())->base.terminate(w.ctrl());
    // Ending the controller alone must not drop the context, because the component is still
    // initialised.
    EXPECT_EQ(host.refs, 2);
    (*w.comp())->base.terminate(w.comp());
    // Only the terminate that matches the last initialize gives the context back. The host object
    // is destroyed before w, so a reference kept longer would dangle.
    EXPECT_EQ(host.refs, 1);
}

TEST(Vst3Wrapper, AcceptsMonoInWithStereoOrMonoOutAndReportsTheNearestAfterARefusal)
{
    // Hosts read the arrangement back after a refusal and adopt it: what they read must be the
    // supported layout nearest their proposal (the asked output with a mono input), whatever was held.
    const v3_speaker_arrangement M = kSpeakerMono, S = kSpeakerStereo;
    struct Case
    {
        v3_speaker_arrangement heldOut;
        std::vector<v3_speaker_arrangement> in, out;
        bool accepted;
        v3_speaker_arrangement reportedOut; // the input is mono in every case
    };
    const Case cases[] = {
        {M, {M}, {S}, true, S},
        {M, {M}, {M}, true, M},
        {M, {S}, {S}, false, S},
        {M, {S}, {M}, false, M},
        {S, {M}, {S}, true, S},
        {S, {M}, {M}, true, M},
        {S, {S}, {S}, false, S},
        {S, {S}, {M}, false, M},
        // Outputs the plug-in has no arrangement for: the nearest channel count.
        {M, {M}, {S | V3_SPEAKER_C}, false, S},
        {S, {M}, {V3_SPEAKER_L}, false, M},
        {M, {S | V3_SPEAKER_C}, {S | V3_SPEAKER_C}, false, S},
        // More buses than the plug-in has: the nearest layout of its one bus each way.
        {M, {M}, {S, S}, false, S},
        {S, {M, M}, {M}, false, M},
        // No bus on one side: nothing to go by, the layout stays.
        {M, {}, {S}, false, M},
        {S, {M}, {}, false, S},
    };
    for (const Case& c : cases)
    {
        Wrapped w;
        v3_speaker_arrangement heldIn = M, heldOut = c.heldOut;
        ASSERT_EQ((*w.proc())->proc.set_bus_arrangements(w.proc(), &heldIn, 1, &heldOut, 1), V3_OK);
        auto in = c.in, out = c.out;
        const v3_result r = (*w.proc())->proc.set_bus_arrangements(w.proc(), in.data(),
                                                                    static_cast<int32_t>(in.size()), out.data(),
                                                                    static_cast<int32_t>(out.size()));
        SCOPED_TRACE(testing::Message() << "held out " << c.heldOut << ", asked " << (in.empty() ? 0 : in[0])
                                        << " / " << (out.empty() ? 0 : out[0]));
        EXPECT_EQ(r, c.accepted ? V3_OK : V3_FALSE);
        v3_speaker_arrangement gotIn = 0, gotOut = 0;
        (*w.proc())->proc.get_bus_arrangement(w.proc(), V3_INPUT, 0, &gotIn);
        (*w.proc())->proc.get_bus_arrangement(w.proc(), V3_OUTPUT, 0, &gotOut);
        EXPECT_EQ(gotIn, M);
        EXPECT_EQ(gotOut, c.reportedOut);
        v3_bus_info info{};
        ASSERT_EQ((*w.comp())->comp.get_bus_info(w.comp(), V3_AUDIO, V3_OUTPUT, 0, &info), V3_OK);
        EXPECT_EQ(info.channel_count, ChannelsOf(c.reportedOut));
        // What is reported is what plays: the adopted layout is accepted as it stands.
        EXPECT_EQ((*w.proc())->proc.set_bus_arrangements(w.proc(), &gotIn, 1, &gotOut, 1), V3_OK);
    }
}

TEST(Vst3Wrapper, ShowsOneAudioBusEachWayAndAMidiInputOnlyWithMidi)
{
    Wrapped withMidi;
    EXPECT_EQ((*withMidi.comp())->comp.get_bus_count(withMidi.comp(), V3_AUDIO, V3_INPUT), 1);
    EXPECT_EQ((*withMidi.comp())->comp.get_bus_count(withMidi.comp(), V3_AUDIO, V3_OUTPUT), 1);
    EXPECT_EQ((*withMidi.comp())->comp.get_bus_count(withMidi.comp(), V3_EVENT, V3_INPUT), 1);
    EXPECT_EQ((*withMidi.comp())->comp.get_bus_count(withMidi.comp(), V3_EVENT, V3_OUTPUT), 0);
    v3_bus_info info{};
    // There is one bus each way, so index 1 is the first one out of range.
    EXPECT_EQ((*withMidi.comp())->comp.get_bus_info(withMidi.comp(), V3_AUDIO, V3_INPUT, 1, &info), V3_INVALID_ARG);
    ASSERT_EQ((*withMidi.comp())->comp.get_bus_info(withMidi.comp(), V3_AUDIO, V3_OUTPUT, 0, &info), V3_OK);
    EXPECT_EQ(info.channel_count, 2); // the first configuration, "1-2"

    Wrapped noMidi("1-2 1-1", false);
    EXPECT_EQ((*noMidi.comp())->comp.get_bus_count(noMidi.comp(), V3_EVENT, V3_INPUT), 0);
    v3_param_id id = 0;
    // Controller 7 on bus 0, channel 0 is a mapping that a plug-in with MIDI input accepts, so the
    // refusal here comes from the missing event bus.
    EXPECT_EQ((*noMidi.inst->midiMapping)->map.get_midi_controller_assignment(noMidi.inst->midiMapping, 0, 0, 7, &id),
              V3_FALSE);
}

TEST(Vst3Wrapper, RefusesLayoutAndSetupChangesWhileActive)
{
    Wrapped w;
    ASSERT_EQ(w.Setup(48000, 64, V3_SAMPLE_32), V3_OK);
    v3_speaker_arrangement mono = kSpeakerMono;
    EXPECT_EQ((*w.proc())->proc.set_bus_arrangements(w.proc(), &mono, 1, &mono, 1), V3_FALSE);
    // These values would be fine on an inactive component, so the refusal can only come from the
    // active state.
    v3_process_setup setup{V3_REALTIME, V3_SAMPLE_32, 8192, 96000};
    EXPECT_EQ((*w.proc())->proc.setup_processing(w.proc(), &setup), V3_FALSE);
    // Still processing whole 64-frame pieces.
    Block b(V3_SAMPLE_32, 1, 2, 200);
    // 200 frames at a block size of 64 make three full pieces and one of 8. Had the refused 8192
    // been stored, the probe would have seen all 200 at once.
    b.Run(w.proc(), nullptr, nullptr);
    EXPECT_EQ(w.probe->largestBlock, 64);
}

TEST(Vst3Wrapper, SetupRefusesNonsenseAndResetsThePlugin)
{
    struct Case
    {
        double rate;
        int block;
        int32_t size;
        v3_result result;
    };
    // With the COM flavour of the interfaces (Windows) the result codes are HRESULTs, beyond int's range
    // as enumerators.
    constexpr v3_result kInvalidArg = static_cast<v3_result>(V3_INVALID_ARG);
    // NaN needs its own case: each ordered comparison with it is false, so a check written as rate
    // <= 0 would let it through. The last row has a sample size that is neither of the two known
    // ones.
    const Case cases[] = {
        {44100, 64, V3_SAMPLE_32, V3_OK},     {48000, 4096, V3_SAMPLE_64, V3_OK},
        {96000, 64, V3_SAMPLE_64, V3_OK},     {0, 64, V3_SAMPLE_32, kInvalidArg},
        {-44100, 64, V3_SAMPLE_32, kInvalidArg}, {NAN, 64, V3_SAMPLE_32, kInvalidArg},
        {48000, 0, V3_SAMPLE_32, kInvalidArg},   {48000, 64, 7, kInvalidArg},
    };
    for (const Case& c : cases)
    {
        Wrapped w;
        v3_process_setup setup{V3_REALTIME, c.size, c.block, c.rate};
        EXPECT_EQ((*w.proc())->proc.setup_processing(w.proc(), &setup), c.result) << c.rate << " " << c.block;
        if (c.result != V3_OK)
        {
            // A refused set-up must not reach the plug-in at all, not even with values put right.
            EXPECT_EQ(w.probe->resets, 0);
            continue;
        }
        // An accepted set-up resets the plug-in once, with exactly the rate and block size the
        // host gave.
        EXPECT_EQ(w.probe->resets, 1);
        EXPECT_EQ(w.probe->resetRate, c.rate);
        EXPECT_EQ(w.probe->resetBlockSize, c.block);
        (*w.comp())->comp.set_active(w.comp(), 1);
        EXPECT_EQ(w.probe->resets, 2); // activation resets as well
        EXPECT_EQ(w.probe->resetRate, c.rate);
    }
}

TEST(Vst3Wrapper, ProcessesEveryBlockSizeInBothPrecisions)
{
    // Sixteen combinations, each with a new wrapper. 4096 frames against a block size of 64 is the
    // hardest: the host hands over more than it announced and must still get every frame.
    for (int32_t size : {V3_SAMPLE_32, V3_SAMPLE_64})
        for (int maxBlock : {64, 4096})
            for (int frames : {1, 31, 64, 4096})
            {
                Wrapped w;
                ASSERT_EQ(w.Setup(48000, maxBlock, size), V3_OK);
                Block b(size, 1, 2, frames);
                FillRamp(b, 1);
                ASSERT_EQ(b.Run(w.proc(), nullptr, nullptr), V3_OK);
                // The probe halves its input, so both outputs must carry half of the one input
                // channel. The tolerance leaves room for rounding to single precision.
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < frames; ++i)
                        ASSERT_NEAR(b.Out(c, i), 0.5 * b.In(0, i), 1e-7) << size << " " << frames << " " << i;
                EXPECT_EQ(w.probe->seenInputs, 1);
                EXPECT_EQ(w.probe->seenOutputs, 2);
                // Single precision goes through buffers of the set-up size, double precision does not.
                if (size == V3_SAMPLE_32)
                    EXPECT_LE(w.probe->largestBlock, maxBlock);
                else
                    EXPECT_EQ(w.probe->largestBlock, frames);
            }
}

TEST(Vst3Wrapper, MonoOutputGetsOneChannel)
{
    Wrapped w;
    v3_speaker_arrangement mono = kSpeakerMono;
    // Done before Setup, because the arrangement can't be changed once the component is active.
    ASSERT_EQ((*w.proc())->proc.set_bus_arrangements(w.proc(), &mono, 1, &mono, 1), V3_OK);
    ASSERT_EQ(w.Setup(44100, 64, V3_SAMPLE_64), V3_OK);
    Block b(V3_SAMPLE_64, 1, 1, 31);
    FillRamp(b, 1);
    b.Run(w.proc(), nullptr, nullptr);
    EXPECT_EQ(w.probe->seenOutputs, 1);
    // Frame 30 is the last of the 31, so a block that stops early is caught. In double precision
    // the result has to match without the wider tolerance.
    EXPECT_DOUBLE_EQ(b.Out(0, 30), 0.5 * b.In(0, 30));
}

TEST(Vst3Wrapper, ChannelsBeyondTheLayoutAreSilent)
{
    // A host handing more channels than the layout has: the extra input is ignored, the extra output
    // silenced and flagged as silent.
    Wrapped w;
    ASSERT_EQ(w.Setup(48000, 64, V3_SAMPLE_32), V3_OK);
    // Two inputs and three outputs against a layout of one and two.
    Block b(V3_SAMPLE_32, 2, 3, 16);
    FillRamp(b, 2);
    // Filled with 9 beforehand, so a zero afterwards proves that the wrapper wrote silence and
    // didn't just leave the channel alone.
    b.out32[2].assign(16, 9.0f);
    b.Run(w.proc(), nullptr, nullptr);
    EXPECT_EQ(w.probe->seenInputs, 1);
    EXPECT_EQ(w.probe->seenOutputs, 2);
    EXPECT_FLOAT_EQ(b.out32[2][5], 0.0f);
    // The second output still follows input 0; the surplus input 1 must not be mixed or routed
    // into it.
    EXPECT_NEAR(b.Out(1, 5), 0.5 * b.In(0, 5), 1e-7);
}

TEST(Vst3Wrapper, FlushesWithoutAudioWhenFramesOrBuffersAreMissing)
{
    Wrapped w;
    ASSERT_EQ(w.Setup(48000, 64, V3_SAMPLE_32), V3_OK);
    ParamChanges params;
    // Controller 11 at full value. The same list goes into both runs below, which is why two
    // messages are expected, each with the value 127.
    params.Add(kMidiCCParamIdBase + 11, 0, 1.0);
    Block zero(V3_SAMPLE_32, 1, 2, 0);
    EXPECT_EQ(zero.Run(w.proc(), &params, nullptr), V3_OK);
    Block nulls(V3_SAMPLE_64, 1, 2, 64);
    nulls.nullBuffers = true;
    EXPECT_EQ(nulls.Run(w.proc(), &params, nullptr), V3_OK);
    // With no frames or no buffers there is nothing to process, so the plug-in's audio code must
    // not be called.
    EXPECT_EQ(w.probe->blocks, 0);
    ASSERT_EQ(w.probe->midi.size(), 2u); // the parameters of a flush still arrive
    EXPECT_EQ(w.probe->midi[0].mData1, 11);
    EXPECT_EQ(w.probe->midi[0].mData2, 127);
}

TEST(Vst3Wrapper, SingleBlockWithoutSetupIsSilent)
{
    Wrapped w;
    Block b(V3_SAMPLE_32, 1, 2, 32);
    FillRamp(b, 1);
    // Non-zero beforehand, so the check below shows that the output was cleared.
    b.out32[0].assign(32, 5.0f);
    // The call still reports success: a host that processes too early gets silence, not an error.
    EXPECT_EQ(b.Run(w.proc(), nullptr, nullptr), V3_OK);
    EXPECT_FLOAT_EQ(b.out32[0][3], 0.0f);
}

TEST(Vst3Wrapper, BypassPassesTheInputThroughUntouched)
{
    for (int32_t size : {V3_SAMPLE_32, V3_SAMPLE_64})
    {
        Wrapped w;
        ASSERT_EQ(w.Setup(48000, 64, size), V3_OK);
        ParamChanges on;
        // The change sits at offset 0 of the very block it is sent with, and the whole block must
        // already be bypassed.
        on.Add(kBypassParamId, 0, 1.0);
        Block b(size, 1, 2, 64);
        FillRamp(b, 1);
        b.Run(w.proc(), &on, nullptr);
        EXPECT_EQ(w.probe->blocks, 0);
        // Compared exactly, since a bypassed sample is copied and never scaled; even the smallest
        // rounding would be a fault here.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ(b.Out(c, i), b.In(0, i)); // the mono input reaches both outputs
        // The change came in through the processor, yet the controller must report it, as both
        // sides share one state.
        EXPECT_EQ((*w.ctrl())->ctrl.get_parameter_normalised(w.ctrl(), kBypassParamId), 1.0);

        // Switching back must take effect within the same block too: the probe runs once and its
        // halving is heard again.
        ParamChanges off;
        off.Add(kBypassParamId, 0, 0.0);
        Block b2(size, 1, 2, 64);
        FillRamp(b2, 1);
        b2.Run(w.proc(), &off, nullptr);
        EXPECT_EQ(w.probe->blocks, 1);
        EXPECT_NEAR(b2.Out(1, 10), 0.5 * b2.In(0, 10), 1e-7);
    }
}

TEST(Vst3Wrapper, MidiControllersBecomeControlChanges)
{
    Wrapped w;
    ASSERT_EQ(w.Setup(48000, 64, V3_SAMPLE_32), V3_OK);
    auto* map = w.inst->midiMapping;
    // Every channel of the event bus maps a controller to its own parameter; nothing else is mapped.
    struct Assign
    {
        int32_t bus;
        int16_t channel, cc;
        bool mapped;
    };
    // The refused rows each step just outside one range: controllers 128, 129 and -1, channel 16
    // and bus 1. The accepted ones include both ends, channel 0 with controller 0 and channel 15
    // with controller 127.
    const Assign assigns[] = {{0, 0, 0, true},    {0, 15, 127, true}, {0, 3, 7, true},   {0, 0, 128, false},
                              {0, 0, 129, false}, {1, 0, 7, false},   {0, 16, 7, false}, {0, 0, -1, false}};
    for (const Assign& a : assigns)
    {
        v3_param_id id = 0;
        const v3_result r = (*map)->map.get_midi_controller_assignment(map, a.bus, a.channel, a.cc, &id);
        EXPECT_EQ(r == V3_OK, a.mapped) << a.bus << " " << a.channel << " " << a.cc;
        if (a.mapped)
        {
            // The id depends on the controller alone: controller 7 on channel 3 gives the base id
            // plus 7, with no trace of the channel in it.
            EXPECT_EQ(id, kMidiCCParamIdBase + static_cast<v3_param_id>(a.cc));
        }
    }

    // value = round(normalised x 127), clamped to the range.
    struct Value
    {
        double normalised;
        int midi;
    };
    // The values around a half test the rounding: 0.5 x 127 = 63.5 goes up to 64, 0.003 x 127 =
    // 0.381 down to 0, and 0.004 x 127 = 0.508 up to 1. -0.5 and 2.0 lie outside the range and end
    // at 0 and 127.
    const Value values[] = {{0.0, 0},           {1.0, 127},         {0.5, 64},  {1.0 / 127.0, 1}, {0.003, 0},
                            {0.004, 1},         {126.4 / 127.0, 126}, {126.6 / 127.0, 127}, {-0.5, 0}, {2.0, 127}};
    v3_param_id id = 0;
    ASSERT_EQ((*map)->map.get_midi_controller_assignment(map, 0, 0, 20, &id), V3_OK);
    ParamChanges params;
    // All points share offset 3, so the messages must keep the order in which they were added for
    // the index comparison below to hold.
    for (const Value& v : values)
        params.Add(id, 3, v.normalised);
    params.Add(id, 3, NAN); // dropped
    Block b(V3_SAMPLE_32, 1, 2, 16);
    b.Run(w.proc(), &params, nullptr);
    // One message for each table entry and none for the NaN.
    ASSERT_EQ(w.probe->midi.size(), std::size(values));
    for (std::size_t i = 0; i < std::size(values); ++i)
    {
        // A control change on channel 0, the channel used for all of them because the parameter
        // doesn't carry one.
        EXPECT_EQ(w.probe->midi[i].mStatus, 0xB0);
        EXPECT_EQ(w.probe->midi[i].mData1, 20);
        EXPECT_EQ(w.probe->midi[i].mData2, values[i].midi) << values[i].normalised;
        EXPECT_EQ(w.probe->midi[i].mOffset, 3);
    }
}

TEST(Vst3Wrapper, NoteEventsReachThePlugin)
{
    Wrapped w;
    ASSERT_EQ(w.Setup(48000, 64, V3_SAMPLE_32), V3_OK);
    EventList events;
    v3_event on{};
    on.type = V3_EVENT_NOTE_ON;
    on.sample_offset = 5;
    on.note_on.channel = 2;
    on.note_on.pitch = 60;
    on.note_on.velocity = 1.0f;
    events.Add(on);
    // Copying keeps the remaining fields of the event; only the type, the offset and the note-off
    // part are set anew.
    v3_event late = on;
    late.sample_offset = 500; // beyond the block: kept inside it
    late.type = V3_EVENT_NOTE_OFF;
    late.note_off.channel = 2;
    late.note_off.pitch = 60;
    late.note_off.velocity = 0.0f;
    events.Add(late);
    Block b(V3_SAMPLE_32, 1, 2, 16);
    b.Run(w.proc(), nullptr, &events);
    ASSERT_EQ(w.probe->midi.size(), 2u);
    // 0x90 for note on combined with channel 2; the note off below is 0x80 with the same channel.
    EXPECT_EQ(w.probe->midi[0].mStatus, 0x92);
    EXPECT_EQ(w.probe->midi[0].mData1, 60);
    EXPECT_EQ(w.probe->midi[0].mData2, 127);
    EXPECT_EQ(w.probe->midi[0].mOffset, 5);
    EXPECT_EQ(w.probe->midi[1].mStatus, 0x82);
    // Offset 500 is pulled back to 15, the last frame of the 16-frame block. The event is moved,
    // not dropped, since a lost note off would leave a note hanging.
    EXPECT_EQ(w.probe->midi[1].mOffset, 15);
}

TEST(Vst3Wrapper, AnEventListWithAWrongCountCostsOnlyABoundedRead)
{
    // The list holds one note; the host reports a count that is negative read as the interface's signed
    // count, or far beyond any block, and fails every read past the note.
    struct Case
    {
        const char* name;
        uint32_t reported;
        bool noteArrives;
    };
    const Case cases[] = {
        {"count -1 (2^32 - 1 unsigned)", 0xFFFFFFFFu, false},
        {"count -2^31", 0x80000000u, false},
        {"count 2^31 - 1", 0x7FFFFFFFu, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Wrapped w;
        ASSERT_EQ(w.Setup(48000, 64, V3_SAMPLE_32), V3_OK);
        EventList events;
        v3_event on{};
        on.type = V3_EVENT_NOTE_ON;
        on.note_on.pitch = 64;
        on.note_on.velocity = 0.5f;
        events.Add(on);
        events.overrideCount = true;
        events.reportedCount = c.reported;
        Block b(V3_SAMPLE_32, 1, 2, 16);
        FillRamp(b, 1);
        EXPECT_EQ(b.Run(w.proc(), nullptr, &events), V3_OK);
        EXPECT_LE(events.reads, static_cast<uint64_t>(Vst3Effect::kMaxEventsPerBlock));
        EXPECT_EQ(w.probe->midi.size(), c.noteArrives ? 1u : 0u);
        EXPECT_NE(b.Out(0, 5), 0.0); // the block itself was processed
    }
}

TEST(Vst3Wrapper, ParameterChangesWithWrongCountsCostOnlyABoundedRead)
{
    // One queue for controller 7 holding three points that end on 127; the host reports counts of queues
    // or points that are negative or far beyond a block, and fails every read past what it holds.
    struct Case
    {
        const char* name;
        bool overrideQueues;
        uint32_t queues;
        bool overridePoints;
        uint32_t points;
        std::vector<int> arrives; // the controller values the plug-in hears, in order
    };
    const Case cases[] = {
        {"queue count -1", true, 0xFFFFFFFFu, false, 0, {}},
        {"queue count 2^31 - 1", true, 0x7FFFFFFFu, false, 0, {0, 64, 127}},
        {"point count -1", false, 0, true, 0xFFFFFFFFu, {}},
        // Only the first points up to the block's length and the reported last one are read: the last
        // fails here, as every read past the three held points does.
        {"point count 2^31 - 1", false, 0, true, 0x7FFFFFFFu, {0, 64, 127}},
    };
    const int frames = 16;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Wrapped w;
        ASSERT_EQ(w.Setup(48000, 64, V3_SAMPLE_32), V3_OK);
        ParamChanges changes;
        changes.Add(kMidiCCParamIdBase + 7, 0, 0.0);
        changes.Add(kMidiCCParamIdBase + 7, 4, 64.0 / 127.0);
        changes.Add(kMidiCCParamIdBase + 7, 8, 1.0);
        changes.overrideCount = c.overrideQueues;
        changes.reportedCount = c.queues;
        changes.overridePoints = c.overridePoints;
        changes.reportedPoints = c.points;
        Block b(V3_SAMPLE_32, 1, 2, frames);
        FillRamp(b, 1);
        EXPECT_EQ(b.Run(w.proc(), &changes, nullptr), V3_OK);
        // At most one queue a parameter, and at most a block's frames of points in each.
        EXPECT_LE(changes.reads, static_cast<uint64_t>(kWrapperParamCount) * (frames + 1));
        std::vector<int> heard;
        for (const auto& m : w.probe->midi)
            heard.push_back(m.mData2);
        EXPECT_EQ(heard, c.arrives);
        EXPECT_NE(b.Out(0, 5), 0.0); // the block itself was processed
    }

    // A queue that really holds more points than the block has frames still ends where the host left it.
    Wrapped w;
    ASSERT_EQ(w.Setup(48000, 64, V3_SAMPLE_32), V3_OK);
    ParamChanges changes;
    for (int i = 0; i < 3 * frames; ++i)
        changes.Add(kMidiCCParamIdBase + 7, i / 3, (i == 3 * frames - 1) ? 1.0 : 10.0 / 127.0);
    Block b(V3_SAMPLE_32, 1, 2, frames);
    FillRamp(b, 1);
    EXPECT_EQ(b.Run(w.proc(), &changes, nullptr), V3_OK);
    ASSERT_FALSE(w.probe->midi.empty());
    EXPECT_LE(w.probe->midi.size(), static_cast<std::size_t>(frames));
    EXPECT_EQ(w.probe->midi.back().mData2, 127);
}

TEST(Vst3Wrapper, StateCarriesThePluginChunkThenTheBypassFlag)
{
    Wrapped a;
    a.probe->state = "probe:saved";
    ASSERT_EQ(a.Setup(48000, 64, V3_SAMPLE_32), V3_OK);
    ParamChanges on;
    on.Add(kBypassParamId, 0, 1.0);
    Block b(V3_SAMPLE_32, 1, 2, 8);
    // The bypass change reaches the wrapper only through a process call, so one short block has to
    // run before the state is saved.
    b.Run(a.proc(), &on, nullptr);

    MemoryStream saved;
    saved.maxPiece = 5; // a host that moves a few bytes at a time
    ASSERT_EQ((*a.comp())->comp.get_state(a.comp(), saved.Get()), V3_OK);
    // i32 length, the text, then the 4-byte flag.
    const std::string text = "probe:saved";
    // 4 + 11 + 4 = 19 bytes, with nothing before, between or after the three parts.
    ASSERT_EQ(saved.Bytes().size(), 4 + text.size() + 4);
    // The length is stored low byte first, so for 11 characters the first byte alone holds the
    // number.
    EXPECT_EQ(saved.Bytes()[0], text.size());
    EXPECT_EQ(std::string(saved.Bytes().begin() + 4, saved.Bytes().begin() + 4 + 11), text);
    const std::vector<uint8_t> flag(saved.Bytes().end() - 4, saved.Bytes().end());
    EXPECT_EQ(flag, (std::vector<uint8_t>{1, 0, 0, 0}));

    Wrapped c;
    // Writing left the stream at its end; without the rewind the restore would find nothing to
    // read.
    saved.Rewind();
    ASSERT_EQ((*c.comp())->comp.set_state(c.comp(), saved.Get()), V3_OK);
    EXPECT_EQ(c.probe->state, text);
    EXPECT_EQ(c.probe->restores, 1);
    EXPECT_EQ((*c.ctrl())->ctrl.get_parameter_normalised(c.ctrl(), kBypassParamId), 1.0);
    saved.Rewind();
    // The same bytes are accepted here with success, because hosts hand the component's state to
    // the controller as well.
    EXPECT_EQ((*c.ctrl())->ctrl.set_component_state(c.ctrl(), saved.Get()), V3_OK);
    EXPECT_EQ(c.probe->restores, 1); // the controller side does not restore a second time

    MemoryStream again;
    ASSERT_EQ((*c.comp())->comp.get_state(c.comp(), again.Get()), V3_OK);
    // Saving what was just restored must give the same bytes again, bypass flag included.
    EXPECT_EQ(again.Bytes(), saved.Bytes());
    // The stream was lent to three calls; none of them may keep a reference to it.
    EXPECT_EQ(saved.refs, 1);
}

// The second entry is complete in form, with a matching length and a flag, so it is its text that
// gets refused. After each refusal the probe must keep its starting state.
TEST(Vst3Wrapper, RefusedStateLeavesThePluginAlone)
{
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        {5, 0, 0, 0, 'o', 't', 'h', 'e', 'r', 0, 0, 0, 0},
        {50, 0, 0, 0, 'p', 'r', 'o', 'b', 'e'}, // length beyond the data
    };
    for (const auto& bytes : bad)
    {
        Wrapped w;
        MemoryStream s(bytes);
        EXPECT_EQ((*w.comp())->comp.set_state(w.comp(), s.Get()), V3_FALSE);
        EXPECT_EQ(w.probe->state, "probe:initial");
        EXPECT_EQ(w.probe->restores, 0);
    }
    // A state without the trailing flag plays unbypassed.
    Wrapped w;
    // Length 7 and the text "probe:x" make 11 bytes, and the stream ends where the flag would
    // begin.
    MemoryStream s({7, 0, 0, 0, 'p', 'r', 'o', 'b', 'e', ':', 'x'});
    EXPECT_EQ((*w.comp())->comp.set_state(w.comp(), s.Get()), V3_OK);
    EXPECT_EQ(w.probe->state, "probe:x");
    EXPECT_EQ((*w.ctrl())->ctrl.get_parameter_normalised(w.ctrl(), kBypassParamId), 0.0);
}

TEST(Vst3Wrapper, PluginExceptionsStayInside)
{
    Wrapped w;
    ASSERT_EQ(w.Setup(48000, 64, V3_SAMPLE_32), V3_OK);
    w.probe->throwInSerialize = true;
    MemoryStream s;
    EXPECT_EQ((*w.comp())->comp.get_state(w.comp(), s.Get()), V3_FALSE);
    // Nothing may be written before the plug-in has delivered its state, or the host would store a
    // broken piece of it.
    EXPECT_TRUE(s.Bytes().empty());

    w.probe->throwInProcess = true;
    Block b(V3_SAMPLE_32, 1, 2, 32);
    FillRamp(b, 1);
    // Filled with 3 beforehand, so the zero below shows that the wrapper cleared the output after
    // the exception.
    b.out32[1].assign(32, 3.0f);
    // Success is reported even so: the host gets a silent block instead of an error from its audio
    // call.
    EXPECT_EQ(b.Run(w.proc(), nullptr, nullptr), V3_OK);
    EXPECT_FLOAT_EQ(b.out32[1][7], 0.0f);
}

TEST(Vst3Wrapper, ParametersAreTheBypassAndHiddenControllers)
{
    Wrapped w;
    auto* c = w.ctrl();
    // One bypass parameter and 128 controllers, 0 to 127.
    ASSERT_EQ((*c)->ctrl.get_parameter_count(c), 129);
    v3_param_info info{};
    ASSERT_EQ((*c)->ctrl.get_parameter_info(c, 0, &info), V3_OK);
    EXPECT_EQ(info.param_id, kBypassParamId);
    EXPECT_TRUE(info.flags & V3_PARAM_IS_BYPASS);
    EXPECT_FALSE(info.flags & V3_PARAM_IS_HIDDEN);
    EXPECT_EQ(info.step_count, 1);
    EXPECT_EQ(vst3host::Utf16(info.title, 128), "Bypass");
    // The bypass takes index 0, so controller n sits at index n + 1 and the last index, 128,
    // belongs to controller 127.
    ASSERT_EQ((*c)->ctrl.get_parameter_info(c, 128, &info), V3_OK);
    EXPECT_EQ(info.param_id, kMidiCCParamIdBase + 127);
    EXPECT_TRUE(info.flags & V3_PARAM_IS_HIDDEN);
    EXPECT_FALSE(info.flags & V3_PARAM_CAN_AUTOMATE);
    EXPECT_EQ(info.step_count, 127);
    EXPECT_EQ((*c)->ctrl.get_parameter_info(c, 129, &info), V3_INVALID_ARG);
    EXPECT_EQ((*c)->ctrl.get_parameter_info(c, -1, &info), V3_INVALID_ARG);

    v3_str_128 text{};
    ASSERT_EQ((*c)->ctrl.get_parameter_string_for_value(c, kBypassParamId, 1.0, text), V3_OK);
    EXPECT_EQ(vst3host::Utf16(text, 128), "On");
    // The text uses the same rounding as the MIDI values: 0.5 x 127 = 63.5 is shown as 64.
    ASSERT_EQ((*c)->ctrl.get_parameter_string_for_value(c, kMidiCCParamIdBase + 1, 0.5, text), V3_OK);
    EXPECT_EQ(vst3host::Utf16(text, 128), "64");
    double value = -1;
    CopyUtf16(text, 128, "100");
    ASSERT_EQ((*c)->ctrl.get_parameter_value_for_string(c, kMidiCCParamIdBase + 1, text, &value), V3_OK);
    EXPECT_DOUBLE_EQ(value, 100.0 / 127.0);
    // A number above 127 is refused, not clamped, unlike a normalised value that arrives during
    // processing.
    CopyUtf16(text, 128, "200");
    EXPECT_EQ((*c)->ctrl.get_parameter_value_for_string(c, kMidiCCParamIdBase + 1, text, &value), V3_FALSE);
    EXPECT_DOUBLE_EQ((*c)->ctrl.normalised_parameter_to_plain(c, kMidiCCParamIdBase, 1.0), 127.0);
    // An id that belongs to no parameter: it lies outside the bypass and the controller ids.
    EXPECT_EQ((*c)->ctrl.set_parameter_normalised(c, 12345, 0.5), V3_INVALID_ARG);
    EXPECT_EQ((*c)->ctrl.set_parameter_normalised(c, kBypassParamId, 1.0), V3_OK);
    EXPECT_EQ((*c)->ctrl.get_parameter_normalised(c, kBypassParamId), 1.0);
    // The null pointer tells a host that this plug-in has no editor to show.
    EXPECT_EQ((*c)->ctrl.create_view(c, "editor"), nullptr);
}

TEST(Vst3Wrapper, TheHostHearsOnceOfEachChangeThePluginMakesItself)
{
    Wrapped w;
    vst3host::ComponentHandler handler;
    ASSERT_EQ((*w.ctrl())->ctrl.set_component_handler(w.ctrl(), handler.Get()), V3_OK);
    ASSERT_EQ(w.Setup(48000, 64, V3_SAMPLE_32), V3_OK);
    const auto ticks = [&](int n) {
        for (int i = 0; i < n; ++i)
            w.probe->TickIdle();
    };
    ticks(5);
    EXPECT_TRUE(handler.dirtyCalls.empty()); // the plug-in's own start-up is no change

    // An edit on the UI thread: told at once, from that thread.
    w.probe->EditState("probe:edited");
    ASSERT_EQ(handler.dirtyCalls, std::vector<bool>{true});
    EXPECT_EQ(handler.dirtyThreads[0], std::this_thread::get_id());
    // The host knows its copy is stale until it reads the state again.
    w.probe->EditState("probe:edited twice");
    ticks(3);
    EXPECT_EQ(handler.dirtyCalls.size(), 1u);
    MemoryStream saved;
    ASSERT_EQ((*w.comp())->comp.get_state(w.comp(), saved.Get()), V3_OK);
    w.probe->EditState("probe:edited twice"); // nothing changed since the host read it
    EXPECT_EQ(handler.dirtyCalls.size(), 1u);
    w.probe->EditState("probe:after the save");
    EXPECT_EQ(handler.dirtyCalls.size(), 2u);

    // A state the host restores is the host's own: no call, also not at the next ticks.
    MemoryStream restore({9, 0, 0, 0, 'p', 'r', 'o', 'b', 'e', ':', 'o', 'l', 'd', 0, 0, 0, 0});
    ASSERT_EQ((*w.comp())->comp.set_state(w.comp(), restore.Get()), V3_OK);
    ticks(5);
    EXPECT_EQ(handler.dirtyCalls.size(), 2u);

    // A MIDI controller moved on the audio thread: the UI thread tells the host at its next tick.
    v3_param_id id = 0;
    ASSERT_EQ((*w.inst->midiMapping)->map.get_midi_controller_assignment(w.inst->midiMapping, 0, 0, 7, &id), V3_OK);
    ParamChanges params;
    params.Add(id, 0, 0.5);
    Block b(V3_SAMPLE_32, 1, 2, 16);
    b.Run(w.proc(), &params, nullptr);
    EXPECT_EQ(handler.dirtyCalls.size(), 2u);
    ticks(3);
    ASSERT_EQ(handler.dirtyCalls, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(handler.dirtyThreads[2], std::this_thread::get_id());
    EXPECT_EQ(handler.edits, 0);

    ASSERT_EQ((*w.ctrl())->ctrl.set_component_handler(w.ctrl(), nullptr), V3_OK);
    EXPECT_EQ(handler.refs, 1);
}

TEST(Vst3Wrapper, AHostWithoutTheSecondHandlerOrWithNoneIsNotTold)
{
    Wrapped none;
    none.probe->EditState("probe:no handler at all"); // nothing to call, nothing breaks

    Wrapped w;
    vst3host::ComponentHandler handler(false);
    ASSERT_EQ((*w.ctrl())->ctrl.set_component_handler(w.ctrl(), handler.Get()), V3_OK);
    w.probe->EditState("probe:edited");
    EXPECT_TRUE(handler.dirtyCalls.empty());
    ASSERT_EQ((*w.ctrl())->ctrl.set_component_handler(w.ctrl(), nullptr), V3_OK);
    EXPECT_EQ(handler.refs, 1);
}

TEST(Vst3Text, Utf16KeepsWholeCharactersAndPads)
{
    // Six units in all, one of which the terminating zero needs, so at most five carry text.
    int16_t field[6];
    // The first three characters take one unit each and the fourth needs a surrogate pair, which
    // makes five. The zero takes the sixth, so x, y and z are dropped.
    CopyUtf16(field, "Ab\xC3\xA9\xF0\x9F\x8E\xB8xyz"); // A b é 🎸 x y z
    EXPECT_EQ(field[0], 'A');
    EXPECT_EQ(field[2], 0xE9);
    EXPECT_EQ(static_cast<uint16_t>(field[3]), 0xD83C);
    EXPECT_EQ(static_cast<uint16_t>(field[4]), 0xDFB8);
    EXPECT_EQ(field[5], 0);
    // The byte FF can't occur in valid UTF-8 and is replaced by U+FFFD. The shorter text also has
    // to overwrite what the longer one left in the field.
    CopyUtf16(field, "ab\xFF");
    EXPECT_EQ(static_cast<uint16_t>(field[2]), 0xFFFD);
    // This unit held the first half of the surrogate pair a moment ago, so the zero shows that the
    // rest was cleared.
    EXPECT_EQ(field[3], 0);
    // The conversion back stops at the first zero although six units are offered. EF BF BD is
    // U+FFFD in UTF-8, so the replaced byte does not turn into FF again.
    EXPECT_EQ(Utf16ToUtf8(field, 6), "ab\xEF\xBF\xBD");
}
