// The built Tubrix.vst3 loaded as a host loads it: registration, instances, buses, processing set-ups,
// bypass, MIDI controllers and state, through the module's entry points only.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/vst3_host/host_objects.h"

using namespace vst3host;

namespace
{
// What the host sees of the wrapper's parameters (their identifiers are stored in projects).
constexpr v3_param_id kBypass = 0x42797073;
// The MIDI test expects controller 7 to be assigned this value plus 7.
constexpr v3_param_id kMidiCCBase = 0x4D430000;

// These sixteen bytes are what create_instance is called with and what all three class
// descriptions must report. They are written out here, so a changed identifier in the bundle makes
// the tests fail.
const uint8_t kClassId[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F, 'B', 'n', 'v', 'l', 'T', 'b', 'r', 'x'};

// N is deduced from the array, so the whole fixed-size field is compared. Characters left over
// behind the terminator make the match fail.
template <std::size_t N>
bool FieldIs(const char (&field)[N], const char* text)
{
    char expected[N] = {};
    // At most N - 1 characters are copied, so the last byte stays NUL and a longer text is
    // compared in its shortened form.
    std::memcpy(expected, text, std::min(std::strlen(text), N - 1));
    return std::memcmp(field, expected, N) == 0; // the text, then NULs to the end of the field
}

// The same comparison for 16-bit fields, used for the UTF-16 class description. Each character of
// the plain text is widened, and zeros are wanted from the end of the text to the end of the
// field.
template <std::size_t N>
bool FieldIs(const int16_t (&field)[N], const char* text)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        const int16_t want = i < std::strlen(text) ? static_cast<int16_t>(text[i]) : 0;
        if (field[i] != want)
            return false;
    }
    return true;
}

// The bundle is loaded on the first call and then shared by all tests in this process. Factory
// reference counts therefore carry over from test to test, and a test that takes a reference has
// to return it.
Module& TheModule()
{
    static Module module(TUBRIX_BUNDLE);
    return module;
}

// One plug-in instance with a host of its own. Members are destroyed in reverse order, so inst
// goes first and can still release its references to host. Swapping the two declarations would
// break that.
struct Plugin
{
    HostApplication host;
    std::unique_ptr<Instance> inst;
    Plugin() { inst = std::make_unique<Instance>(TheModule().Factory(), kClassId, host.Get()); }

    // Makes the calls in the order arrangement, set-up, activation, processing, and returns the
    // first result that is not V3_OK without making the later calls. The input is mono here; the
    // output is stereo unless the caller asks for another layout.
    v3_result Setup(double rate, int maxBlock, int32_t size, v3_speaker_arrangement out = V3_SPEAKER_L | V3_SPEAKER_R)
    {
        auto* p = inst->processor;
        v3_speaker_arrangement in = V3_SPEAKER_M;
        v3_result r = (*p)->proc.set_bus_arrangements(p, &in, 1, &out, 1);
        if (r != V3_OK)
            return r;
        v3_process_setup setup{V3_REALTIME, size, maxBlock, rate};
        if ((r = (*p)->proc.setup_processing(p, &setup)) != V3_OK)
            return r;
        if ((r = (*inst->component)->comp.set_active(inst->component, 1)) != V3_OK)
            return r;
        return (*p)->proc.set_processing(p, 1);
    }
    // Undoes the last two steps of Setup in reverse: processing ends before the component is
    // deactivated. The arrangement and the processing set-up are not touched, so a test can start
    // again from there.
    void Stop()
    {
        (*inst->processor)->proc.set_processing(inst->processor, 0);
        (*inst->component)->comp.set_active(inst->component, 0);
    }
    std::vector<uint8_t> State()
    {
        MemoryStream s;
        EXPECT_EQ((*inst->component)->comp.get_state(inst->component, s.Get()), V3_OK);
        return s.Bytes();
    }
    // Hands the same bytes to the component and then to the controller, as a host does when it
    // opens a project. The result returned is the component's; the controller's is not looked at.
    v3_result Restore(const std::vector<uint8_t>& bytes)
    {
        MemoryStream s(bytes);
        const v3_result r = (*inst->component)->comp.set_state(inst->component, s.Get());
        // The component has read from this stream, so it goes back to the start for the controller
        // to see the state from its first byte.
        s.Rewind();
        (*inst->controller)->ctrl.set_component_state(inst->controller, s.Get());
        return r;
    }
};

// Guitar-like test input: a decaying pluck repeated, well inside full scale.
double Input(long frame, double rate)
{
    // Time since the last pluck, which restarts every 0.5 s. The envelope falls from 0.3 to 0.3 *
    // exp(-2), about 0.04, within one pluck. The sine runs on the absolute frame, and 0.5 s holds
    // 55 whole periods of 110 Hz, so a new pluck begins at a zero crossing.
    const double t = std::fmod(frame / rate, 0.5);
    return 0.3 * std::exp(-4.0 * t) * std::sin(2.0 * M_PI * 110.0 * frame / rate);
}

// finite covers every sample played, while the two magnitudes leave out the first half, where the
// start-up settle mutes the output.
struct PlayResult
{
    bool finite = true;
    double peak = 0;          // largest output magnitude over the second half
    double differenceToInput = 0; // largest |out - in| over the second half
};

