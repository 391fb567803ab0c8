/*
 * Opens the editor on a live plug-in instance and checks the wiring in both directions. State set
 * in the working design and the instance has to show up in the editor's fields, switches and
 * meters; calls through the editor's callbacks have to change that state, limit or ignore bad
 * arguments, and leave a design snapshot pending where one is due. Tests that need a particular
 * starting state write it under designMutex before opening the editor. Those that look at
 * snapshots call Block() first, make one callback and then read Pending(). The last test goes
 * through a second instance's saved host state instead.
 */
#include <cmath>
#include <fstream>

#include "plugin_editor_fixture.h"

namespace
{
// The second slider is bound to controller 7 and drives bass; tests below rely on both the binding
// and the count of two controls.
const char* kTwoSliders = "slider: \"A\"\ngain = x\nslider: \"B\"\n[cc7]\nbass = x";
const char* kSliderAndSwitch = "slider: \"A\"\ngain = x\nswitch,3: \"S\"\n[cc9]\npreamp1 = 1, 0, 1";
} // namespace

// The values differ from field to field, such as 1 to 6 for the bypass gains and -3 against 4 for
// the trims, so that a mixed-up index or swapped pair cannot pass.
TEST_F(PluginEditorTest, LayoutBuildsBackgroundEditorAndMetersFromTheDesign)
{
    {
        // The inner block releases the mutex before the editor opens. std::mutex is not recursive,
        // so this thread must not still hold it when other code locks it.
        std::lock_guard<std::mutex> lock(plug->designMutex);
        WorkingDesign().name = "Wired";
        WorkingDesign().description = "desc";
        WorkingDesign().dna[7] = 201;
        WorkingDesign().knobs[3] = 12.5;
        WorkingDesign().sections = {true, false, true, true, false, true};
        WorkingDesign().bypassGainDb = {1, 2, 3, 4, 5, 6};
        WorkingDesign().toneStackPosition = 2;
        WorkingDesign().inputGainDb = -3;
        WorkingDesign().outputGainDb = 4;
        WorkingDesign().script = kTwoSliders;
        Instance().playerControlValues = {10, 20};
        Instance().oversampling = 4;
        Instance().amplifierEnabled = false;
        Instance().playerView = false;
    }
    OpenEditor();
    // Fatal, because the lines below index controls 0 to 3. The expected order is background,
    // editor, input meter, output meter.
    ASSERT_EQ(graphics->NControls(), 4);
    EXPECT_EQ(graphics->GetControl(0), graphics->GetBackgroundControl());
    EXPECT_EQ(graphics->GetControl(1), plug->editor);
    EXPECT_EQ(graphics->GetControl(2), plug->inputMeter);
    EXPECT_EQ(graphics->GetControl(3), plug->outputMeter);
    auto* panel = dynamic_cast<IPanelControl*>(graphics->GetBackgroundControl());
    // The cast yields null if the background is some other kind of control; stopping here keeps
    // the next lines from dereferencing it.
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetPattern().GetColor(), IColor(255, 0xC9, 0xC9, 0xC9));
    // The background and the output meter let the mouse through, while the editor must not, or its
    // fields and switches would get no clicks.
    EXPECT_TRUE(panel->GetIgnoreMouse());
    for (const char* font : {"MonoFont_Large", "MonoFont_Bold", "Roboto-Regular"})
        EXPECT_TRUE(graphics->HasFont(font)) << font;

    const TubrixGUIControl& e = *plug->editor;
    EXPECT_EQ(e.GetRECT(), IRECT(0.f, 0.f, 1392.f, 783.f));
    EXPECT_EQ(e.designNameField.text, "Wired");
    EXPECT_EQ(e.designDescriptionField.text, "desc");
    EXPECT_EQ(e.designDna[7], 201);
    EXPECT_EQ(e.designKnobs[3], 12.5);
    EXPECT_EQ(e.designSections, (SectionFlags{true, false, true, true, false, true}));
    // Equal to the design's own flags here because the script drives only gain and bass, and no
    // section.
    EXPECT_EQ(e.effectiveSections, (SectionFlags{true, false, true, true, false, true}));
    EXPECT_EQ(e.sectionBypassGains, (std::array<double, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(e.toneStackPosition, 2);
    EXPECT_EQ(e.inputTrimDb, -3.0);
    EXPECT_EQ(e.outputTrimDb, 4.0);
    EXPECT_EQ(e.oversampling, 4);
    EXPECT_FALSE(e.amplifierEnabled);
    // Position 0 is the off end, matching amplifierEnabled being false; the switch must open
    // already in place.
    EXPECT_EQ(e.powerSwitch.position, 0.f);
    EXPECT_FALSE(e.playerView);
    EXPECT_EQ(e.scriptEditor.text, kTwoSliders);
    EXPECT_EQ(e.playerControlValues, (std::vector<double>{10, 20}));
    EXPECT_EQ(e.effectiveKnobs[1], 20.0); // the script's second slider drives bass

    ASSERT_NE(plug->inputMeter, nullptr);
    EXPECT_EQ(plug->inputMeter->meterIndex, 0);
    EXPECT_EQ(plug->outputMeter->meterIndex, 1);
    EXPECT_EQ(plug->outputMeter->GetRECT(), GetLevelMeterRect(IRECT(0.f, 0.f, 1392.f, 783.f), 1));
    EXPECT_TRUE(plug->outputMeter->GetIgnoreMouse());
    EXPECT_FALSE(plug->editor->GetIgnoreMouse());

    CloseEditor();
    // All three pointers have to return to null on closing, since that is how the plug-in can tell
    // that there are no controls left to update.
    EXPECT_EQ(plug->editor, nullptr);
    EXPECT_EQ(plug->inputMeter, nullptr);
    EXPECT_EQ(plug->outputMeter, nullptr);
}

TEST_F(PluginEditorTest, ScriptDrivenSectionsShowTheirEffectiveStateOnOpening)
{
    {
        std::lock_guard<std::mutex> lock(plug->designMutex);
        WorkingDesign().script = kSliderAndSwitch;
        Instance().playerControlValues = {50, 1}; // the switch's second position switches PRE I off
    }
    OpenEditor();
    // The design keeps its own flag and only the effective one follows the script: value 1 picks
    // the second entry of 1, 0, 1. Writing the result into designSections would lose the user's
    // setting.
    EXPECT_TRUE(plug->editor->designSections[0]);
    EXPECT_FALSE(plug->editor->effectiveSections[0]);
}

// Runs the design callbacks as one ordered table against a single design. Rows build on earlier
// ones: "unchanged", "again" and "same" rows repeat the call before them, and copyPreampStage
// copies the stage that setPreampStageDna has just filled. Moving a row can change what others
// expect.
TEST_F(PluginEditorTest, DesignCallbacksChangeTheDesignAndPublish)
{
    OpenEditor();
    EditorCallbacks& cb = Callbacks();
    // A copy taken before any callback, used to show that bytes next to a written range and knobs
    // given bad values stay as they were.
    const Design original = WorkingDesign();

    struct Case
    {
        const char* name;
        std::function<void()> call;
        bool publishes;
        // Compared only when a snapshot is pending, so the false in rows that publish nothing is
        // just a filler.
        bool structural;
        std::function<bool()> check;
    };
    // The array sizes mirror the layout of the 73 DNA bytes: four preamp stages of 11 fill 0 to
    // 43, the tone stack's 16 fill 44 to 59 and the power amp's 13 fill 60 to 72. Each block is
    // filled with its own length, so a byte's value tells which call wrote it.
    std::array<std::uint8_t, 11> stage{};
    stage.fill(11);
    std::array<std::uint8_t, 16> tone{};
    tone.fill(16);
    std::array<std::uint8_t, 13> power{};
    power.fill(13);
    // Bad indexes and non-finite numbers are ignored and publish nothing, while finite values out
    // of range are limited: position 9 becomes 4, a bypass gain of 75 becomes 60. Oversampling
    // differs, as 3 and 16 are refused rather than rounded. Repeating a section flag or knob value
    // still publishes, but not as a structural change; repeating an oversampling factor or DNA
    // block publishes nothing.
    const std::vector<Case> cases = {
        {"setSectionEnabled off", [&] { cb.setSectionEnabled(2, false); }, true, true,
         [&] { return !WorkingDesign().sections[2]; }},
        {"setSectionEnabled unchanged", [&] { cb.setSectionEnabled(2, false); }, true, false,
         [&] { return !WorkingDesign().sections[2]; }},
        {"setSectionEnabled 6", [&] { cb.setSectionEnabled(6, false); }, false, false,
         [&] { return WorkingDesign().sections[5]; }},
        {"setSectionEnabled -1", [&] { cb.setSectionEnabled(-1, false); }, false, false,
         [&] { return WorkingDesign().sections[0]; }},
        {"setToneStackPosition 0", [&] { cb.setToneStackPosition(0); }, true, false,
         [&] { return WorkingDesign().toneStackPosition == 1; }},
        {"setToneStackPosition 9", [&] { cb.setToneStackPosition(9); }, true, false,
         [&] { return WorkingDesign().toneStackPosition == 4; }},
        {"setSectionBypassGain 75", [&] { cb.setSectionBypassGain(1, 75.0); }, true, false,
         [&] { return WorkingDesign().bypassGainDb[1] == 60.0; }},
        {"setSectionBypassGain 6", [&] { cb.setSectionBypassGain(6, 3.0); }, false, false, [] { return true; }},
        {"setSectionBypassGain NaN", [&] { cb.setSectionBypassGain(0, std::nan("")); }, false, false,
         [&] { return WorkingDesign().bypassGainDb[0] == 0.0; }},
        {"setOversampling 3", [&] { cb.setOversampling(3); }, false, false,
         [&] { return Instance().oversampling == 1; }},
        {"setOversampling 16", [&] { cb.setOversampling(16); }, false, false,
         [&] { return Instance().oversampling == 1; }},
        {"setOversampling 2", [&] { cb.setOversampling(2); }, true, true, [&] { return Instance().oversampling == 2; }},
        {"setOversampling 2 again", [&] { cb.setOversampling(2); }, false, false, [] { return true; }},
        {"setDnaByte", [&] { cb.setDnaByte(5, 77); }, true, false, [&] { return WorkingDesign().dna[5] == 77; }},
        {"setDnaByte 73", [&] { cb.setDnaByte(73, 1); }, false, false, [] { return true; }},
        {"setDnaByte -1", [&] { cb.setDnaByte(-1, 1); }, false, false, [] { return true; }},
        {"setPreampStageDna", [&] { cb.setPreampStageDna(2, stage); }, true, true,
         [&] {
             // Stage 2 starts at 2 * 11 = 22 and ends at 32; bytes 21 and 33 belong to its
             // neighbours and must not change.
             return WorkingDesign().dna[22] == 11 && WorkingDesign().dna[32] == 11 &&
                    WorkingDesign().dna[21] == original.dna[21] && WorkingDesign().dna[33] == original.dna[33];
         }},
        {"setPreampStageDna same", [&] { cb.setPreampStageDna(2, stage); }, false, false, [] { return true; }},
        {"setPreampStageDna 4", [&] { cb.setPreampStageDna(4, stage); }, false, false, [] { return true; }},
        {"copyPreampStage", [&] { cb.copyPreampStage(0, 2); }, true, true,
         [&] { return WorkingDesign().dna[0] == 11 && WorkingDesign().dna[10] == 11; }},
        {"copyPreampStage equal bytes", [&] { cb.copyPreampStage(0, 2); }, false, false, [] { return true; }},
        {"copyPreampStage same stage", [&] { cb.copyPreampStage(1, 1); }, false, false, [] { return true; }},
        {"copyPreampStage 4", [&] { cb.copyPreampStage(4, 1); }, false, false, [] { return true; }},
        {"setToneStackDna", [&] { cb.setToneStackDna(tone); }, true, true,
         [&] {
             // The tone stack's first and last bytes, then the last byte of preamp stage 3 and the
             // first of the power amp, which must stay untouched.
             return WorkingDesign().dna[44] == 16 && WorkingDesign().dna[59] == 16 &&
                    WorkingDesign().dna[43] == original.dna[43] && WorkingDesign().dna[60] == original.dna[60];
         }},
        {"setPowerAmpDna", [&] { cb.setPowerAmpDna(power); }, true, true,
         [&] { return WorkingDesign().dna[60] == 13 && WorkingDesign().dna[72] == 13; }},
        {"setKnob 150", [&] { cb.setKnob(2, 150.0); }, true, false, [&] { return WorkingDesign().knobs[2] == 100.0; }},
        {"setKnob unchanged", [&] { cb.setKnob(2, 100.0); }, true, false, [] { return true; }},
        {"setKnob 7", [&] { cb.setKnob(7, 1.0); }, false, false, [] { return true; }},
        {"setKnob NaN", [&] { cb.setKnob(0, std::nan("")); }, false, false,
         [&] { return WorkingDesign().knobs[0] == original.knobs[0]; }},
        {"setKnob infinity", [&] { cb.setKnob(0, INFINITY); }, false, false,
         [&] { return WorkingDesign().knobs[0] == original.knobs[0]; }},
        // A trim plays at once and travels with a snapshot too, so that no design change on its way can
        // take it back.
        {"setTrim input 30", [&] { cb.setTrim(true, 30.0); }, true, false,
         [&] {
             // 30 dB is limited to 24, and the gain used for playing is 10^(24/20), about 15.85.
             // It must come from the limited value, not from the argument.
             return WorkingDesign().inputGainDb == 24.0 &&
                    std::fabs(plug->inputTrimGain.load() - std::pow(10.0, 24.0 / 20.0)) < 1e-12;
         }},
        {"setTrim output -200", [&] { cb.setTrim(false, -200.0); }, true, false,
         [&] {
             // Limited to -120 dB, which is 10^(-120/20) = 1e-6. The tolerance shrinks with it,
             // since 1e-12 would be loose for so small a gain.
             return WorkingDesign().outputGainDb == -120.0 && std::fabs(plug->outputTrimGain.load() - 1e-6) < 1e-18;
         }},
        {"setTrim NaN", [&] { cb.setTrim(true, std::nan("")); }, false, false,
         [&] { return WorkingDesign().inputGainDb == 24.0; }},
        {"setAmplifierEnabled", [&] { cb.setAmplifierEnabled(false); }, false, false,
         [&] { return !plug->amplifierEnabled.load() && !Instance().amplifierEnabled; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Block();
        // A snapshot left from the previous row would be taken for this row's result, so the test
        // stops if Block() has not left the slot empty.
        ASSERT_EQ(Pending(), nullptr);
        c.call();
        EXPECT_TRUE(c.check());
        DesignSnapshot* pending = Pending();
        EXPECT_EQ(pending != nullptr, c.publishes);
        if (pending)
        {
            EXPECT_EQ(pending->structuralChange, c.structural);
        }
    }
    EXPECT_EQ(Pending(), nullptr); // setAmplifierEnabled published nothing
}

// The unsaved mark comes from comparing contents, not from counting edits: going back to the first
// name clears it again. The preset browser's modified flag has to follow.
TEST_F(PluginEditorTest, NameEditsTrackTheUnsavedState)
{
    OpenEditor();
    EditorCallbacks& cb = Callbacks();
    ASSERT_FALSE(plug->dirty);
    const std::string name = WorkingDesign().name;
    cb.setDesignName("Other");
    EXPECT_EQ(WorkingDesign().name, "Other");
    EXPECT_TRUE(plug->dirty);
    EXPECT_TRUE(plug->editor->presetBrowser.modified);
    cb.setDesignName(name);
    EXPECT_FALSE(plug->dirty);
    cb.setDesignDescription("changed");
    EXPECT_EQ(WorkingDesign().description, "changed");
    EXPECT_TRUE(plug->dirty);
}

TEST_F(PluginEditorTest, ScriptCallbackFitsValuesAndWritesThemBack)
{
    OpenEditor();
    EditorCallbacks& cb = Callbacks();
    // Controller 7 is the one the new script binds to its second slider. Its received mark must be
    // gone after the script changes, so that an old controller position does not count for a new
    // control.
    plug->midiCC.Receive(7, 100);
    plug->midiCC.SetReceived(7);
    Block();
    cb.setUserControlsScript(kTwoSliders);
    EXPECT_FALSE(plug->midiCC.Received(7));
    EXPECT_EQ(WorkingDesign().script, kTwoSliders);
    // New sliders start at 50. The values are held by the instance, the design and the editor, and
    // all three must agree after the callback.
    EXPECT_EQ(Instance().playerControlValues, (std::vector<double>{50, 50}));
    EXPECT_EQ(WorkingDesign().playerControlValues, (std::vector<double>{50, 50}));
    EXPECT_EQ(plug->editor->userControlScript.controls.size(), 2u);
    EXPECT_EQ(plug->editor->playerControlValues, (std::vector<double>{50, 50}));
    ASSERT_NE(Pending(), nullptr);
    EXPECT_FALSE(Pending()->structuralChange);

    cb.setUserControlsScript("slider: \"A\"\ngain = x"); // fewer controls: shortened
    EXPECT_EQ(Instance().playerControlValues, (std::vector<double>{50}));
    cb.setUserControlsScript("slider: \"A\"\nbroken = "); // an error keeps them
    EXPECT_EQ(Instance().playerControlValues, (std::vector<double>{50}));
    // The faulty text is stored all the same, so a half-typed line is neither lost nor allowed to
    // drop the control values.
    EXPECT_EQ(WorkingDesign().script, "slider: \"A\"\nbroken = ");
}

// Typing takes a full circle: the editor hands its text to the plug-in, which fits the control
// values and writes back to the same editor. That write-back must not disturb the text or move the
// caret.
TEST_F(PluginEditorTest, EditorScriptTypingRoundTripsThroughThePlugin)
{
    {
        std::lock_guard<std::mutex> lock(plug->designMutex);
        Instance().playerView = false;
    }
    OpenEditor();
    TubrixGUIControl& e = *plug->editor;
    e.InsertScriptText(kTwoSliders);
    EXPECT_EQ(WorkingDesign().script, kTwoSliders);
    EXPECT_EQ(e.scriptEditor.text, kTwoSliders);
    // The caret is a byte offset, here right after the inserted text.
    EXPECT_EQ(e.scriptEditor.caret, std::string(kTwoSliders).size());
    EXPECT_EQ(e.playerControlValues, (std::vector<double>{50, 50}));
    EXPECT_FALSE(e.scriptEditor.lines.empty()); // laid out again after the plug-in's write-back
}

// Moving a slider publishes an ordinary snapshot, while moving a switch to another position
// publishes a structural one. Control indexes that do not exist and NaN change nothing.
TEST_F(PluginEditorTest, PlayerValueCallbackMutesOnlyChangedSwitches)
{
    {
        std::lock_guard<std::mutex> lock(plug->designMutex);
        WorkingDesign().script = kSliderAndSwitch;
        Instance().playerControlValues = {50, 0};
    }
    OpenEditor();
    EditorCallbacks& cb = Callbacks();
    struct Case
    {
        int control;
        double value;
        bool publishes;
        bool structural;
        std::vector<double> values;
    };
    // Each row starts from the values the previous one left. Going from position 0 to 2 keeps
    // preamp1 at 1, yet counts as structural: the switch's position decides, not the value it
    // drives. The same position again does not.
    const Case cases[] = {
        {0, 70, true, false, {70, 0}},  {1, 2, true, true, {70, 2}}, {1, 2, true, false, {70, 2}},
        {2, 1, false, false, {70, 2}},  {-1, 1, false, false, {70, 2}}, {0, std::nan(""), false, false, {70, 2}},
        {0, 250, true, false, {250, 2}}, // stored as given: the editor and the MIDI path limit it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.control) + " " + std::to_string(c.value));
        Block();
        cb.setPlayerControlValue(c.control, c.value);
        EXPECT_EQ(Instance().playerControlValues, c.values);
        // The design's copy must follow the instance's after every call, including the ignored
        // ones.
        EXPECT_EQ(WorkingDesign().playerControlValues, c.values);
        EXPECT_EQ(Pending() != nullptr, c.publishes);
        if (Pending())
        {
            EXPECT_EQ(Pending()->structuralChange, c.structural);
        }
    }
    // Controller 9 is bound to the switch, so it stands as received until the switch is set by
    // hand.
    plug->midiCC.Receive(9, 127);
    plug->midiCC.SetReceived(9);
    cb.setPlayerControlValue(1, 0); // set by hand: wins over the controller
    EXPECT_FALSE(plug->midiCC.Received(9));
}

TEST_F(PluginEditorTest, GettersAnswerFromThePlugin)
{
    OpenEditor();
    EditorCallbacks& cb = Callbacks();
    // Controllers run from 0 to 127; the numbers just outside must answer 0 instead of reading
    // past the table.
    EXPECT_EQ(cb.getMidiCCState(-1), 0u);
    EXPECT_EQ(cb.getMidiCCState(128), 0u);
    plug->midiCC.Receive(7, 100);
    // The low seven bits hold the value and the bits from 8 up are non-zero once something has
    // arrived, so a controller resting at 0 can be told from one that has never sent.
    EXPECT_EQ(cb.getMidiCCState(7) & 127u, 100u);
    EXPECT_NE(cb.getMidiCCState(7) >> 8, 0u);
    EXPECT_EQ(cb.getMidiCCState(8), 0u);
    plug->HostReset(44100.0, 256);
    EXPECT_EQ(cb.getHostSampleRate(), 44100.0);
    plug->inputMeterDb.store(-7.5f);
    plug->outputMeterDb.store(-1.25f);
    // One call returns both levels, input first. The two numbers are exact in binary, so comparing
    // for equality is sound.
    const auto levels = plug->inputMeter->getLevelMeterValues();
    EXPECT_EQ(levels.first, -7.5f);
    EXPECT_EQ(levels.second, -1.25f);
}

// Changing the page writes the settings file, and the theme in use has to go into it too, or
// switching pages would drop the user's choice.
TEST_F(PluginEditorTest, PageCallbackSavesTheSettingsWithTheTheme)
{
    OpenEditor();
    ApplyTheme(true);
    Callbacks().setPlayerView(false);
    EXPECT_FALSE(Instance().playerView);
    std::ifstream in(root / "data" / "Brenvale.Tubrix.settings.json");
    ASSERT_TRUE(in.good());
    // The extra parentheses around the first argument keep the compiler from reading this line as
    // a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"theme\": \"dark\""), std::string::npos) << text;
    // A page change must mark the meter for redrawing, even though its level has not moved.
    EXPECT_TRUE(plug->inputMeter->IsDirty());
}

TEST_F(PluginEditorTest, PresetAndFileCallbacksReachDesignHandling)
{
    // Written before the editor opens, so the files are in place when the user collection is
    // requested.
    WriteUserDesign("A.tbx", "A");
    WriteUserDesign("B.tbx", "B");
    WriteUserDesign("C.tbx", "C");
    OpenEditor();
    EditorCallbacks& cb = Callbacks();

    // Switching to the user collection also loads its first design, A, and shows it in the open
    // editor; the steps below start from there.
    cb.requestUserCollection();
    EXPECT_EQ(plug->presetCollection, PresetCollection::User);
    EXPECT_EQ(WorkingDesign().name, "A");
    EXPECT_EQ(plug->editor->designNameField.text, "A");
    cb.stepToNextPreset();
    EXPECT_EQ(WorkingDesign().name, "B");
    cb.stepToPreviousPreset();
    EXPECT_EQ(WorkingDesign().name, "A");
    // Indexes count from 0, so 2 is the third design, C. The save below therefore goes to C.tbx.
    cb.requestPresetByIndex(2);
    EXPECT_EQ(WorkingDesign().name, "C");

    cb.setDesignDescription("saved here");
    cb.saveCurrentDesign();
    // Read back from disk into a fresh Design, since checking the working design would not show
    // that the file was written.
    Design reread;
    std::string error;
    ASSERT_TRUE(LoadDesignFile((root / "user" / "C.tbx").string(), reread, error)) << error;
    EXPECT_EQ(reread.description, "saved here");

    // The dialogs are only recorded, not answered, so C stays loaded; what matters is that opening
    // asks for an Open dialog and saving as for a Save dialog, in that order.
    cb.requestOpenDesign();
    cb.saveDesignAs();
    ASSERT_EQ(dialogs.FileDialogs().size(), 2u);
    EXPECT_EQ(dialogs.FileDialogs()[0].action, EFileAction::Open);
    EXPECT_EQ(dialogs.FileDialogs()[1].action, EFileAction::Save);

    cb.requestFactoryCollection();
    EXPECT_EQ(plug->presetCollection, PresetCollection::Factory);
    cb.requestNewDesign();
    EXPECT_EQ(plug->presetCollection, PresetCollection::User);
    // A new design belongs to the user collection but has no file yet; a path left over from an
    // earlier design would point saving at that file.
    EXPECT_TRUE(plug->currentDesignPath.empty());
}

TEST_F(PluginEditorTest, RestoredStateReachesTheOpenEditor)
{
    // A second instance plays the part of an earlier session: its state is saved to a chunk and
    // loaded into the instance under test.
    Tubrix other(InstanceInfo{EIdleTimerMode::kHostDriven, 48000.0});
    {
        std::lock_guard<std::mutex> lock(other.designMutex);
        Design& d = other.pluginState.design;
        d.name = "Restored";
        d.description = "from the host";
        d.dna[40] = 3;
        d.knobs[6] = 1.0;
        d.sections = {false, true, true, true, true, true};
        d.bypassGainDb[5] = -7;
        d.toneStackPosition = 3;
        d.inputGainDb = 5;
        d.outputGainDb = -5;
        d.script = kTwoSliders;
        // Set in the instance and in the design alike, with one value for each of the script's two
        // sliders.
        other.pluginState.instance.playerControlValues = {25, 75};
        d.playerControlValues = {25, 75};
        other.pluginState.instance.oversampling = 8;
        other.pluginState.instance.amplifierEnabled = false;
        other.pluginState.instance.playerView = false;
    }
    IByteChunk chunk;
    ASSERT_TRUE(other.HostGetState(chunk));

    OpenEditor();
    // Loaded with the editor already open, so every field below must be pushed to it; the values
    // it picked up on opening are stale by now.
    ASSERT_TRUE(plug->HostLoadState(chunk));
    const TubrixGUIControl& e = *plug->editor;
    EXPECT_EQ(e.designNameField.text, "Restored");
    EXPECT_EQ(e.designDescriptionField.text, "from the host");
    EXPECT_EQ(e.designDna[40], 3);
    EXPECT_EQ(e.designKnobs[6], 1.0);
    EXPECT_FALSE(e.designSections[0]);
    EXPECT_EQ(e.sectionBypassGains[5], -7.0);
    EXPECT_EQ(e.toneStackPosition, 3);
    EXPECT_EQ(e.inputTrimDb, 5.0);
    EXPECT_EQ(e.outputTrimDb, -5.0);
    EXPECT_EQ(e.scriptEditor.text, kTwoSliders);
    EXPECT_EQ(e.playerControlValues, (std::vector<double>{25, 75}));
    EXPECT_EQ(e.oversampling, 8);
    EXPECT_FALSE(e.amplifierEnabled);
    EXPECT_EQ(e.powerSwitch.position, 0.f);
    EXPECT_FALSE(e.playerView);
    // Position 1 of the page switch is the edit page, in line with playerView being false.
    // Switches have to move along with the flags they stand for.
    EXPECT_EQ(e.pageSwitch.position, 1.f);
}
