/*
 * Checks how an instance is saved into a host's chunk and brought back from one: a 12-byte header
 * (tag, version, text length) followed by one line of JSON. Chunks come either from another
 * instance's save or from bytes assembled here, so that a test can bend one header field and keep
 * the rest valid. Restored fields are read directly from the instance, while tests of the audio
 * side run blocks through a TestHost, because a restore reaches the audio only at a block
 * boundary. The later tests cover the output mute around a restored amplifier switch and the size
 * limit on restored designs.
 */
#include <climits>
#include <filesystem>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "design/design_file.h"
#include "design/plugin_state.h"
#include "plugin/host_state.h"
#include "tubrix_test_host.h"

namespace
{
// One input, two outputs and no audio blocks: what a restore publishes for the audio side stays in
// pendingSnapshot, where a test can read it.
std::unique_ptr<Tubrix> MakePlug()
{
    auto plug = std::make_unique<Tubrix>(InstanceInfo{EIdleTimerMode::kHostDriven, 48000.0});
    plug->SetChannelConnections(1, 2);
    return plug;
}

// Shifts the low byte out first, so the layout does not depend on the machine's byte order: 1 is
// stored as 01 00 00 00.
void PutLE32(std::vector<std::uint8_t>& bytes, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A chunk as the product writes it, with every header field under the test's control.
IByteChunk Chunk(const std::string& text, std::int64_t length = -1, std::uint32_t version = 1,
                 const char* magicBytes = "ATST", const std::string& prefix = "", const std::string& suffix = "")
{
    std::vector<std::uint8_t> bytes(prefix.begin(), prefix.end());
    // Exactly four bytes are copied, without a terminator, so magicBytes must point at four or
    // more characters.
    bytes.insert(bytes.end(), magicBytes, magicBytes + 4);
    PutLE32(bytes, version);
    // A negative length means the real text size. To store a negative L, pass its 32-bit pattern
    // as a positive number: 0x80000000 is stored as 00 00 00 80, which reads back as INT32_MIN.
    PutLE32(bytes, static_cast<std::uint32_t>(length < 0 ? static_cast<std::int64_t>(text.size()) : length));
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.insert(bytes.end(), suffix.begin(), suffix.end());
    IByteChunk chunk;
    chunk.PutBytes(bytes.data(), static_cast<int>(bytes.size()));
    return chunk;
}

// Goes past any instance, so states with unfitted values or oversized designs can be written. Use
// valid UTF-8 here: dump() in its default mode throws on a string with bad bytes.
std::string StateText(const PluginState& state)
{
    return PluginStateToJson(state).dump();
}

// Gives the design and the instance the same control values. The design takes its copy first,
// because the last line moves the vector away.
PluginState StateWithScript(const std::string& script, std::vector<double> values)
{
    PluginState s;
    s.design.script = script;
    s.design.playerControlValues = values;
    s.instance.playerControlValues = std::move(values);
    return s;
}

nlohmann::json SavedDocument(const Tubrix& plug)
{
    IByteChunk chunk;
    // EXPECT, not ASSERT: a fatal assertion returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(plug.SerializeState(chunk));
    std::int32_t length = 0;
    // The length sits at offset 8, after the tag and the version, and the text starts at 12.
    // Parsing takes exactly that many bytes, as the text has no terminator.
    chunk.Get(&length, 8);
    const char* text = reinterpret_cast<const char*>(chunk.GetData()) + 12;
    return nlohmann::json::parse(text, text + length);
}

TEST(HostState, ChunkLayout)
{
    auto plug = MakePlug();
    IByteChunk chunk;
    ASSERT_TRUE(plug->HostGetState(chunk));
    ASSERT_GE(chunk.Size(), 12);
    const std::uint8_t* b = chunk.GetData();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), 4), "ATST");
    EXPECT_EQ(b[4], 1);
    // The OR is zero only when all three bytes are, so together with b[4] this pins the version to
    // a little-endian 1.
    EXPECT_EQ(b[5] | b[6] | b[7], 0);
    std::int32_t length = 0;
    chunk.Get(&length, 8);
    EXPECT_EQ(chunk.Size(), 12 + length); // no parameter block: the plug-in has no host parameters
    const std::string text(reinterpret_cast<const char*>(b) + 12, static_cast<std::size_t>(length));
    EXPECT_EQ(text.find('\n'), std::string::npos); // compact
    const auto doc = nlohmann::json::parse(text);
    EXPECT_EQ(doc.at("format"), "com.brenvale.tubrix.plugin-state");
}