// Plays `seconds` of input through the plug-in in blocks cycling through `sizes`.
PlayResult Play(Plugin& p, double rate, int32_t sampleSize, const std::vector<int>& sizes, double seconds,
         int nOut = 2, ParamChanges* firstParams = nullptr)
{
    PlayResult run;
    const long total = static_cast<long>(seconds * rate);
    long frame = 0;
    std::size_t k = 0;
    while (frame < total)
    {
        // A size of 0 is a valid block and does not advance frame, so the list needs at least one
        // positive size for the loop to end. The last block is not shortened and may run past
        // total.
        const int n = sizes[k++ % sizes.size()];
        Block b(sampleSize, 1, nOut, n);
        for (int i = 0; i < n; ++i)
            b.SetIn(0, i, Input(frame + i, rate));
        // k has already been incremented, so 1 means the first block. The parameter changes go in
        // with that block alone, and what they set has to last for the rest of the run.
        EXPECT_EQ(b.Run(p.inst->processor, k == 1 ? firstParams : nullptr, nullptr), V3_OK);
        for (int c = 0; c < nOut; ++c)
            for (int i = 0; i < n; ++i)
            {
                const double y = b.Out(c, i);
                // A NaN would not show in the peak, because std::max keeps its first argument when
                // the comparison with NaN is false. Hence the separate flag.
                if (!std::isfinite(y))
                    run.finite = false;
                if (frame + i > total / 2)
                {
                    run.peak = std::max(run.peak, std::fabs(y));
                    run.differenceToInput = std::max(run.differenceToInput, std::fabs(y - b.In(0, i)));
                }
            }
        frame += n;
    }
    return run;
}

// Reads the JSON text out of a saved state: 4 bytes of tag, 4 more header bytes, the text length
// at offset 8, the text from offset 12, then 4 bytes for bypass. With an empty text that makes 16
// bytes, the least accepted here.
nlohmann::json StateJson(const std::vector<uint8_t>& bytes)
{
    EXPECT_GE(bytes.size(), 16u);
    int32_t length = 0;
    // memcpy avoids an unaligned read. The length is taken in the machine's byte order, which
    // matches the low-byte-first form that StateBytes writes on a little-endian machine.
    std::memcpy(&length, bytes.data() + 8, 4);
    return nlohmann::json::parse(std::string(bytes.begin() + 12, bytes.begin() + 12 + length));
}

// The reverse of StateJson: wraps an edited document in the same layout, so a test can change one
// field of a saved state and restore it.
std::vector<uint8_t> StateBytes(const nlohmann::json& doc, bool bypass)
{
    const std::string text = doc.dump();
    std::vector<uint8_t> bytes = {'A', 'T', 'S', 'T', 1, 0, 0, 0};
    const int32_t length = static_cast<int32_t>(text.size());
    // Low byte first: a length of 300 = 0x012C is written as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>((length >> (8 * i)) & 0xFF));
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.insert(bytes.end(), {static_cast<uint8_t>(bypass ? 1 : 0), 0, 0, 0});
    return bytes;
}
} // namespace

TEST(TubrixBundle, FactoryDescribesOneAudioEffectClass)
{
    Module& m = TheModule();
    ASSERT_TRUE(m.Loaded()) << m.Error();
    auto** f = m.Factory();

    v3_factory_info finfo{};
    ASSERT_EQ((*f)->v1.get_factory_info(f, &finfo), V3_OK);
    EXPECT_TRUE(FieldIs(finfo.vendor, "Brenvale"));
    EXPECT_EQ(finfo.flags, 16);
    ASSERT_EQ((*f)->v1.num_classes(f), 1);

    v3_class_info c1{};
    ASSERT_EQ((*f)->v1.get_class_info(f, 0, &c1), V3_OK);
    EXPECT_EQ(std::memcmp(c1.class_id, kClassId, 16), 0);
    EXPECT_EQ(c1.cardinality, 0x7FFFFFFF);
    EXPECT_TRUE(FieldIs(c1.category, "Audio Module Class"));
    EXPECT_TRUE(FieldIs(c1.name, "Tubrix"));

    v3_class_info_2 c2{};
    ASSERT_EQ((*f)->v2.get_class_info_2(f, 0, &c2), V3_OK);
    EXPECT_EQ(std::memcmp(c2.class_id, kClassId, 16), 0);
    EXPECT_EQ(c2.cardinality, 0x7FFFFFFF);
    EXPECT_TRUE(FieldIs(c2.category, "Audio Module Class"));
    EXPECT_TRUE(FieldIs(c2.name, "Tubrix"));
    EXPECT_EQ(c2.class_flags, 2u);
    EXPECT_TRUE(FieldIs(c2.sub_categories, "Fx"));
    EXPECT_TRUE(FieldIs(c2.vendor, ""));
    EXPECT_TRUE(FieldIs(c2.version, "1.0.3"));
    EXPECT_TRUE(FieldIs(c2.sdk_version, "VST 3.8.0"));

    v3_class_info_3 c3{};
    // The name and the texts after it are 16-bit here, so these checks pick the int16_t overload
    // of FieldIs, while the category still uses the char one.
    ASSERT_EQ((*f)->v3.get_class_info_utf16(f, 0, &c3), V3_OK);
    EXPECT_EQ(std::memcmp(c3.class_id, kClassId, 16), 0);
    EXPECT_TRUE(FieldIs(c3.category, "Audio Module Class"));
    EXPECT_TRUE(FieldIs(c3.name, "Tubrix"));
    EXPECT_EQ(c3.class_flags, 2u);
    EXPECT_TRUE(FieldIs(c3.sub_categories, "Fx"));
    EXPECT_TRUE(FieldIs(c3.version, "1.0.3"));
    EXPECT_TRUE(FieldIs(c3.sdk_version, "VST 3.8.0"));

    // Index 1 is one past the single class, so it has to be refused.
    EXPECT_EQ((*f)->v1.get_class_info(f, 1, &c1), V3_INVALID_ARG);
}

