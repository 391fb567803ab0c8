/*
 * Checks the editor control's state: what construction stores, how setters and slider edits limit
 * values, how the player script turns design values into effective ones, and what an idle tick
 * does. A test builds an EditorFixture, calls the control or writes its fields directly, then
 * compares fields and the callback log, where a reported edit leaves a line such as
 * setKnob(0,100). Two kinds of dirty flag are in play: plotDirty marks plots that still need
 * computing, while the control's own ClearDirty and IsDirty concern its repaint. The idle tests
 * clear flags before a tick so that what they read afterwards comes from that tick.
 */
#include <cmath>
#include <limits>

#include "editor_test_support.h"

namespace
{
// One slider driving DNA 3, the bass knob and the preamp-2 switch; at 40: byte round(40 x 2.55) = 102,
// bass 40, PRE II off (a section is on only for a result above 0).
const char* kDrivingScript = "slider: \"A\"\ndna3 = x\nbass = x\npreamp2 = x - 40";

// Every DNA byte equals its index and the knobs are all different, so a value copied to the wrong
// place shows up. The trims lie outside the range -120 to 24 that SetTrims enforces; a test can
// thus tell a value stored as given from one that went through the setter.
EditorStartValues Values(bool playerView = false)
{
    EditorStartValues v;
    v.name = "Name";
    v.description = "About";
    for (std::size_t i = 0; i < 73; ++i)
        v.dna[i] = static_cast<std::uint8_t>(i);
    v.knobs = {10, 20, 30, 40, 50, 60, 70};
    v.oversampling = 3; // stored without a check
    v.inputTrimDb = 30.0;
    v.outputTrimDb = -200.0; // stored without limiting
    v.playerView = playerView;
    return v;
}

// Clears the plot marks only, not the control's repaint flag, which e.ClearDirty() handles. A new
// control has all five plots marked, so a test that looks for new marks has to call this first.
void ClearDirty(TubrixGUIControl& e)
{
    e.plotDirty.fill(false);
}

// Asks PlotDirty for each id instead of copying plotDirty, so the result is in PlotId order even
// though the computations use another order (see PlotOrderMapping).
std::array<bool, 5> DirtyByPlotId(TubrixGUIControl& e)
{
    std::array<bool, 5> d{};
    for (int p = 0; p < 5; ++p)
        d[static_cast<std::size_t>(p)] = e.PlotDirty(static_cast<PlotId>(p));
    return d;
}
} // namespace

