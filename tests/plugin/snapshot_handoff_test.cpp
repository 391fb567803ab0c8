/*
 * Follows design edits from the control side to the engines and back. A publish builds a snapshot
 * and leaves it in a one-place mailbox; the next block takes it, hands changed parts to the
 * engines and puts the snapshot it replaces in a ring, which a later publish empties. Structural
 * edits must also silence the block that first uses them. Controller messages take a shorter way:
 * they are evaluated in the block and folded into the next publish. The tests run blocks by hand
 * on one thread, so each step can be looked at between calls.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "tubrix_test_host.h"

namespace
{
// Skips the start-up silence by writing the state that the audio side would reach by itself:
// settling finished, no mute active, full gain. Without it the output would stay at zero and the
// audible tests would have nothing to compare.
void ForceRunning(TestHost& host)
{
    host.Block(1);
    host.plug->startupSettle.state = StartupSettle::Running;
    host.plug->muteFade.state = OutputMuteFade::Idle;
    host.plug->muteFade.gain = 1.0;
    host.plug->muteFade.holdUntilCommand = false;
}

// Compares with exactly 0.0, so even a tiny remainder counts as sound. Output without samples
// counts as silent.
bool AllZero(const std::vector<std::vector<double>>& out)
{
    for (const auto& ch : out)
        for (double v : ch)
            if (v != 0.0)
                return false;
    return true;
}

bool AnyNonZero(const std::vector<double>& ch)
{
    return std::any_of(ch.begin(), ch.end(), [](double v) { return v != 0.0; });
}

// A running instance whose engines are audible (no script, output trim 0 dB).
TestHost& Audible(TestHost& host)
{
    host.Edit([](PluginState& s) {
        s.design.script.clear();
        // The values belong to the script's controls, so they go together with the script.
        s.instance.playerControlValues.clear();
    });
    host.plug->outputTrimGain.store(1.0);
    ForceRunning(host);
    // Feeds 5120 frames of noise, so that host.out holds sound before a test makes its edit.
    for (int k = 0; k < 10; ++k)
        host.Block(512, Noise);
    return host;
}

TEST(SnapshotHandoff, TwoPublishesBeforeABlockOnlyTheSecondIsPlayed)
{
    TestHost host;
    ForceRunning(host);
    host.Edit([](PluginState& s) { s.design.knobs[1] = 10.0; });
    // Only the address may be used after the next publish, which frees this snapshot while it is
    // still in the mailbox.
    DesignSnapshot* first = host.plug->pendingSnapshot.load();
    host.Edit([](PluginState& s) { s.design.knobs[1] = 20.0; });
    DesignSnapshot* second = host.plug->pendingSnapshot.load();
    EXPECT_NE(first, second); // the first was freed by the second publish (the sanitizers check that)
    host.Block(64);
    // The audio side keeps the very object that was published, so the pointers match.
    EXPECT_EQ(host.plug->appliedSnapshot, second);
    EXPECT_EQ(host.plug->appliedSettings.knobs[1], 20.0);
    EXPECT_EQ(host.plug->engines->engine[0]->Knobs()[1], 20.0);
    EXPECT_EQ(host.plug->engines->engine[1]->Knobs()[1], 20.0);
}

TEST(SnapshotHandoff, RetiredSnapshotsTravelBackAndAreFreedByTheNextPublish)
{
    TestHost host;
    ForceRunning(host);
    for (int k = 0; k < 100; ++k)
    {
        host.Edit([k](PluginState& s) { s.design.knobs[2] = k; });
        host.Block(16);
        // Both counts only rise, and their difference is the number of snapshots still waiting to
        // be freed. Each block retires at most one and the next publish frees it, so the
        // difference stays at 0 or 1 however long the loop runs.
        const std::uint64_t w = host.plug->retiredSnapshots.writeCount.load();
        const std::uint64_t r = host.plug->retiredSnapshots.readCount.load();
        ASSERT_LE(w - r, 1u);
    }
    EXPECT_EQ(host.plug->appliedSettings.knobs[2], 99.0);
}

TEST(SnapshotHandoff, FullRetireRingLeavesTheMailboxAloneUntilTheNextPublish)
{
    TestHost host;
    ForceRunning(host);
    host.Edit([](PluginState& s) { s.design.knobs[3] = 11.0; });
    // As if 32 retired snapshots were still waiting to be freed.
    host.plug->retiredSnapshots.writeCount.fetch_add(32);
    // Taking the new snapshot would retire the current one, and the ring has no room for it. The
    // block therefore leaves the mailbox as it is and plays on with the old settings, since
    // freeing memory is left to the publishing side.
    host.Block(64);
    EXPECT_NE(host.plug->pendingSnapshot.load(), nullptr);
    EXPECT_NE(host.plug->appliedSettings.knobs[3], 11.0);
    host.Edit([](PluginState& s) { s.design.knobs[3] = 12.0; }); // frees the ring first
    host.Block(64);
    EXPECT_EQ(host.plug->pendingSnapshot.load(), nullptr);
    EXPECT_EQ(host.plug->appliedSettings.knobs[3], 12.0);
}

TEST(SnapshotHandoff, OnlyChangedPartsReachTheEngines)
{
    TestHost host;
    ForceRunning(host);
    AmpEngine& e = *host.plug->engines->engine[0];
    // A copy, not a reference, so that the later comparison would notice a change in the engine's
    // own bytes.
    const auto dnaBefore = e.Dna();
    host.Edit([](PluginState& s) { s.design.knobs[5] = 77.0; });
    host.Block(64);
    EXPECT_EQ(e.Knobs()[5], 77.0);
    EXPECT_EQ(e.Dna(), dnaBefore);

    host.Edit([](PluginState& s) {
        s.design.toneStackPosition = 3;
        s.design.sections[1] = false;
        s.instance.oversampling = 4;
        // The XOR changes the byte whatever value the default design gives it.
        s.design.dna[50] = static_cast<std::uint8_t>(s.design.dna[50] ^ 0x55);
    });
    host.Block(64);
    // Both engines must get the change, also the one that is not used for a mono input.
    for (const auto& engine : host.plug->engines->engine)
    {
        EXPECT_EQ(engine->toneStackPosition, 3);
        EXPECT_EQ(engine->sectionEnabled[1], 0);
        EXPECT_EQ(engine->OversamplingFactor(), 4);
        EXPECT_EQ(engine->oversamplingActive, 1);
        EXPECT_EQ(engine->Dna()[50], host.plug->pluginState.design.dna[50]);
    }
    EXPECT_EQ(host.plug->appliedSettings.oversampling, 4);
}

TEST(SnapshotHandoff, JustEditedByteOrKnobPlaysAsSet)
{
    TestHost host;
    ForceRunning(host);
    {
        // Writes the state under its mutex without the Edit helper, because the publishes below
        // need their own arguments.
        std::lock_guard<std::mutex> lock(host.plug->designMutex);
        Design& d = host.plug->pluginState.design;
        d.script = "slider: \"Drive\"\ndna5 = 50\nbass = 90\n";
        d.dna[5] = 10;
        d.knobs[1] = 20.0;
        host.plug->pluginState.instance.playerControlValues = {50.0};
    }
    host.plug->PublishDesignSnapshot(-1, -1);
    DesignSnapshot* mapped = host.plug->pendingSnapshot.load();
    EXPECT_EQ(mapped->effectiveDesign.dna[5], 128); // 50 % of 255, rounded
    EXPECT_EQ(mapped->effectiveDesign.knobs[1], 90.0);
    EXPECT_EQ(mapped->rawDesign.dna[5], 10);

    // The arguments name the DNA byte and the knob that the user is moving, with -1 for none. For
    // these two the raw values 10 and 20 win over the script's 128 and 90; otherwise the script
    // would override the control under the user's hand.
    host.plug->PublishDesignSnapshot(5, 1);
    DesignSnapshot* dragged = host.plug->pendingSnapshot.load();
    EXPECT_EQ(dragged->effectiveDesign.dna[5], 10);
    EXPECT_EQ(dragged->effectiveDesign.knobs[1], 20.0);

    host.plug->PublishDesignSnapshot(73, 7); // out of range: nothing is "just edited"
    EXPECT_EQ(host.plug->pendingSnapshot.load()->effectiveDesign.dna[5], 128);
}

TEST(SnapshotHandoff, ScriptErrorGivesTheRawDesignAndCarriesTheError)
{
    TestHost host;
    ForceRunning(host);
    host.Edit([](PluginState& s) {
        s.design.script = "gain = x\n";
        s.instance.playerControlValues = {10.0};
    });
    DesignSnapshot* s = host.plug->pendingSnapshot.load();
    EXPECT_FALSE(s->compiledScript.error.empty());
    EXPECT_EQ(s->compiledScript.errorLine, 1u);
    // When the script does not compile, the effective design falls back to the raw one, so the
    // instance keeps playing.
    EXPECT_EQ(s->effectiveDesign.dna, s->rawDesign.dna);
    EXPECT_EQ(s->effectiveDesign.knobs, s->rawDesign.knobs);
    EXPECT_EQ(s->effectiveDesign.sections, s->rawDesign.sections);
}

// Every structural edit is silent from the first frame of the block that takes it.
TEST(StructuralMute, FirstBlockWithTheNewSettingsIsSilent)
{
    struct Edit
    {
        const char* what;
        std::function<void(PluginState&)> change;
    } edits[] = {
        {"section off", [](PluginState& s) { s.design.sections[0] = false; }},
        {"dna block", [](PluginState& s) { std::fill(s.design.dna.begin() + 44, s.design.dna.begin() + 60, 90); }},
        {"oversampling", [](PluginState& s) { s.instance.oversampling = 2; }},
        {"new design", [](PluginState& s) { s.design = Design(); }},
    };
    for (const Edit& edit : edits)
    {
        TestHost host;
        Audible(host);
        ASSERT_TRUE(AnyNonZero(host.out[0])) << edit.what;
        // The second argument marks the edit as structural. The mark travels with the snapshot, so
        // silence starts in the same block as the new settings, before the separate mute command
        // is posted.
        host.Edit(edit.change, true);
        host.Block(512, Noise);
        EXPECT_EQ(host.plug->pendingSnapshot.load(), nullptr) << edit.what;
        EXPECT_TRUE(AllZero(host.out)) << edit.what;
        EXPECT_EQ(host.plug->muteFade.state, OutputMuteFade::Holding) << edit.what;
        // The caller's usual post afterwards restarts the mute once; the sound comes back afterwards.
        host.plug->PostStructuralMuteFade();
        // The restarted mute lasts 2400 + 2400 = 4800 frames at 48000 Hz, and these 12 blocks give
        // 6144.
        for (int k = 0; k < 12; ++k)
            host.Block(512, Noise);
        EXPECT_EQ(host.plug->muteFade.state, OutputMuteFade::Idle) << edit.what;
    }
}

TEST(StructuralMute, StructuralChangeReplacedBeforeTakenStillMutes)
{
    TestHost host;
    Audible(host);
    host.Edit([](PluginState& s) { s.design.sections[2] = false; }, true);
    // This publish replaces the structural snapshot before a block has seen it. Its own mark is
    // false, yet it still contains the section change, so the earlier mark has to carry over or
    // the switch would be heard.
    host.Edit([](PluginState& s) { s.design.knobs[1] = 33.0; }, false);
    host.Block(512, Noise);
    EXPECT_TRUE(AllZero(host.out));
    EXPECT_EQ(host.plug->engines->engine[0]->sectionEnabled[2], 0);
}

TEST(StructuralMute, PlainEditsAreNotMuted)
{
    TestHost host;
    Audible(host);
    host.Edit([](PluginState& s) { s.design.knobs[1] = 80.0; });
    host.Block(512, Noise);
    EXPECT_TRUE(AnyNonZero(host.out[0]));
    EXPECT_EQ(host.plug->muteFade.state, OutputMuteFade::Idle);
}

TEST(StructuralMute, AmplifierSwitchIsSilentFromItsFirstFrame)
{
    for (bool from : {true, false})
    {
        TestHost host;
        Audible(host);
        host.plug->amplifierEnabled.store(from);
        // Setting the starting position may itself cause a mute. 6144 frames outlast it, so the
        // check below starts from real sound.
        for (int k = 0; k < 12; ++k)
            host.Block(512, Noise);
        ASSERT_TRUE(AnyNonZero(host.out[0]));
        // Nothing is published or posted here: the block has to notice the changed flag and mute
        // by itself.
        host.plug->amplifierEnabled.store(!from);
        host.Block(512, Noise);
        EXPECT_TRUE(AllZero(host.out)) << "switched " << (from ? "off" : "on");
    }
}

// MIDI controllers bound to player controls.
class MidiControls : public ::testing::Test
{
protected:
    // Sets up a slider on controller 7 and a three-way switch on controller 8, at 50 and position
    // 0. The block at the end takes the snapshot, so the bindings are in force before a test sends
    // its first message.
    void SetUp() override
    {
        ForceRunning(host);
        host.Edit([](PluginState& s) {
            s.design.script = "slider: \"Bass\"\n[cc7]\nbass = x\n"
                              "switch,3:\"Treble\"\n[cc8]\ntreble = 10, 50, 90\n";
            s.instance.playerControlValues = {50.0, 0.0};
        });
        host.Block(64);
    }

    // Only delivers the message; its effect on controls and knobs shows after the next Block.
    void Cc(int cc, int value) { host.plug->ProcessMidiMsg(IMidiMsg::ControlChange(cc, value)); }

    TestHost host;
};

TEST_F(MidiControls, SliderAndSwitchFollowTheirControllers)
{
    // Each row goes through the whole path. Controller 8 at 43 gives 43 * 3 / 128 = 1, and the
    // script maps position 1 to 50, which lands in knob 3. The rows share one instance, so each
    // starts from the values the row before left.
    struct Case
    {
        int cc, value;
        std::size_t control;
        double expected;
        int knob;
        double knobValue;
    } cases[] = {
        {7, 127, 0, 100.0, 1, 100.0}, {7, 64, 0, 50.0, 1, 50.0}, {7, 0, 0, 0.0, 1, 0.0},
        {8, 0, 1, 0.0, 3, 10.0},      {8, 42, 1, 0.0, 3, 10.0},  {8, 43, 1, 1.0, 3, 50.0},
        {8, 85, 1, 1.0, 3, 50.0},     {8, 86, 1, 2.0, 3, 90.0},  {8, 127, 1, 2.0, 3, 90.0},
    };
    for (const Case& c : cases)
    {
        Cc(c.cc, c.value);
        host.Block(32);
        ASSERT_NE(host.plug->appliedSnapshot, nullptr);
        EXPECT_EQ(host.plug->appliedSnapshot->playerControlValues[c.control], c.expected)
            << "cc" << c.cc << " = " << c.value;
        EXPECT_EQ(host.plug->appliedSettings.knobs[static_cast<std::size_t>(c.knob)], c.knobValue)
            << "cc" << c.cc << " = " << c.value;
        EXPECT_TRUE(host.plug->midiCC.Received(c.cc));
    }
    // The instance's own values stay as stored; a publish folds the held values in.
    EXPECT_EQ(host.plug->pluginState.instance.playerControlValues, (std::vector<double>{50.0, 0.0}));
    // The last messages were 0 on the slider and 127 on the switch, hence 0.0 and 2.0.
    host.plug->PublishDesignSnapshot(-1, -1);
    EXPECT_EQ(host.plug->pendingSnapshot.load()->playerControlValues, (std::vector<double>{0.0, 2.0}));
}

TEST_F(MidiControls, UnboundControllerOnlyUpdatesItsSeenWord)
{
    Cc(9, 100);
    host.Block(32);
    // The word is marked as seen even without a binding, but Received stays false, so a publish
    // has no value to fold in for it.
    EXPECT_EQ(host.plug->midiCC.lastSeen[9], 256u + 100u);
    EXPECT_FALSE(host.plug->midiCC.Received(9));
    EXPECT_EQ(host.plug->appliedSnapshot->playerControlValues, (std::vector<double>{50.0, 0.0}));
}

TEST_F(MidiControls, RepeatedValueCountsTwiceAndIsEvaluatedOnce)
{
    Cc(7, 127);
    Cc(7, 127);
    // Two messages give 2 * 256 + 127. The block then handles the newest word, so it needs no
    // queue of single messages.
    EXPECT_EQ(host.plug->GetMidiCCState(7), 512u + 127u);
    host.Block(32);
    EXPECT_EQ(host.plug->appliedSnapshot->playerControlValues[0], 100.0);
    EXPECT_EQ(host.plug->midiCC.lastSeen[7], 512u + 127u);
}

TEST_F(MidiControls, ScriptErrorMovesNothingAndFoldsNothing)
{
    host.Edit([](PluginState& s) { s.design.script += "nonsense\n"; });
    host.Block(32);
    ASSERT_FALSE(host.plug->appliedSnapshot->compiledScript.error.empty());
    // Copied after the broken script was taken, so a later difference could come only from the
    // controller.
    const auto knobs = host.plug->appliedSettings.knobs;
    Cc(7, 127);
    host.Block(32);
    EXPECT_EQ(host.plug->appliedSettings.knobs, knobs);
    EXPECT_FALSE(host.plug->midiCC.Received(7));
    // A message that arrives while the script is broken is not kept as a control value, so the
    // publish still carries the stored 50 and 0.
    host.plug->PublishDesignSnapshot(-1, -1);
    EXPECT_EQ(host.plug->pendingSnapshot.load()->playerControlValues, (std::vector<double>{50.0, 0.0}));
}
} // namespace