TEST(TubrixBundle, FactoryIsOnePerProcessWithCountedReferences)
{
    Module& m = TheModule();
    ASSERT_TRUE(m.Loaded()) << m.Error();
    // The symbol comes back as a plain address and is cast to the entry point's signature, so the
    // test can call it a second time beside the module's own call.
    auto getFactory = reinterpret_cast<void* (*)()>(m.Symbol("GetPluginFactory"));
    ASSERT_NE(getFactory, nullptr);
    auto** again = static_cast<v3_plugin_factory_cpp**>(getFactory());
    EXPECT_EQ(again, m.Factory());
    // The module holds one reference and the second call another: one more makes three.
    EXPECT_EQ((*again)->ref(again), 3u);
    EXPECT_EQ((*again)->unref(again), 2u);
    // Back to the module's own reference. Going lower would release the factory under the tests
    // that follow, since TheModule is shared.
    EXPECT_EQ((*again)->unref(again), 1u);

    void* f3 = nullptr;
    // A successful query adds a reference even though it returns the same pointer; the unref at
    // the end of the test gives it back.
    ASSERT_EQ((*again)->query_interface(again, v3_plugin_factory_3_iid, &f3), V3_OK);
    EXPECT_EQ(f3, static_cast<void*>(again));
    (*again)->unref(again);
}

TEST(TubrixBundle, ConcurrentRequestsShareTheFactoryAndCreateInTurn)
{
    ASSERT_TRUE(TheModule().Loaded()) << TheModule().Error();
    auto getFactory = reinterpret_cast<void* (*)()>(TheModule().Symbol("GetPluginFactory"));
    constexpr int kThreads = 6;
    void* factories[kThreads] = {};
    bool created[kThreads] = {};
    std::vector<std::thread> threads;
    // Each thread writes to its own slot of the two arrays, so they need no lock. t is captured by
    // value because the loop variable changes while the threads run.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            factories[t] = getFactory();
            auto** f = static_cast<v3_plugin_factory_cpp**>(factories[t]);
            void* obj = nullptr;
            // The object is asked for by its processor interface, not its component interface as
            // in the probe test. Its one reference is dropped in the same thread.
            if ((*f)->v1.create_instance(f, kClassId, v3_audio_processor_iid, &obj) == V3_OK && obj)
            {
                created[t] = true;
                auto** p = static_cast<v3_audio_processor_cpp**>(obj);
                (*p)->unref(p);
            }
        });
    // Joining comes before the slots are read: it makes the threads' writes visible here and
    // leaves the checks to the main thread.
    for (auto& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(factories[t], static_cast<void*>(TheModule().Factory()));
        EXPECT_TRUE(created[t]);
        // Gives back the reference this thread's getFactory call took, which restores the count
        // for later tests.
        auto** f = static_cast<v3_plugin_factory_cpp**>(factories[t]);
        (*f)->unref(f);
    }
}

TEST(TubrixBundle, TwoInstancesLiveApartAndGoAway)
{
    ASSERT_TRUE(TheModule().Loaded()) << TheModule().Error();
    HostApplication host;
    {
        Instance a(TheModule().Factory(), kClassId, host.Get());
        Instance b(TheModule().Factory(), kClassId, host.Get());
        ASSERT_TRUE(a.Ok() && b.Ok() && a.initialised && b.initialised);
        ASSERT_NE(a.midiMapping, nullptr);
        EXPECT_NE(a.component, b.component);
        // The instance helper holds four references; one more and one less come back as counts.
        EXPECT_EQ((*a.processor)->ref(a.processor), 5u);
        // The reference was taken through the processor and is returned through the controller:
        // both interfaces count on one object, so the number goes from 5 back to 4.
        EXPECT_EQ((*a.controller)->unref(a.controller), 4u);
        // The host's own reference and one for each of the two instances.
        EXPECT_EQ(host.refs, 3);
        EXPECT_EQ((*a.controller)->ctrl.get_parameter_count(a.controller), 129);
    }
    // Both instances are gone by now, so a count above 1 would mean that one of them kept the
    // host.
    EXPECT_EQ(host.refs, 1);
}

TEST(TubrixBundle, EditorViewComesWithOneReferenceOfItsOwn)
{
    ASSERT_TRUE(TheModule().Loaded()) << TheModule().Error();
    HostApplication host;
    {
        Instance a(TheModule().Factory(), kClassId, host.Get());
        ASSERT_TRUE(a.Ok() && a.initialised);
        auto** view = (*a.controller)->ctrl.create_view(a.controller, "editor");
        ASSERT_NE(view, nullptr);
        // A result of 0 means the view had exactly one reference and that this call released it,
        // so view must not be used afterwards.
        EXPECT_EQ(v3_cpp_obj_unref(view), 0u);
        // The view type is matched by name, and an unknown one yields null instead of the editor.
        EXPECT_EQ((*a.controller)->ctrl.create_view(a.controller, "another"), nullptr);
    }
    // Checked after the instance has gone, so a host reference left behind by the view would show
    // up as well.
    EXPECT_EQ(host.refs, 1);
}