TEST(GuiControlState, ConstructionDefaults)
{
    // Both pages are built because the start page may change just two of the values below,
    // playerView and the page switch position (0 on PLAY, 1 on EDIT). Even the script editor's
    // focus is the same on PLAY, where it takes no keys.
    for (const bool play : {true, false})
    {
        SCOPED_TRACE(play ? "PLAY" : "EDIT");
        EditorFixture f(1392, 783, Values(play));
        const TubrixGUIControl& e = *f.editor;
        EXPECT_EQ(e.designNameField.text, "Name");
        EXPECT_EQ(e.designNameField.caret, 0u);
        EXPECT_FALSE(e.designNameField.focused);
        EXPECT_EQ(e.designDescriptionField.text, "About");
        EXPECT_EQ(e.numberEntry.field, -1);
        EXPECT_TRUE(e.scriptEditor.focused);
        EXPECT_FALSE(e.scriptEditor.allSelected);
        EXPECT_EQ(e.scriptEditor.charWidth, 0.f);
        EXPECT_EQ(e.scriptEditor.lineHeight, 18.f);
        EXPECT_EQ(e.scriptEditor.firstLine, 0);
        EXPECT_EQ(e.effectiveDna, e.designDna);
        // Index 72 is the last DNA byte and knob 6 the last knob, so these two lines show that the
        // arrays were copied to their ends.
        EXPECT_EQ(e.designDna[72], 72);
        EXPECT_EQ(e.designKnobs[6], 70.0);
        EXPECT_EQ(e.oversampling, 3);
        // 30 and -200 come through unchanged: the constructor does not apply the limits that
        // SetTrims applies.
        EXPECT_EQ(e.inputTrimDb, 30.0);
        EXPECT_EQ(e.outputTrimDb, -200.0);
        EXPECT_EQ(e.playerView, play);
        EXPECT_EQ(e.pageSwitch.position, play ? 0.f : 1.f);
        EXPECT_EQ(e.themeSwitch.position, 0.f);
        EXPECT_EQ(e.powerSwitch.position, 1.f);
        EXPECT_TRUE(e.amplifierEnabled);
        EXPECT_EQ(e.toneStackPosition, 4);
        EXPECT_EQ(e.selectedStage, 0);
        EXPECT_EQ(e.dnaDragRow, -1);
        EXPECT_EQ(e.knobDragRow, -1);
        EXPECT_EQ(e.userControlDragControl, -1);
        EXPECT_EQ(e.plotRoundRobin, 0);
        EXPECT_EQ(e.plotMenuPlot, -1);
        EXPECT_EQ(e.plotSampleRate, 48000.0);
        EXPECT_EQ(e.plotDirty, (std::array<bool, 5>{true, true, true, true, true}));
        EXPECT_EQ(e.plotVisible, (std::array<bool, 5>{true, true, true, true, true}));
        EXPECT_EQ(e.referenceShown, (std::array<bool, 5>{true, true, true, true, true}));
        EXPECT_EQ(e.effectiveSections, (SectionFlags{true, true, true, true, true, true}));
        EXPECT_EQ(e.sectionBypassGains, (std::array<double, 6>{}));
        EXPECT_EQ(std::string(e.plotMenu.GetRootTitle()), "Plot");
        EXPECT_EQ(std::string(e.presetsMenu.GetRootTitle()), "Presets");
        EXPECT_EQ(std::string(e.scriptMenu.GetRootTitle()), "Script");
        EXPECT_EQ(std::string(e.preampDnaMenu.GetRootTitle()), "Preamp DNA");
        EXPECT_EQ(std::string(e.toneStackDnaMenu.GetRootTitle()), "Tone Stack DNA");
        EXPECT_EQ(std::string(e.powerAmpDnaMenu.GetRootTitle()), "Power Amp DNA");
        EXPECT_EQ(e.preampPresetMenu, nullptr);
        EXPECT_TRUE(e.hitRects.logoRect.Empty());
        EXPECT_TRUE(e.hitRects.sectionButtonRects[5].Empty());
        EXPECT_FALSE(e.GetIgnoreMouse());
        EXPECT_FALSE(e.GetDblAsSingleClick());
        EXPECT_TRUE(f.log.lines.empty()); // construction calls nothing back
    }
}

TEST(GuiControlState, ThemeSwitchStartsAtTheThemeInForce)
{
    LightThemeGuard guard;
    // The theme has to be applied before the fixture is built, since the switch takes its position
    // during construction; afterwards it would only move there over several idle ticks.
    ApplyTheme(true);
    EditorFixture f;
    EXPECT_EQ(f.editor->themeSwitch.position, 1.f);
}