TEST(HostState, SaveAndRestoreGiveTheSameInstance)
{
    auto a = MakePlug();
    {
        std::lock_guard<std::mutex> lock(a->designMutex);
        a->pluginState.design.name = "Round trip";
        a->pluginState.design.knobs[2] = 12.5;
        a->pluginState.design.inputGainDb = 6.0;
        a->pluginState.instance.oversampling = 2;
        a->pluginState.instance.amplifierEnabled = false;
        a->pluginState.instance.playerView = false;
        a->pluginState.instance.playerControlValues = {0.0, 10.0, 20.0};
        a->pluginState.design.playerControlValues = {0.0, 10.0, 20.0};
    }
    // The modified mark has to travel in the chunk as well: b is expected to be dirty after the
    // restore, though nothing was edited there.
    a->dirty = true;
    // The comparisons below take a's instance state as the expected values. A save leaves
    // pluginState untouched, as the end of this test requires, so the state is brought up to date
    // explicitly first.
    a->SyncInstanceState();
    IByteChunk chunk;
    ASSERT_TRUE(a->HostGetState(chunk));

    auto b = MakePlug();
    // Clears whatever command construction may have left, so that a nonzero command further down
    // can only come from the restore.
    b->muteFade.command.store(0);
    ASSERT_TRUE(b->HostLoadState(chunk));
    EXPECT_EQ(b->pluginState.design, a->pluginState.design);
    const InstanceState& ia = a->pluginState.instance;
    const InstanceState& ib = b->pluginState.instance;
    EXPECT_EQ(ib.playerControlValues, ia.playerControlValues);
    EXPECT_EQ(ib.oversampling, 2);
    EXPECT_FALSE(ib.amplifierEnabled);
    EXPECT_FALSE(ib.playerView);
    EXPECT_EQ(ib.factoryCollection, ia.factoryCollection);
    EXPECT_EQ(ib.activePresetFactory, ia.activePresetFactory);
    EXPECT_EQ(ib.activePresetFilename, ia.activePresetFilename);
    EXPECT_EQ(ib.currentDesignPath, ia.currentDesignPath);
    EXPECT_EQ(b->presetCollection, a->presetCollection);
    EXPECT_EQ(b->currentDesignPath, a->currentDesignPath);
    EXPECT_EQ(b->activePresetIsFactory, a->activePresetIsFactory);
    EXPECT_EQ(b->baselineDesign, a->baselineDesign);
    EXPECT_TRUE(b->hasBaseline);
    EXPECT_TRUE(b->dirty);

    // The audio side follows at block boundaries, without a mute: the trims with the engine settings.
    ASSERT_NE(b->pendingSnapshot.load(), nullptr);
    // The snapshot carries a linear gain, not decibels: 6 dB is 10^(6/20), about 1.995.
    EXPECT_DOUBLE_EQ(b->pendingSnapshot.load()->inputTrimGain, std::pow(10.0, 6.0 / 20.0));
    EXPECT_FALSE(b->amplifierEnabled.load());
    EXPECT_EQ(b->muteFade.command.load(), 0u);
    ASSERT_NE(b->pendingSnapshot.load(), nullptr);
    EXPECT_EQ(b->pendingSnapshot.load()->oversampling, 2);
    EXPECT_FALSE(b->pendingSnapshot.load()->structuralChange);

    // A save changes nothing in the instance.
    const PluginState before = a->pluginState;
    IByteChunk again;
    ASSERT_TRUE(a->HostGetState(again));
    EXPECT_EQ(a->pluginState, before);
}