TEST(TubrixBundle, BusArrangementsFollowTheChannelConfigurations)
{
    ASSERT_TRUE(TheModule().Loaded()) << TheModule().Error();
    struct Case
    {
        v3_speaker_arrangement in, out;
        bool accepted;
    };
    const v3_speaker_arrangement M = V3_SPEAKER_M, S = V3_SPEAKER_L | V3_SPEAKER_R;
    // A refused proposal leaves the nearest supported layout to read back: its output, a mono input.
    const Case cases[] = {{M, S, true}, {M, M, true}, {S, S, false}, {S, M, false}, {M, S | V3_SPEAKER_C, false}};
    for (const Case& c : cases)
    {
        // A new instance for each case, so the layout read back cannot come from an earlier
        // proposal.
        Plugin p;
        auto* proc = p.inst->processor;
        v3_speaker_arrangement in = c.in, out = c.out;
        EXPECT_EQ((*proc)->proc.set_bus_arrangements(proc, &in, 1, &out, 1) == V3_OK, c.accepted);
        v3_speaker_arrangement got = 0, gotIn = 0;
        (*proc)->proc.get_bus_arrangement(proc, V3_OUTPUT, 0, &got);
        (*proc)->proc.get_bus_arrangement(proc, V3_INPUT, 0, &gotIn);
        // A mono output reads back as mono; the other two proposals, stereo and stereo with a
        // centre, read back as stereo. For example {S, M} is refused, yet its mono output stays
        // and its input becomes mono.
        EXPECT_EQ(got, c.out == M ? M : S);
        EXPECT_EQ(gotIn, M);
    }
}

TEST(TubrixBundle, ProcessesAtEveryRateBlockAndPrecision)
{
    ASSERT_TRUE(TheModule().Loaded()) << TheModule().Error();
    for (double rate : {44100.0, 48000.0, 96000.0})
        for (int maxBlock : {64, 4096})
            for (int32_t size : {V3_SAMPLE_32, V3_SAMPLE_64})
            {
                Plugin p;
                ASSERT_EQ(p.Setup(rate, maxBlock, size), V3_OK);
                // Block sizes include 0, a single frame, an odd count and the maximum itself. 4096
                // is used only where the set-up allows it; larger blocks have a test of their own.
                const std::vector<int> sizes =
                    maxBlock == 64 ? std::vector<int>{0, 1, 31, 64} : std::vector<int>{0, 1, 31, 64, 4096};
                // Long enough for the start-up settle (at most one second) and a fade-in.
                const PlayResult run = Play(p, rate, size, sizes, 1.4);
                // Names the combination in the failure messages of the four checks below, since
                // twelve combinations run through the same lines.
                SCOPED_TRACE(testing::Message() << rate << " Hz, max " << maxBlock << ", "
                                                << (size == V3_SAMPLE_32 ? 32 : 64) << " bit");
                EXPECT_TRUE(run.finite);
                EXPECT_GT(run.peak, 1e-3);               // not silent
                EXPECT_GT(run.differenceToInput, 1e-3); // not the input
                EXPECT_LE(run.peak, 1.0);
                p.Stop();
            }
}

TEST(TubrixBundle, MonoOutputAndOversizedBlocksStayFinite)
{
    ASSERT_TRUE(TheModule().Loaded()) << TheModule().Error();
    Plugin p;
    // The maximum is set to 64 frames, and the run below opens with a block of 4096.
    ASSERT_EQ(p.Setup(48000, 64, V3_SAMPLE_64, V3_SPEAKER_M), V3_OK);
    // Blocks larger than the set-up maximum break the host's promise but must not break the plug-in.
    const PlayResult run = Play(p, 48000, V3_SAMPLE_64, {4096, 1, 64}, 1.4, 1);
    EXPECT_TRUE(run.finite);
    EXPECT_GT(run.peak, 1e-3);
}

TEST(TubrixBundle, BypassPassesTheInputAndReturns)
{
    ASSERT_TRUE(TheModule().Loaded()) << TheModule().Error();
    for (int32_t size : {V3_SAMPLE_32, V3_SAMPLE_64})
    {
        Plugin p;
        ASSERT_EQ(p.Setup(48000, 512, size), V3_OK);
        // The change sits at offset 0 of the first block after set-up. Without bypass the start-up
        // settle would mute this block, so the comparison also shows that bypass gets past the
        // muting.
        ParamChanges on;
        on.Add(kBypass, 0, 1.0);
        Block b(size, 1, 2, 512);
        for (int i = 0; i < 512; ++i)
            b.SetIn(0, i, Input(i, 48000));
        ASSERT_EQ(b.Run(p.inst->processor, &on, nullptr), V3_OK);
        // Equality is exact, with no tolerance: a bypass that faded, scaled or rounded the samples
        // would fail. Both outputs must carry the one mono input.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ(b.Out(c, i), b.In(0, i));

        // Bypass is switched off with the first block of the run, and 1.4 s leave time for the
        // settle and fade-in before the end of the measured half.
        ParamChanges off;
        off.Add(kBypass, 0, 0.0);
        const PlayResult run = Play(p, 48000, size, {512}, 1.4, 2, &off);
        EXPECT_TRUE(run.finite);
        EXPECT_GT(run.differenceToInput, 1e-3);
        EXPECT_GT(run.peak, 1e-3);
    }
}