// These setters bring values into the editor, so they store without reporting; edits made in the
// editor, such as SetKnobValue, are the ones that call back. Out-of-range values are moved to the
// nearest limit: trims to at most 24 and at least -120, the tone stack position to 1 through 4.
TEST(GuiControlState, SettersStoreLimitAndSnap)
{
    EditorFixture f;
    TubrixGUIControl& e = *f.editor;
    e.SetTrims(30.0, -200.0);
    EXPECT_EQ(e.inputTrimDb, 24.0);
    EXPECT_EQ(e.outputTrimDb, -120.0);
    e.SetToneStackPosition(0);
    EXPECT_EQ(e.toneStackPosition, 1);
    e.SetToneStackPosition(9);
    EXPECT_EQ(e.toneStackPosition, 4);
    e.SetAmplifierEnabled(false);
    EXPECT_FALSE(e.amplifierEnabled);
    // The switch jumps to its end position together with the flag, with no idle tick in between,
    // so a state set from outside is not animated.
    EXPECT_EQ(e.powerSwitch.position, 0.f);
    e.SetPlayerView(false);
    EXPECT_EQ(e.pageSwitch.position, 1.f);
    e.SetOversampling(8);
    EXPECT_EQ(e.oversampling, 8);
    e.SetSectionBypassGains({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(e.sectionBypassGains[5], 6.0);
    e.SetPresetBrowserState({"a", "b"}, false, true, true, true, 2, 2, "b.tbx");
    EXPECT_EQ(e.presetBrowser.names.size(), 2u);
    EXPECT_FALSE(e.presetBrowser.factoryCollection);
    EXPECT_TRUE(e.presetBrowser.activePresetFactory);
    EXPECT_TRUE(e.presetBrowser.modified);
    EXPECT_TRUE(e.presetBrowser.folderExists);
    EXPECT_EQ(e.presetBrowser.selected, 2);
    EXPECT_EQ(e.presetBrowser.count, 2);
    EXPECT_EQ(e.presetBrowser.shownName, "b.tbx");
    EXPECT_TRUE(f.log.lines.empty()); // no setter calls back
}

// Each control of a compiled script gets exactly one value. Extra values are dropped, missing ones
// become 50 for a slider and 0 for a switch, sliders are limited to 0 through 100, and a switch
// value is rounded and then limited to its positions. For a three-way switch, 2.6 rounds to 3 and
// is cut to 2, the last index.
TEST(GuiControlState, ScriptValuesAreFittedToTheControls)
{
    struct Case
    {
        const char* script;
        std::vector<double> values;
        std::vector<double> fitted;
    };
    const Case cases[] = {
        {"slider: \"A\"\ngain = x", {120, 7, 8}, {100}},
        {"slider: \"A\"\ngain = x", {33.3}, {33.3}},
        {"slider: \"A\"\ngain = x\nswitch,3: \"S\"\ngain = 1, 2, 3\nslider: \"B\"\nbass = x", {}, {50, 0, 50}},
        {"switch,3: \"S\"\ngain = 1, 2, 3", {2.6}, {2}},
        {"switch,3: \"S\"\ngain = 1, 2, 3", {7}, {2}},
        {"switch,3: \"S\"\ngain = 1, 2, 3", {-1}, {0}},
        {"switch,3: \"S\"\ngain = 1, 2, 3", {0.5}, {1}}, // halves away from zero
        {"slider: \"A\"\nnonsense = x", {120, 7}, {120, 7}}, // a failed compilation keeps them as they are
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        EditorFixture f;
        f.editor->SetUserControlsScript(c.script, c.values);
        EXPECT_EQ(f.editor->playerControlValues, c.fitted);
    }
}

// The design values are what the user stored; the effective ones are the design with the script's
// results laid over it. With the slider at 40, byte 3 is 102 in effect and still 3 in the design,
// and x - 40 gives 0, which turns PRE II off while its design flag stays on. Entries the script
// does not name are not marked as driven.
TEST(GuiControlState, EffectiveValuesComeThroughTheScript)
{
    EditorStartValues v = Values();
    v.script = kDrivingScript;
    v.playerControlValues = {40};
    EditorFixture f(1392, 783, v);
    TubrixGUIControl& e = *f.editor;
    EXPECT_EQ(e.effectiveDna[3], 102);
    EXPECT_EQ(e.designDna[3], 3);
    EXPECT_EQ(e.effectiveKnobs[1], 40.0);
    EXPECT_FALSE(e.effectiveSections[1]);
    EXPECT_TRUE(e.designSections[1]);
    EXPECT_TRUE(e.dnaScriptDriven[3]);
    EXPECT_FALSE(e.dnaScriptDriven[4]);
    EXPECT_TRUE(e.knobScriptDriven[1]);
    EXPECT_FALSE(e.knobScriptDriven[0]);

    // A script with an error: everything equals the design again.
    e.SetUserControlsScript("slider: \"A\"\ndna3 = x\nbroken line", {40});
    // The dna3 line of this script is valid by itself, yet byte 3 goes back to the design too: one
    // bad line disables the whole script, not just that line.
    EXPECT_EQ(e.effectiveDna, e.designDna);
    EXPECT_TRUE(e.effectiveSections[1]);
    EXPECT_FALSE(e.dnaScriptDriven[3]);
}

// SetSectionsEnabled stores the flags as the design and derives the effective ones again through
// the script. Index 1 is asked to be on but stays off because the script's result is 0; index 2 is
// not driven and follows the design to off.
TEST(GuiControlState, SectionsSetFromOutsideShowTheEffectiveState)
{
    EditorStartValues v = Values();
    v.script = kDrivingScript;
    v.playerControlValues = {40};
    EditorFixture f(1392, 783, v);
    TubrixGUIControl& e = *f.editor;
    e.SetSectionsEnabled({true, true, false, true, true, true});
    EXPECT_EQ(e.designSections, (SectionFlags{true, true, false, true, true, true}));
    // The script still switches PRE II off.
    EXPECT_EQ(e.effectiveSections, (SectionFlags{true, false, false, true, true, true}));
}

// The percentage is limited to 0 through 100 and turned into a byte by rounding percent x 2.55: 50
// gives 127.5 and so 128, 0.19 gives 0.48 and so 0, 0.2 gives 0.51 and so 1. NaN counts as 0.
// Below 44 the stored index only names the row within a stage of 11 bytes, and selectedStage picks
// the stage: 5 and 38 are both row 5, which in stage 2 is 2 x 11 + 5 = 27. From 44 on, the index
// is used as it is.
TEST(GuiControlState, DnaSliderPercentToByte)
{
    struct Case
    {
        int storedIndex;
        int stage;
        double percent;
        int index;
        int byte;
    };
    const Case cases[] = {
        {5, 0, 100.2, 5, 255}, {5, 0, -3, 5, 0},   {5, 0, 50, 5, 128},  {5, 0, 0.19, 5, 0},
        {5, 0, 0.2, 5, 1},     {5, 2, 50, 27, 128}, {38, 2, 20, 27, 51}, {44, 3, 100, 44, 255},
        {72, 1, 10, 72, 26},   {5, 0, std::numeric_limits<double>::quiet_NaN(), 5, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.storedIndex) + " stage " + std::to_string(c.stage) + " " +
                     std::to_string(c.percent));
        EditorStartValues v = Values();
        // No case expects 200, so every call changes its byte. An unchanged byte is not reported,
        // and the check of the last log line would then fail.
        v.dna.fill(200);
        EditorFixture f(1392, 783, v);
        TubrixGUIControl& e = *f.editor;
        e.selectedStage = c.stage;
        e.hitRects.dnaSliderIndices = {c.storedIndex};
        e.hitRects.dnaSliderRects = {IRECT(100.f, 0.f, 200.f, 10.f)};
        e.SetDnaSliderValue(0, c.percent);
        EXPECT_EQ(e.designDna[static_cast<std::size_t>(c.index)], c.byte);
        EXPECT_EQ(e.effectiveDna[static_cast<std::size_t>(c.index)], c.byte);
        EXPECT_EQ(f.log.Last(), "setDnaByte(" + std::to_string(c.index) + "," + std::to_string(c.byte) + ")");
    }
}

// A row is usable only if it is in the list and its index is at most 72. The last call converts
// byte 10 to a percentage and back, which gives 10 again, and an edit that leaves the byte as it
// was is not reported.
TEST(GuiControlState, DnaSliderIgnoresBadRowsAndUnchangedBytes)
{
    EditorFixture f(1392, 783, Values());
    TubrixGUIControl& e = *f.editor;
    e.hitRects.dnaSliderIndices = {10, 73};
    e.hitRects.dnaSliderRects = {IRECT(100.f, 0.f, 200.f, 10.f), IRECT(100.f, 10.f, 200.f, 20.f)};
    e.SetDnaSliderValue(-1, 50);
    e.SetDnaSliderValue(2, 50);
    e.SetDnaSliderValue(1, 50); // index 73 does not exist
    e.SetDnaSliderValue(0, 10.0 * 100.0 / 255.0); // byte 10 already
    EXPECT_TRUE(f.log.lines.empty());
    // From a pointer position: left edge 0 %, beyond the right edge 100 %, the middle 50 %.
    e.SetDnaFromPosition(0, 90.f);
    e.SetDnaFromPosition(0, 250.f);
    e.SetDnaFromPosition(0, 150.f);
    e.SetDnaFromPosition(5, 150.f);
    // Four calls leave three lines because row 5 is beyond the two rows set up above. The three
    // reported bytes all differ from the one before, starting from 10.
    EXPECT_EQ(f.log.lines, (std::vector<std::string>{"setDnaByte(10,0)", "setDnaByte(10,255)", "setDnaByte(10,128)"}));
}

// A slider edit writes the byte into both the design and the effective values without running the
// script, so the slider follows the hand even on a byte the script drives. The next
// RecomputeEffectiveValues lays the script's 102 over it again, while the design keeps the edited
// 0.
TEST(GuiControlState, EditedDriveByteShowsUntilTheNextRecomputation)
{
    EditorStartValues v = Values();
    v.script = kDrivingScript;
    v.playerControlValues = {40};
    EditorFixture f(1392, 783, v);
    TubrixGUIControl& e = *f.editor;
    e.hitRects.dnaSliderIndices = {3};
    e.hitRects.dnaSliderRects = {IRECT(0.f, 0.f, 100.f, 10.f)};
    e.SetDnaSliderValue(0, 0.0);
    EXPECT_EQ(e.designDna[3], 0);
    EXPECT_EQ(e.effectiveDna[3], 0);
    e.RecomputeEffectiveValues();
    EXPECT_EQ(e.effectiveDna[3], 102);
}

// There are seven knobs, 0 through 6, so rows 7 and -1 are ignored. The value is limited to 0
// through 100 before it is compared with the stored one: 150 becomes 100 and is reported, and the
// 100 that follows is then no change.
TEST(GuiControlState, KnobValues)
{
    EditorFixture f(1392, 783, Values());
    TubrixGUIControl& e = *f.editor;
    e.SetKnobValue(7, 10);
    e.SetKnobValue(-1, 10);
    e.SetKnobValue(0, 10); // already 10
    e.SetKnobValue(0, 150);
    e.SetKnobValue(0, 100);
    e.SetKnobValue(1, -5);
    EXPECT_EQ(f.log.lines, (std::vector<std::string>{"setKnob(0,100)", "setKnob(1,0)"}));
    EXPECT_EQ(e.designKnobs[0], 100.0);
    EXPECT_EQ(e.effectiveKnobs[1], 0.0);
}

// PlotId and the model's caches number the plots differently. PlotId 1, the non-linear preamp
// plot, has cache 3, so an id has to go through PlotCacheIndex before it is used on cacheValid, or
// another plot's cache would be touched.
TEST(GuiControlState, PlotOrderMapping)
{
    // The computations' order is preamp linear, tone stack, power-amp linear, preamp non-linear,
    // power-amp non-linear.
    EXPECT_EQ(PlotCacheIndex(PlotId::PreampLinear), 0);
    EXPECT_EQ(PlotCacheIndex(PlotId::PreampNonLinear), 3);
    EXPECT_EQ(PlotCacheIndex(PlotId::ToneStack), 1);
    EXPECT_EQ(PlotCacheIndex(PlotId::PowerAmpLinear), 2);
    EXPECT_EQ(PlotCacheIndex(PlotId::PowerAmpNonLinear), 4);
}

// Most cases sit at the ends of the index ranges, where a wrong bound would show. Within a preamp
// stage of 11 bytes, 3 affects both preamp plots, 4 to 8 only the non-linear one, 10 none and the
// others the linear one; 12 and 25 are bytes 1 and 3 of later stages. From 44 come the tone stack
// bytes, from 60 the power amp's, with 60 affecting both of its plots.
TEST(GuiControlState, ChangedValuesMarkTheirPlots)
{
    // Plots by PlotId: preamp linear, preamp non-linear, tone stack, power-amp linear, power-amp non-linear.
    struct Case
    {
        int dna;  // -1: none
        int knob; // -1: none
        std::array<bool, 5> dirty;
    };
    const Case cases[] = {
        {0, -1, {true, false, false, false, false}},  {12, -1, {true, false, false, false, false}},
        {2, -1, {true, false, false, false, false}},  {3, -1, {true, true, false, false, false}},
        {25, -1, {true, true, false, false, false}},  {4, -1, {false, true, false, false, false}},
        {8, -1, {false, true, false, false, false}},  {9, -1, {true, false, false, false, false}},
        {10, -1, {false, false, false, false, false}}, {43, -1, {false, false, false, false, false}},
        {44, -1, {false, false, true, false, false}}, {59, -1, {false, false, true, false, false}},
        {60, -1, {false, false, false, true, true}},  {61, -1, {false, false, false, false, true}},
        {66, -1, {false, false, false, false, true}}, {67, -1, {false, false, false, true, false}},
        {72, -1, {false, false, false, true, false}}, {-1, 0, {false, false, false, false, false}},
        {-1, 1, {false, false, true, false, false}},  {-1, 3, {false, false, true, false, false}},
        {-1, 4, {false, false, false, false, false}}, {-1, 5, {false, false, false, true, false}},
        {-1, 6, {false, false, false, true, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.dna) + " / " + std::to_string(c.knob));
        EditorFixture f(1392, 783, Values());
        TubrixGUIControl& e = *f.editor;
        ClearDirty(e);
        DnaBytes dna = e.designDna;
        KnobValues knobs = e.designKnobs;
        // Flipping the lowest bit changes any byte by one without wrapping round, so the new value
        // is sure to differ.
        if (c.dna >= 0)
            dna[static_cast<std::size_t>(c.dna)] ^= 1;
        if (c.knob >= 0)
            knobs[static_cast<std::size_t>(c.knob)] += 1.0;
        // Both setters run in every case although at most one array has changed, so the case also
        // shows that passing equal values marks nothing.
        e.SetDna(dna);
        e.SetKnobs(knobs);
        EXPECT_EQ(DirtyByPlotId(e), c.dirty);
    }
}

TEST(GuiControlState, ANanKnobMarksItsPlot)
{
    EditorFixture f(1392, 783, Values());
    TubrixGUIControl& e = *f.editor;
    KnobValues knobs = e.designKnobs;
    knobs[5] = std::numeric_limits<double>::quiet_NaN();
    e.SetKnobs(knobs);
    // Removes the marks left by construction and by the first SetKnobs, so that the check sees
    // only the second call, which passes the very same array.
    ClearDirty(e);
    e.SetKnobs(knobs); // NaN compares unequal to itself
    EXPECT_TRUE(e.PlotDirty(PlotId::PowerAmpLinear));
}

// Each tick moves a switch by 0.14 toward its target and sets it exactly on the target once less
// than a step is left: from 0.5 it passes 0.64, 0.78 and 0.92, and the remaining 0.08 is covered
// by the fourth tick. A full swing reaches 0.98 after seven ticks and ends on the eighth.
TEST(GuiControlIdle, SwitchesAnimateInEightTicksAndSnap)
{
    LightThemeGuard guard;
    EditorFixture f(1392, 783, Values());
    TubrixGUIControl& e = *f.editor;
    // With the plots hidden, a tick computes none of them; a computed plot also asks for a repaint
    // and would spoil the IsDirty checks.
    e.plotVisible.fill(false);
    e.powerSwitch.position = 0.5f;
    const float expected[] = {0.64f, 0.78f, 0.92f, 1.f};
    for (float x : expected)
    {
        e.ClearDirty();
        e.OnIdle();
        EXPECT_NEAR(e.powerSwitch.position, x, 1e-5);
        EXPECT_TRUE(e.IsDirty());
    }
    // A switch at rest must not ask for a repaint, or the idle tick would redraw the control
    // forever.
    e.ClearDirty();
    e.OnIdle();
    EXPECT_FALSE(e.IsDirty());

    // A full swing of the page switch takes 8 ticks; the theme switch follows the theme in force.
    e.playerView = true;
    ApplyTheme(true);
    for (int i = 0; i < 7; ++i)
        e.OnIdle();
    EXPECT_GT(e.pageSwitch.position, 0.f);
    EXPECT_LT(e.themeSwitch.position, 1.f);
    e.OnIdle();
    EXPECT_NEAR(e.pageSwitch.position, 0.f, 1e-6);
    EXPECT_NEAR(e.themeSwitch.position, 1.f, 1e-6);
}

// The tick asks the host for its rate and takes it over only if it is finite and above 0;
// otherwise the plots keep the last good rate. A new rate affects the three linear plots, so only
// these are marked and only their caches are dropped, while the non-linear ones stay valid.
TEST(GuiControlIdle, FollowsOnlyUsableHostRates)
{
    EditorFixture f(1392, 783, Values());
    TubrixGUIControl& e = *f.editor;
    e.plotVisible.fill(false);
    ClearDirty(e);
    for (const double bad : {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()})
    {
        f.log.hostRate = bad;
        e.OnIdle();
        EXPECT_EQ(e.plotSampleRate, 48000.0);
        EXPECT_EQ(DirtyByPlotId(e), (std::array<bool, 5>{}));
    }
    f.log.hostRate = 96000.0;
    // All caches are declared valid first, so that the ones the rate change drops can be told from
    // those it leaves alone. The plots are hidden, so the tick does not compute them and clear the
    // marks.
    e.plotModel.cacheValid.fill(true);
    e.OnIdle();
    EXPECT_EQ(e.plotSampleRate, 96000.0);
    EXPECT_EQ(e.plotModel.sampleRate, 96000.0);
    EXPECT_EQ(DirtyByPlotId(e), (std::array<bool, 5>{true, false, true, true, false}));
    EXPECT_FALSE(e.plotModel.cacheValid[static_cast<std::size_t>(PlotCacheIndex(PlotId::PreampLinear))]);
    EXPECT_FALSE(e.plotModel.cacheValid[static_cast<std::size_t>(PlotCacheIndex(PlotId::ToneStack))]);
    EXPECT_FALSE(e.plotModel.cacheValid[static_cast<std::size_t>(PlotCacheIndex(PlotId::PowerAmpLinear))]);
    EXPECT_TRUE(e.plotModel.cacheValid[static_cast<std::size_t>(PlotCacheIndex(PlotId::PreampNonLinear))]);
    // The rate is now the one already in use, and a second tick must mark nothing; otherwise the
    // linear plots would be computed again on every tick.
    ClearDirty(e);
    e.OnIdle();
    EXPECT_EQ(DirtyByPlotId(e), (std::array<bool, 5>{}));
}

// A tick computes at most one marked plot, which spreads the work over several ticks. The search
// starts at plotRoundRobin and wraps round, so from 2 the order is 2, 3, 4, 0, 1. The sixth tick
// finds nothing to do and leaves the position at 2, asking for no repaint.
TEST(GuiControlIdle, OnePlotPerTickInTurn)
{
    EditorFixture f(1392, 783, Values());
    TubrixGUIControl& e = *f.editor;
    e.plotRoundRobin = 2;
    std::vector<int> order;
    for (int tick = 0; tick < 6; ++tick)
    {
        // The plot that was computed is found by comparing the marks: it was marked before the
        // tick and is not marked after it.
        const auto before = DirtyByPlotId(e);
        e.ClearDirty();
        e.OnIdle();
        const auto after = DirtyByPlotId(e);
        int recomputed = -1;
        for (int p = 0; p < 5; ++p)
            if (before[static_cast<std::size_t>(p)] && !after[static_cast<std::size_t>(p)])
            {
                EXPECT_EQ(recomputed, -1) << "two plots in one tick";
                recomputed = p;
            }
        order.push_back(recomputed);
        EXPECT_EQ(e.IsDirty(), recomputed >= 0);
    }
    EXPECT_EQ(order, (std::vector<int>{2, 3, 4, 0, 1, -1}));
    EXPECT_EQ(e.plotRoundRobin, 2);
}

TEST(GuiControlIdle, HiddenPlotsAndThePlayPageComputeNothing)
{
    EditorFixture f(1392, 783, Values());
    TubrixGUIControl& e = *f.editor;
    // Only plots 1 and 3 are visible. Two ticks compute them and the third finds nothing; the
    // hidden plots keep their marks and so are computed once they are shown.
    e.plotVisible = {false, true, false, true, false};
    e.OnIdle();
    e.OnIdle();
    e.OnIdle();
    EXPECT_EQ(DirtyByPlotId(e), (std::array<bool, 5>{true, false, true, false, true}));

    e.plotVisible.fill(true);
    e.SetPlayerView(true);
    // Puts the page switch at its end for PLAY. Were it still moving, the tick would ask for a
    // repaint and the IsDirty check below would fail for a reason that has nothing to do with the
    // plots.
    e.pageSwitch.position = 0.f;
    e.ClearDirty();
    e.OnIdle();
    EXPECT_EQ(DirtyByPlotId(e), (std::array<bool, 5>{true, false, true, false, true}));
    EXPECT_FALSE(e.IsDirty());
}