// Each case gets its own instance, so one that wrongly accepts a chunk cannot affect the next.
// Both the return value of -1 and the untouched state are checked, since a restore that fails
// halfway could still have changed something.
TEST(HostState, MalformedChunksAreRefusedAndChangeNothing)
{
    PluginState valid;
    valid.design.name = "Not loaded";
    const std::string text = StateText(valid);
    const IByteChunk good = Chunk(text);

    struct Case
    {
        const char* what;
        IByteChunk chunk;
        // Where HostSetState begins to read. HostLoadState takes no position, so it is tried only
        // for the cases that start at 0.
        int startPos;
    };
    // Where the text is the valid one, only the header field or the start position can be the
    // reason for the refusal. The cases with other text have a correct header, so there the text
    // itself must be refused.
    std::vector<Case> cases = {
        {"wrong magic", Chunk(text, -1, 1, "TSTA"), 0},
        {"version 2", Chunk(text, -1, 2), 0},
        {"version 0", Chunk(text, -1, 0), 0},
        {"L = 0", Chunk(text, 0), 0},
        {"negative L", Chunk(text, -1 & 0xFFFFFFFFll), 0},
        {"L past the end", Chunk(text, static_cast<std::int64_t>(text.size()) + 1), 0},
        {"L = INT32_MAX", Chunk(text, INT32_MAX), 0},
        {"empty text", Chunk(""), 0},
        {"not JSON", Chunk("{\"format\":"), 0},
        {"not a state", Chunk("{\"a\":1}"), 0},
        {"JSON array", Chunk("[1,2,3]"), 0},
        {"negative start", good, -1},
        {"start past the end", good, good.Size() + 1},
    };
    // INT32_MIN as L: the end lies before the chunk.
    cases.push_back({"L = INT32_MIN", Chunk(text, 0x80000000ll), 0});
    // Sizes 0 to 11 cut the header at every possible byte, including an entirely empty chunk.
    for (int size = 0; size < 12; ++size)
    {
        IByteChunk truncated;
        truncated.PutBytes(good.GetData(), size);
        cases.push_back({"truncated header", truncated, 0});
    }

    for (const Case& c : cases)
    {
        auto plug = MakePlug();
        // An accepted restore clears the received marks, so a mark that survives shows that the
        // refusal came before that step.
        plug->midiCC.SetReceived(7);
        const PluginState before = plug->pluginState;
        const double trim = plug->inputTrimGain.load();
        EXPECT_EQ(plug->HostSetState(c.chunk, c.startPos), -1) << c.what;
        EXPECT_EQ(plug->pluginState, before) << c.what;
        EXPECT_TRUE(plug->midiCC.Received(7)) << c.what;
        EXPECT_EQ(plug->inputTrimGain.load(), trim) << c.what;
        if (c.startPos == 0)
        {
            EXPECT_FALSE(plug->HostLoadState(c.chunk)) << c.what;
        }
    }
}

TEST(HostState, ReadsAtItsStartAndReturnsThePositionAfterItsData)
{
    PluginState s;
    s.design.name = "Offset";
    const std::string text = StateText(s);
    const IByteChunk chunk = Chunk(text, -1, 1, "ATST", "prefix", "BYPS"); // wrapper data on both sides
    auto plug = MakePlug();
    // The result is an absolute position in the chunk, not a count of bytes read: 6 for the
    // prefix, 12 for the header, then the text. The four bytes behind it are left to the caller.
    EXPECT_EQ(plug->HostSetState(chunk, 6), 6 + 12 + static_cast<int>(text.size()));
    EXPECT_EQ(plug->pluginState.design.name, "Offset");
}