TEST(TubrixBundle, StateMovesIntoASecondInstanceUnchanged)
{
    ASSERT_TRUE(TheModule().Loaded()) << TheModule().Error();
    Plugin a;
    ASSERT_EQ(a.Setup(48000, 256, V3_SAMPLE_32), V3_OK);
    ParamChanges on;
    on.Add(kBypass, 0, 1.0);
    // The bypass change reaches the plug-in through processing, so a short run comes before the
    // state is saved: 2400 frames, played as ten blocks of 256.
    Play(a, 48000, V3_SAMPLE_32, {256}, 0.05, 2, &on);
    const std::vector<uint8_t> saved = a.State();
    ASSERT_GE(saved.size(), 16u);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 4), "ATST");
    EXPECT_EQ(std::vector<uint8_t>(saved.begin() + 4, saved.begin() + 8), (std::vector<uint8_t>{1, 0, 0, 0}));
    int32_t length = 0;
    std::memcpy(&length, saved.data() + 8, 4);
    ASSERT_EQ(saved.size(), 12u + static_cast<std::size_t>(length) + 4u); // the bypass flag comes last
    EXPECT_EQ(std::vector<uint8_t>(saved.end() - 4, saved.end()), (std::vector<uint8_t>{1, 0, 0, 0}));
    const nlohmann::json doc = StateJson(saved);
    EXPECT_EQ(doc["format"], "com.brenvale.tubrix.plugin-state");
    EXPECT_EQ(doc["design"]["name"], "Tubrix default");

    Plugin b;
    // This instance has been created but never set up or activated, so a restore has to work in
    // that condition too.
    ASSERT_EQ(b.Restore(saved), V3_OK);
    // Compared byte for byte, which also requires that the JSON text is written in the same form
    // on both sides.
    EXPECT_EQ(b.State(), saved);
    // The controller has to report the restored bypass as well, or the host would show a value
    // other than the one in use.
    EXPECT_EQ((*b.inst->controller)->ctrl.get_parameter_normalised(b.inst->controller, kBypass), 1.0);

    // A damaged state is refused and changes nothing.
    std::vector<uint8_t> damaged = saved;
    // Spoils the first byte of the tag and leaves the length and text intact, so the refusal can
    // only come from the header.
    damaged[0] = 'X';
    Plugin c;
    // Taken from c itself before the attempt, so any trace of the refused state would show as a
    // difference.
    const std::vector<uint8_t> before = c.State();
    EXPECT_EQ(c.Restore(damaged), V3_FALSE);
    EXPECT_EQ(c.State(), before);
}

TEST(TubrixBundle, MidiControllerMovesAUserControl)
{
    ASSERT_TRUE(TheModule().Loaded()) << TheModule().Error();
    Plugin p;
    // The factory design with its "Gain" slider bound to controller 7.
    nlohmann::json doc = StateJson(p.State());
    std::string script = doc["design"]["script"];
    const std::string gainLine = "slider: \"Gain\"\n";
    const std::size_t at = script.find(gainLine);
    ASSERT_NE(at, std::string::npos) << script;
    // The binding goes on a line of its own straight after the slider's line, because the
    // insertion point lies behind that line's newline.
    script.insert(at + gainLine.size(), "[cc7]\n");
    doc["design"]["script"] = script;
    ASSERT_EQ(p.Restore(StateBytes(doc, false)), V3_OK);
    // Read after the restore, so it is the value the edited script starts with, not that of the
    // design before the edit.
    const double gainBefore = StateJson(p.State())["playerControlValues"][1];

    auto* map = p.inst->midiMapping;
    v3_param_id id = 0;
    // The arguments are bus 0, channel 0 and controller 7. The host then sends the controller as
    // an ordinary change of the parameter it gets back.
    ASSERT_EQ((*map)->map.get_midi_controller_assignment(map, 0, 0, 7, &id), V3_OK);
    EXPECT_EQ(id, kMidiCCBase + 7);

    ASSERT_EQ(p.Setup(48000, 256, V3_SAMPLE_32), V3_OK);
    Play(p, 48000, V3_SAMPLE_32, {256}, 0.02);
    // 0.5 arrives as controller value round(63.5) = 64, which a slider takes as round(6400 / 127) = 50.
    ParamChanges cc;
    cc.Add(id, 0, 0.5);
    Play(p, 48000, V3_SAMPLE_32, {256}, 0.02, 2, &cc);
    const nlohmann::json moved = StateJson(p.State());
    // Guards the next check: if the slider already stood at 50, the test would pass without the
    // controller moving anything.
    EXPECT_NE(gainBefore, 50.0);
    EXPECT_EQ(moved["playerControlValues"][1], 50.0);
    // The value is saved in two places, at the top level and inside the design, and both have to
    // follow the controller.
    EXPECT_EQ(moved["design"]["playerControlValues"][1], 50.0);
}

namespace
{
// 10 ms windows of the output's first channel.
std::vector<double> WindowLevels(const std::vector<double>& out, int window)
{
    std::vector<double> levels;
    // Whole windows only: a remainder shorter than window is dropped, so output shorter than one
    // window gives no levels at all.
    for (std::size_t i = 0; i + static_cast<std::size_t>(window) <= out.size(); i += static_cast<std::size_t>(window))
    {
        double energy = 0.0;
        for (int k = 0; k < window; ++k)
            energy += out[i + static_cast<std::size_t>(k)] * out[i + static_cast<std::size_t>(k)];
        // Mean square in decibels: a steady 0.1 gives 0.01, or -20 dB. The 1e-30 keeps the
        // logarithm finite for a silent window, which comes out as -300 dB.
        levels.push_back(10.0 * std::log10(energy / window + 1e-30));
    }
    return levels;
}

// Plays the guitar input for `seconds` through p, with `bad` in place of the input sample at `badAt`
// (none when badAt < 0), and returns the first output channel.
std::vector<double> PlayWithBadSample(Plugin& p, int32_t size, double seconds, long badAt, double bad)
{
    constexpr double rate = 48000.0;
    const long total = static_cast<long>(seconds * rate);
    std::vector<double> out;
    // Blocks stay at 256 frames, so the output is rounded up: 3 s is 144000 frames, played as 563
    // blocks, or 144128 frames.
    for (long frame = 0; frame < total; frame += 256)
    {
        Block b(size, 1, 2, 256);
        for (int i = 0; i < 256; ++i)
        {
            // frame + i is never negative, so a badAt of -1 matches no sample and gives the
            // undisturbed run.
            if (frame + i == badAt)
            {
                if (size == V3_SAMPLE_32)
                    b.in32[0][static_cast<std::size_t>(i)] = static_cast<float>(bad); // beyond float: infinity
                else
                    b.in64[0][static_cast<std::size_t>(i)] = bad;
            }
            else
            {
                b.SetIn(0, i, Input(frame + i, rate));
            }
        }
        EXPECT_EQ(b.Run(p.inst->processor, nullptr, nullptr), V3_OK);
        for (int i = 0; i < 256; ++i)
            out.push_back(b.Out(0, i));
    }
    return out;
}
} // namespace

TEST(TubrixBundle, ASingleBadInputSampleSilencesNothingFor0Point1Seconds)
{
    ASSERT_TRUE(TheModule().Loaded()) << TheModule().Error();
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    // 1e30 still fits a 32-bit sample, while 1e100 and above do not. In 64 bits they all fit, but
    // squaring 1e200 already overflows, and 1e308 lies close to the largest double.
    const double values[] = {1e30, -1e30, 1e100, 1e200, 1e280, 1e308, -1e308, kNaN, kInf, -kInf};
    constexpr long kBadAt = 96000; // 2 s in: settled and playing
    constexpr int kWindow = 480;   // 10 ms
    for (int32_t size : {V3_SAMPLE_32, V3_SAMPLE_64})
    {
        Plugin reference;
        ASSERT_EQ(reference.Setup(48000, 256, size), V3_OK);
        // The undisturbed levels depend on the sample size alone, so they are rendered once and
        // serve all ten bad values.
        const std::vector<double> expected = WindowLevels(PlayWithBadSample(reference, size, 3.0, -1, 0.0), kWindow);
        reference.Stop();
        for (double bad : values)
        {
            SCOPED_TRACE(testing::Message() << (size == V3_SAMPLE_32 ? 32 : 64) << " bit, " << bad);
            Plugin p;
            ASSERT_EQ(p.Setup(48000, 256, size), V3_OK);
            const std::vector<double> got = WindowLevels(PlayWithBadSample(p, size, 3.0, kBadAt, bad), kWindow);
            // Fatal on a mismatch, because the loop below uses one index for both lists.
            ASSERT_EQ(got.size(), expected.size());
            // From 0.1 s after the bad sample on, every 10 ms of output is within 1 dB of the undisturbed run.
            const std::size_t from = static_cast<std::size_t>((kBadAt + 4800) / kWindow + 1);
            for (std::size_t w = from; w < got.size(); ++w)
                ASSERT_NEAR(got[w], expected[w], 1.0) << "window at " << (w * kWindow - kBadAt) / 48000.0 << " s";
            p.Stop();
        }
    }
}

TEST(TubrixBundle, SilenceFlagsMarkExactlyTheAllZeroBlocks)
{
    ASSERT_TRUE(TheModule().Loaded()) << TheModule().Error();
    for (int32_t size : {V3_SAMPLE_32, V3_SAMPLE_64})
    {
        SCOPED_TRACE(size == V3_SAMPLE_32 ? "32 bit" : "64 bit");
        Plugin p;
        ASSERT_EQ(p.Setup(48000, 512, size), V3_OK);
        // Compares by value, so a negative zero counts as zero too.
        auto allZero = [](const Block& b, int c) {
            for (int i = 0; i < b.nFrames; ++i)
                if (b.Out(c, i) != 0.0)
                    return false;
            return true;
        };
        // Bit c of outputSilence belongs to channel c. The comparison works both ways: a flag on a
        // block with sound fails, and so does a missing flag on an all-zero block.
        auto check = [&](const Block& b, const char* what) {
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ((b.outputSilence >> c) & 1u, allZero(b, c) ? 1u : 0u) << what << ", channel " << c;
        };

        // The first block: the start-up settle holds the output, whatever comes in.
        Block first(size, 1, 2, 512);
        for (int i = 0; i < 512; ++i)
            first.SetIn(0, i, Input(i, 48000));
        ASSERT_EQ(first.Run(p.inst->processor, nullptr, nullptr), V3_OK);
        // 3 is both channel bits set.
        EXPECT_EQ(first.outputSilence & 3u, 3u) << "muted by the start-up settle";
        check(first, "start-up");

        // Playing: sound on both outputs, no flag.
        long frame = 512;
        // Declared outside the loop so that the last block played, about 2 s in, can be examined
        // afterwards.
        Block live(size, 1, 2, 512);
        for (; frame < 48000 * 2; frame += 512)
        {
            live = Block(size, 1, 2, 512);
            for (int i = 0; i < 512; ++i)
                live.SetIn(0, i, Input(frame + i, 48000));
            ASSERT_EQ(live.Run(p.inst->processor, nullptr, nullptr), V3_OK);
            check(live, "playing");
        }
        EXPECT_EQ(live.outputSilence & 3u, 0u);

        // Silent input after the tail: the blocks that come out all zeros are flagged, and the amp does
        // come to rest at zero.
        bool sawSilent = false;
        // At most 1875 blocks, about 20 s, and the loop ends early at the first block with both
        // channels flagged.
        for (int k = 0; k < 48000 * 20 / 512 && !sawSilent; ++k)
        {
            // No input is set, so the block serves as silence.
            Block quiet(size, 1, 2, 512);
            ASSERT_EQ(quiet.Run(p.inst->processor, nullptr, nullptr), V3_OK);
            check(quiet, "tail");
            sawSilent = (quiet.outputSilence & 3u) == 3u;
        }
        EXPECT_TRUE(sawSilent) << "the output never came to rest at zero";

        // Bypassed: the input comes through; one sample at the end of the block is enough to clear the flag.
        ParamChanges on;
        on.Add(kBypass, 0, 1.0);
        Block bypassed(size, 1, 2, 64);
        ASSERT_EQ(bypassed.Run(p.inst->processor, &on, nullptr), V3_OK);
        EXPECT_EQ(bypassed.outputSilence & 3u, 3u);
        // No parameter change goes in with this block: bypass has to hold from the block before.
        Block lastSample(size, 1, 2, 64);
        // Sample 63 is the last of 64, so a scan that stopped early would leave the flag set.
        lastSample.SetIn(0, 63, 0.25);
        ASSERT_EQ(lastSample.Run(p.inst->processor, nullptr, nullptr), V3_OK);
        EXPECT_EQ(lastSample.outputSilence & 3u, 0u);
        check(lastSample, "bypassed");
        p.Stop();
    }
}