TEST(HostState, RestoredValuesAreFittedToTheRestoredScript)
{
    const std::string script = "slider: \"A\"\nbass = x\nswitch,3:\"B\"\ntreble = 1, 2, 3\nslider: \"C\"\nmid = x\n";
    PluginState s = StateWithScript(script, {140.0, 2.6});
    auto plug = MakePlug();
    ASSERT_GE(plug->HostSetState(Chunk(StateText(s)), 0), 0);
    // 140 is limited to the slider's top of 100, 2.6 becomes 2, the last position of a three-way
    // switch counted from 0, and the third control, which has no stored value, gets 50.
    EXPECT_EQ(plug->pluginState.instance.playerControlValues, (std::vector<double>{100.0, 2.0, 50.0}));
    EXPECT_EQ(plug->pluginState.design.playerControlValues, (std::vector<double>{100.0, 2.0, 50.0}));

    // A script line without a control above it leaves no control to hold the 30, so both value
    // lists end up empty. The restore is still accepted and the script text is kept as written, so
    // the user's work is not lost.
    PluginState broken = StateWithScript("bass = x\n", {30.0});
    ASSERT_GE(plug->HostSetState(Chunk(StateText(broken)), 0), 0);
    EXPECT_TRUE(plug->pluginState.instance.playerControlValues.empty());
    EXPECT_TRUE(plug->pluginState.design.playerControlValues.empty());
    EXPECT_EQ(plug->pluginState.design.script, "bass = x\n");
}

// A value held by a controller goes into the saved document, 127 becoming 100, while pluginState
// keeps the 50 set by the edit. Code that needs the audible value therefore cannot read it from
// pluginState alone.
TEST(HostState, ControllerHeldValuesAreSavedAndRestoredValuesWin)
{
    TestHost host;
    Tubrix& plug = *host.plug;
    host.Edit([](PluginState& s) {
        s.design.script = "slider: \"Bass\"\n[cc7]\nbass = x\n";
        s.design.playerControlValues = {50.0};
        s.instance.playerControlValues = {50.0};
    });
    host.Block(64);
    plug.ProcessMidiMsg(IMidiMsg::ControlChange(7, 127));
    host.Block(64);
    ASSERT_TRUE(plug.midiCC.Received(7));

    const nlohmann::json doc = SavedDocument(plug);
    EXPECT_EQ(doc.at("playerControlValues"), nlohmann::json::array({100.0}));
    EXPECT_EQ(doc.at("design").at("playerControlValues"), nlohmann::json::array({100.0}));
    EXPECT_EQ(plug.pluginState.instance.playerControlValues, (std::vector<double>{50.0}));

    IByteChunk chunk;
    ASSERT_TRUE(plug.SerializeState(chunk));
    ASSERT_TRUE(plug.HostLoadState(chunk));
    // With the mark still set, the old controller position could go on overriding the restored
    // value. The controller has to move again before it takes over.
    EXPECT_FALSE(plug.midiCC.Received(7));
    EXPECT_EQ(plug.pluginState.instance.playerControlValues, (std::vector<double>{100.0}));
}

TEST(HostState, InvalidUtf8InATextStillSaves)
{
    auto plug = MakePlug();
    {
        std::lock_guard<std::mutex> lock(plug->designMutex);
        // 0xFF and 0xFE never occur in UTF-8, and the 0xC3 below is a lead byte without its
        // continuation. JSON output must be valid UTF-8, so the save has to replace such bytes
        // instead of failing.
        plug->pluginState.design.name = "Amp \xff\xfe";
        plug->pluginState.design.script = "\xc3";
    }
    IByteChunk chunk;
    ASSERT_TRUE(plug->HostGetState(chunk));
    const nlohmann::json doc = SavedDocument(*plug);
    EXPECT_EQ(doc.at("design").at("name"), "Amp \xef\xbf\xbd\xef\xbf\xbd"); // U+FFFD for each bad byte
    auto other = MakePlug();
    EXPECT_TRUE(other->HostLoadState(chunk));
}

TEST(HostState, FailedAppendReportsFailure)
{
    auto plug = MakePlug();
    // The limits stop the write at different stages: 0 before the tag, 4 after it, 8 after the
    // version, 12 after the length and 40 inside the text. Each time the chunk must end up empty,
    // so that a host cannot store half a state.
    for (int limit : {0, 4, 8, 12, 40})
    {
        IByteChunk chunk;
        chunk.SetSizeLimit(limit);
        EXPECT_FALSE(plug->HostGetState(chunk)) << limit;
        EXPECT_EQ(chunk.Size(), 0) << limit;
    }
}