TEST(TubrixBundle, ARestoreWithAnotherOversamplingFactorStaysSilentOnSilence)
{
    ASSERT_TRUE(TheModule().Loaded()) << TheModule().Error();
    struct Case
    {
        int from;
        int to;
    };
    // Goes up from 1x and down to a lower factor, since a restore may change the factor in either
    // direction.
    const Case cases[] = {{1, 2}, {1, 4}, {1, 8}, {4, 1}, {8, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << "x to " << c.to << "x");
        Plugin p;
        ASSERT_EQ(p.Setup(48000, 256, V3_SAMPLE_64), V3_OK);
        // The document starts as the instance's own state, so the two restores below differ in the
        // oversampling factor alone.
        nlohmann::json doc = StateJson(p.State());
        doc["oversampling"] = c.from;
        ASSERT_EQ(p.Restore(StateBytes(doc, false)), V3_OK);
        // Feeds blocks without input and returns the largest magnitude over both channels. 2 s is
        // 375 blocks of 256 frames.
        auto silence = [&](double seconds) {
            double peak = 0.0;
            for (long f = 0; f < static_cast<long>(seconds * 48000); f += 256)
            {
                Block b(V3_SAMPLE_64, 1, 2, 256);
                EXPECT_EQ(b.Run(p.inst->processor, nullptr, nullptr), V3_OK);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        peak = std::max(peak, std::fabs(b.Out(ch, i)));
            }
            return peak;
        };
        // The peak is ignored here: this run just brings the plug-in to rest, so that what is
        // measured after the second restore comes from the change of factor.
        silence(2.0); // start-up settle and rest
        doc["oversampling"] = c.to;
        ASSERT_EQ(p.Restore(StateBytes(doc, false)), V3_OK);
        // Unmuted, as every restore: the output itself must stay below -80 dBFS.
        EXPECT_LT(silence(2.0), 1e-4);
        p.Stop();
    }
}

namespace
{
// Renders `seconds` of the test input (scaled by `level`, starting at `firstFrame`) in blocks of
// `block` frames; both output channels one after the other.
std::vector<double> Render(Plugin& p, double rate, int block, double seconds, double level = 1.0, long firstFrame = 0)
{
    std::vector<double> out;
    const long total = static_cast<long>(seconds * rate);
    for (long frame = 0; frame < total; frame += block)
    {
        // The last block is shortened, so exactly total frames are rendered. At 44100 Hz, 2.5 s is
        // 110250 frames: 215 blocks of 512 and one of 170.
        const int n = static_cast<int>(std::min<long>(block, total - frame));
        Block b(V3_SAMPLE_32, 1, 2, n);
        for (int i = 0; i < n; ++i)
            b.SetIn(0, i, level * Input(firstFrame + frame + i, rate));
        EXPECT_EQ(b.Run(p.inst->processor, nullptr, nullptr), V3_OK);
        // The channels follow one another within each block, not over the whole render, so two
        // results can be compared only when they were made with the same block size.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                out.push_back(b.Out(c, i));
    }
    return out;
}

double LargestDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    // Results of different length count as infinitely far apart, so no tolerance lets them pass.
    // Two empty ones differ by 0.
    double d = a.size() == b.size() ? 0.0 : std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

double Peak(const std::vector<double>& x)
{
    double peak = 0.0;
    for (double v : x)
        peak = std::max(peak, std::fabs(v));
    return peak;
}
} // namespace

// A host stops and starts a plug-in to render afresh (an offline render, a bounce): what comes out
// after the restart, and after any order of set-up calls, is what a new instance set up once at that
// rate and block size gives for the same input.
TEST(TubrixBundle, ARestartRendersAsANewInstanceDoes)
{
    ASSERT_TRUE(TheModule().Loaded()) << TheModule().Error();
    constexpr double kRate = 44100.0;
    constexpr int kBlockSize = 512;
    constexpr double kSeconds = 2.5;
    const v3_speaker_arrangement mono = V3_SPEAKER_M, stereo = V3_SPEAKER_L | V3_SPEAKER_R;

    Plugin fresh;
    ASSERT_EQ(fresh.Setup(kRate, kBlockSize, V3_SAMPLE_32), V3_OK);
    const std::vector<double> reference = Render(fresh, kRate, kBlockSize, kSeconds);
    // Two silent renders would match each other, so the comparisons below mean something only if
    // the reference carries sound.
    ASSERT_GT(Peak(reference), 1e-3); // it plays

    // Changes the rate and block size alone and does not activate, so the cases can place this
    // call anywhere in their order.
    auto setupProcessing = [](Plugin& p, double rate, int block) {
        v3_process_setup setup{V3_REALTIME, V3_SAMPLE_32, block, rate};
        return (*p.inst->processor)->proc.setup_processing(p.inst->processor, &setup);
    };
    // The last two steps of Setup, for cases that made the earlier calls themselves or start again
    // after a Stop.
    auto activate = [](Plugin& p) {
        EXPECT_EQ((*p.inst->component)->comp.set_active(p.inst->component, 1), V3_OK);
        EXPECT_EQ((*p.inst->processor)->proc.set_processing(p.inst->processor, 1), V3_OK);
    };
    auto arrange = [&](Plugin& p) {
        v3_speaker_arrangement in = mono, out = stereo;
        return (*p.inst->processor)->proc.set_bus_arrangements(p.inst->processor, &in, 1, &out, 1);
    };

    struct Case
    {
        const char* what;
        // An ASSERT that fails inside one of these functions leaves just that function. The test
        // is then marked as failed but still goes on to the render.
        std::function<void(Plugin&)> before; // what the instance went through before the render
    };
    const Case cases[] = {
        {"render, stop, start",
         [&](Plugin& p) {
             ASSERT_EQ(p.Setup(kRate, kBlockSize, V3_SAMPLE_32), V3_OK);
             // Twice as loud and from another point of the input than the render under test, so
             // anything carried over the restart would show in the comparison.
             Render(p, kRate, kBlockSize, 1.3, 2.0, 12345);
             p.Stop();
             activate(p);
         }},
        {"render, stop, set-up at another rate and block size, then at this one, start",
         [&](Plugin& p) {
             ASSERT_EQ(p.Setup(96000.0, 256, V3_SAMPLE_32), V3_OK);
             Render(p, 96000.0, 256, 0.7, 2.0);
             p.Stop();
             // This set-up is never activated. The next one replaces it, and nothing of the 48000
             // Hz or 1024 frames may remain.
             ASSERT_EQ(setupProcessing(p, 48000.0, 1024), V3_OK);
             ASSERT_EQ(p.Setup(kRate, kBlockSize, V3_SAMPLE_32), V3_OK);
         }},
        {"processing stopped and started while active",
         [&](Plugin& p) {
             ASSERT_EQ(p.Setup(kRate, kBlockSize, V3_SAMPLE_32), V3_OK);
             Render(p, kRate, kBlockSize, 0.9, 2.0, 777);
             // The component stays active throughout, so stopping and starting the processing has
             // to be enough to clear what was played.
             EXPECT_EQ((*p.inst->processor)->proc.set_processing(p.inst->processor, 0), V3_OK);
             EXPECT_EQ((*p.inst->processor)->proc.set_processing(p.inst->processor, 1), V3_OK);
         }},
        {"set-up at another rate, then this rate, arrangement last",
         [&](Plugin& p) {
             ASSERT_EQ(setupProcessing(p, 48000.0, kBlockSize), V3_OK);
             ASSERT_EQ(setupProcessing(p, kRate, kBlockSize), V3_OK);
             // The arrangement normally comes before the set-up; here it follows, and must not
             // undo the rate and block size already given.
             ASSERT_EQ(arrange(p), V3_OK);
             activate(p);
         }},
        {"activated, deactivated, set up again at this rate",
         [&](Plugin& p) {
             // Activated at another rate without playing a block, so what has to be replaced comes
             // from the activation itself.
             ASSERT_EQ(setupProcessing(p, 96000.0, 128), V3_OK);
             activate(p);
             p.Stop();
             ASSERT_EQ(arrange(p), V3_OK);
             ASSERT_EQ(setupProcessing(p, kRate, kBlockSize), V3_OK);
             activate(p);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Plugin p;
        c.before(p);
        const std::vector<double> again = Render(p, kRate, kBlockSize, kSeconds);
        // The reference comes from an instance that was set up once, so one comparison serves all
        // five histories.
        EXPECT_LE(LargestDifference(again, reference), 1e-6);
        // The start is as silent as a new instance's: no tail of the audio before.
        EXPECT_EQ(Peak(std::vector<double>(again.begin(), again.begin() + 2048)), 0.0);
        p.Stop();
    }

    // Rendering the same input twice gives the same result.
    Plugin twice;
    ASSERT_EQ(twice.Setup(kRate, kBlockSize, V3_SAMPLE_32), V3_OK);
    const std::vector<double> first = Render(twice, kRate, kBlockSize, kSeconds);
    twice.Stop();
    activate(twice);
    // Measured against the same instance's first render instead of the reference, with a stop and
    // a start in between and no new set-up.
    EXPECT_LE(LargestDifference(Render(twice, kRate, kBlockSize, kSeconds), first), 1e-6);
    twice.Stop();
}