// The stored name is joined to the instance's own folder, with one separator whether or not the
// folder ends in a slash. A name with a path in it, or a missing folder, gives no active preset,
// but the restore itself still succeeds. A backslash counts as a separator too.
TEST(HostState, ActivePresetComesBackOnlyAsAPlainNameInAKnownFolder)
{
    struct Case
    {
        const char* fileName;
        const char* userFolder;
        std::string expected;
    } cases[] = {
        {"Crunch.tbx", "/presets/user", "/presets/user/Crunch.tbx"},
        {"Crunch.tbx", "/presets/user/", "/presets/user/Crunch.tbx"},
        {"Crunch.tbx", "", ""},
        {"../../etc/passwd", "/presets/user", ""},
        {"/abs/Crunch.tbx", "/presets/user", ""},
        {"..", "/presets/user", ""},
        {"sub\\Crunch.tbx", "/presets/user", ""},
    };
    for (const Case& c : cases)
    {
        PluginState s;
        s.instance.factoryCollection = false;
        s.instance.activePresetFactory = false;
        s.instance.activePresetFilename = c.fileName;
        auto plug = MakePlug();
        // Set before the load, because the restore builds the preset path from it.
        plug->userFolder = c.userFolder;
        ASSERT_TRUE(plug->HostLoadState(Chunk(StateText(s)))) << c.fileName;
        EXPECT_EQ(plug->activePresetPath, c.expected) << c.fileName << " in " << c.userFolder;
        EXPECT_EQ(plug->presetCollection, PresetCollection::User);
        if (c.expected.empty())
        {
            EXPECT_EQ(plug->presetIndex, 0u);
        }
    }
}

// With hasPresetBaseline false, the restored design becomes its own baseline, which leaves later
// edits something to be compared with.
TEST(HostState, WithoutAStoredBaselineTheRestoredDesignIsTheBaseline)
{
    PluginState s;
    s.design.name = "Own baseline";
    s.instance.hasPresetBaseline = false;
    s.instance.presetModified = false;
    auto plug = MakePlug();
    ASSERT_TRUE(plug->HostLoadState(Chunk(StateText(s))));
    EXPECT_TRUE(plug->hasBaseline);
    EXPECT_EQ(plug->baselineDesign, plug->pluginState.design);
    EXPECT_FALSE(plug->dirty);
}

TEST(HostState, RestoreDoesNotReArmTheSettle)
{
    TestHost host;
    host.SettleToRunning();
    ASSERT_EQ(host.plug->startupSettle.state, StartupSettle::Running);
    IByteChunk chunk;
    ASSERT_TRUE(host.plug->HostGetState(chunk));
    ASSERT_TRUE(host.plug->HostLoadState(chunk));
    // The block lets the audio side take up the restore. A settle armed again would show here as a
    // state other than Running, and would hold back the output in the middle of playing.
    host.Block(512, Noise);
    EXPECT_EQ(host.plug->startupSettle.state, StartupSettle::Running);
}

// Of these, only the absolute path with forward slashes is usable. Resource names, relative paths,
// drive letters and network shares are refused, so a restored session cannot direct a save to a
// place that depends on the current folder.
TEST(SavePathRules, RestoredPathsUsableAsSaveTargets)
{
    struct Case
    {
        const char* path;
        bool usable;
    } cases[] = {
        {"/home/u/Documents/Tubrix/Presets/A.tbx", true},
        {"tubrix-resource://Default.tbx", false},
        {"Presets/A.tbx", false},
        {"A.tbx", false},
        {"C:\\Users\\u\\Documents\\A.tbx", false},
        {"\\\\server\\share\\A.tbx", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUsableSavePath(c.path), c.usable) << c.path;
}

// A plain name is not empty, is neither "." nor "..", and contains no slash of either kind. Spaces
// and further dots are fine.
TEST(SavePathRules, PlainFileNames)
{
    struct Case
    {
        const char* name;
        bool plain;
    } cases[] = {{"A.tbx", true}, {"My amp 2.tbx", true}, {"", false}, {".", false},
                 {"..", false}, {"a/b.tbx", false}, {"a\\b.tbx", false}, {"/a.tbx", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsPlainFileName(c.name), c.plain) << c.name;
}
} // namespace

namespace
{
// A chunk as another instance saves it, with the amplifier switch as given.
IByteChunk StateWithAmplifier(bool on)
{
    auto source = MakePlug();
    source->pluginState.instance.amplifierEnabled = on;
    IByteChunk chunk;
    EXPECT_TRUE(source->HostGetState(chunk));
    return chunk;
}

// Runs one block and then more until the output mute is at rest at full gain.
void UntilUnmuted(TestHost& host)
{
    // The first block runs unconditionally: a switch just requested is picked up only there, and
    // until then the fade still looks idle. The loop then gives up after 100 more blocks without
    // reporting it, so a test's own checks must catch a mute that never ends.
    host.Block(512, Noise);
    for (int k = 0; k < 100 && !(host.plug->muteFade.state == OutputMuteFade::Idle && host.plug->muteFade.gain == 1.0);
         ++k)
        host.Block(512, Noise);
}
} // namespace

// A switch made in the editor fades through a mute to hide the jump, while one that comes with a
// restore must sound right from frame 0, even while the start-up settle is holding the output.
TEST(HostState, RestoredAmplifierSwitchPlaysFromTheFirstFrame)
{
    enum class By
    {
        Restore,
        Editor
    };
    struct Case
    {
        const char* what;
        bool runFirst;     // the start-up settle has finished before the switch
        bool from;
        By by;
        bool expectMuted;
    };
    const Case cases[] = {
        {"restore on to off", true, true, By::Restore, false},
        {"restore off to on", true, false, By::Restore, false},
        {"restore on to off during the start-up settle", false, true, By::Restore, false},
        {"editor on to off", true, true, By::Editor, true},
        {"editor off to on", true, false, By::Editor, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestHost host;
        if (c.runFirst)
        {
            host.SettleToRunning();
            // The instance starts with the amplifier on, so only the cases that begin with it off
            // need this. It is an editor switch and mutes the output, hence the wait that follows.
            if (!c.from)
                host.plug->SetAmplifierEnabled(false);
            UntilUnmuted(host);
        }
        else
        {
            host.Block(64, Noise); // arms the settle, which holds the output
            ASSERT_TRUE(host.plug->startupSettle.Gated());
        }
        if (c.by == By::Restore)
            ASSERT_TRUE(host.plug->HostLoadState(StateWithAmplifier(!c.from)));
        else
            host.plug->SetAmplifierEnabled(!c.from);
        host.Block(512, Noise);
        ASSERT_EQ(host.plug->amplifierEnabled.load(), !c.from);
        if (c.expectMuted)
        {
            EXPECT_EQ(host.out[0][0], 0.0);
            EXPECT_NE(host.plug->muteFade.state, static_cast<std::uint32_t>(OutputMuteFade::Idle));
        }
        else if (c.from)
        {
            // Amplifier off: the output is the input, every frame.
            EXPECT_EQ(host.out[0], host.in[0]);
            // The single input feeds both outputs when the amplifier is off.
            EXPECT_EQ(host.out[1], host.in[0]);
        }
        else
        {
            EXPECT_EQ(host.plug->muteFade.state, static_cast<std::uint32_t>(OutputMuteFade::Idle));
            EXPECT_EQ(host.plug->muteFade.gain, 1.0);
            // Full gain alone would not show that sound comes out, so the first sample must be
            // nonzero as well.
            EXPECT_NE(host.out[0][0], 0.0);
        }
    }
}

// The exemption from the mute belongs to one restored switch and must not outlive it. Here the
// restore changes nothing, so there is no switch to use the exemption up, and the player's next
// one must still be muted.
TEST(HostState, ARestoreThatKeepsTheSwitchLeavesTheNextEditorSwitchMuted)
{
    TestHost host;
    host.SettleToRunning();
    ASSERT_TRUE(host.plug->HostLoadState(StateWithAmplifier(true))); // already on
    host.Block(512, Noise);
    host.plug->SetAmplifierEnabled(false);
    host.Block(512, Noise);
    EXPECT_EQ(host.out[0][0], 0.0);

    // A restore's switch the audio thread never saw (switched back by the player before the next block)
    // does not spare the player's next switch either.
    host.plug->SetAmplifierEnabled(true);
    UntilUnmuted(host);
    // Off by restore and on again by the player, with no block in between: the audio side sees the
    // amplifier on throughout. An exemption left over from this would let the switch after the
    // next block through unmuted.
    ASSERT_TRUE(host.plug->HostLoadState(StateWithAmplifier(false)));
    host.plug->SetAmplifierEnabled(true);
    host.Block(512, Noise);
    host.plug->SetAmplifierEnabled(false);
    host.Block(512, Noise);
    EXPECT_EQ(host.out[0][0], 0.0);
}

namespace
{
// The design padded by its description to exactly `bytes` by the design file limit's measure.
Design DescribedTo(Design d, std::size_t bytes)
{
    // The description is emptied before measuring, so the rest of the design is what gets counted,
    // and each 'x' then adds one byte. If the rest measures 400 bytes, the padding is bytes - 400.
    // The rest must not exceed `bytes`, or the unsigned subtraction wraps to a huge length.
    d.description.clear();
    d.description.assign(bytes - DesignFileBytesAtMost(d), 'x');
    return d;
}
} // namespace

TEST(HostState, OnlyAStateWhoseDesignsFitADesignFileIsTaken)
{
    const std::string script = "slider: \"Gain\"\ngain = x\nslider: \"Volume\"\nmaster = x";
    PluginState atLimit = StateWithScript(script, {20.0, 30.0});
    atLimit.design.name = "At the limit";
    // Padding comes after the name, script and values are set, since they all count towards the
    // limit.
    atLimit.design = DescribedTo(atLimit.design, kMaxDesignFileBytes);
    atLimit.instance.hasPresetBaseline = true;
    atLimit.instance.presetBaseline = DescribedTo(atLimit.design, kMaxDesignFileBytes);

    // Taken: the design saves as a file that reopens, and the chunk written from it reads back.
    auto plug = MakePlug();
    ASSERT_TRUE(plug->HostLoadState(Chunk(StateText(atLimit))));
    EXPECT_EQ(plug->pluginState.design, atLimit.design);
    const std::string file = (std::filesystem::temp_directory_path() / "tubrix-host-state-limit.tbx").string();
    std::string error;
    ASSERT_TRUE(SaveDesignFile(file, plug->pluginState.design, error)) << error;
    Design reopened;
    EXPECT_TRUE(LoadDesignFile(file, reopened, error)) << error;
    EXPECT_EQ(reopened, atLimit.design);
    std::filesystem::remove(file);
    IByteChunk written;
    ASSERT_TRUE(plug->HostGetState(written));
    auto other = MakePlug();
    ASSERT_TRUE(other->HostLoadState(written));
    EXPECT_EQ(other->pluginState.design, atLimit.design);
    EXPECT_EQ(other->baselineDesign, atLimit.instance.presetBaseline);

    struct Case
    {
        const char* what;
        PluginState state;
    };
    PluginState designOver = atLimit;
    // One more character puts the design at kMaxDesignFileBytes + 1, the smallest size that must
    // be refused.
    designOver.design.description += "x";
    PluginState baselineOver = atLimit;
    baselineOver.instance.presetBaseline.description += "x";
    // Stored without values, the design fits; the values its two sliders get on the way in do not.
    PluginState valuesOutgrow = StateWithScript(script, {});
    // Padded while the value list is empty, so this design is exactly at the limit as stored.
    // Fitting adds a value for each slider and takes it over, so the size has to be checked after
    // fitting and not only on the text as read.
    valuesOutgrow.design = DescribedTo(valuesOutgrow.design, kMaxDesignFileBytes);
    const Case refused[] = {
        {"design one byte over", designOver},
        {"baseline one byte over", baselineOver},
        {"fitted values outgrow the limit", valuesOutgrow},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.what);
        auto fresh = MakePlug();
        const PluginState before = fresh->pluginState;
        EXPECT_EQ(fresh->UnserializeState(Chunk(StateText(c.state)), 0), -1);
        EXPECT_EQ(fresh->pluginState, before);
    }
}
