// Mouse input through the drawing context's event path: each press, drag and wheel turn reaches the
// right callback with the right value, and the focus and drag state follow.

#include <functional>
#include <string>
#include <vector>

#include "editor/theme_palette.h"
#include "editor_fixture.h"

namespace
{
using Items = std::vector<std::string>;

// With these bounds kA is 100 wide and 40 high, so its centre is (150, 120). The tests lay it over
// one hit rectangle at a time and derive the pointer position from it.
const IRECT kA(100, 100, 200, 140); // a widget; its upper half ends at y 120
const IRECT kB(300, 300, 400, 340); // somewhere else
// The constructor takes left, right, Shift, Ctrl in that order, so kLeft sets the first flag and
// kRight only the second.
const IMouseMod kLeft(true);
const IMouseMod kRight(false, true);

class MouseInput : public EditorFixture
{
protected:
    // Builds the control on the PLAY or EDIT page and throws away what construction logged, so
    // that a later TakeLog returns only what the test itself caused. Nothing is painted here, so a
    // test has to fill in the hit rectangles it needs or call Paint.
    TubrixGUIControl& MakePage(bool play)
    {
        EditorStartValues v;
        v.playerView = play;
        TubrixGUIControl& e = Make(v);
        TakeLog();
        return e;
    }

    // Sends the press and its release through g, so a drag begun by the press is over when this
    // returns. Tests that need to look at a running drag call OnMouseDown themselves.
    void Click(float x, float y, const IMouseMod& mod = kLeft)
    {
        g.OnMouseDown(x, y, mod);
        g.OnMouseUp(x, y, mod);
    }

    void ClickA(const IMouseMod& mod = kLeft) { Click(kA.MW(), kA.MH(), mod); }
};

// One row of the table below: a page, a preparation, a single press and what must follow from it.
struct PressCase
{
    const char* what;
    bool play;
    // Called without a null test, so each row needs one, even if it is an empty lambda.
    std::function<void(TubrixGUIControl&)> setup;
    float x;
    float y;
    IMouseMod mod;
    // Compared as a whole, in order. An empty list therefore demands that the press reports
    // nothing.
    Items log;
    // May be nullptr. It runs between press and release, so it can still see a drag row that the
    // release will reset.
    std::function<void(TubrixGUIControl&)> check;
};
} // namespace

TEST_F(MouseInput, PressesReachTheirCallbacks)
{
    // Turns a member of EditorHitRects into a setup that places that one rectangle on kA. The
    // inner lambda copies the member pointer, because it outlives the call that made it.
    auto rect = [](IRECT EditorHitRects::*member) {
        return [member](TubrixGUIControl& e) { e.hitRects.*member = kA; };
    };
    // The two-way switches are split at half height, y 120. The test presses at 105 for the upper
    // half and 135 for the lower one.
    const float upper = kA.T + 5.f;
    const float lower = kA.B - 5.f;
    const float mx = kA.MW();
    const float my = kA.MH();
    // Rows that set no starting value rely on the page's own: oversampling 1, section 4 on, plot 3
    // visible. Changing those defaults changes what these rows expect.
    const PressCase cases[] = {
        {"PLAY half of the page switch while PLAY shows", true, rect(&EditorHitRects::pageSwitchRect), mx, upper,
         kLeft, {"setPlayerView 1"}, [](TubrixGUIControl& e) { EXPECT_TRUE(e.playerView); }},
        {"EDIT half of the page switch", true, rect(&EditorHitRects::pageSwitchRect), mx, lower, kLeft,
         {"setPlayerView 0"}, [](TubrixGUIControl& e) { EXPECT_FALSE(e.playerView); }},
        {"switching to PLAY unfocuses the text fields", false,
         [](TubrixGUIControl& e) {
             e.hitRects.pageSwitchRect = kA;
             e.designNameField.rect = kA; // overlapping, so step 6 leaves it focused
             // The field is focused by hand, so the check passes only if the change of page
             // cleared it.
             e.designNameField.focused = true;
         },
         mx, upper, kLeft, {"setPlayerView 1"}, [](TubrixGUIControl& e) { EXPECT_FALSE(e.designNameField.focused); }},
        {"power switch, upper half is ON", true,
         [](TubrixGUIControl& e) {
             e.hitRects.powerSwitchRect = kA;
             // Starts switched off, so that the expected true can only come from the press.
             e.amplifierEnabled = false;
         },
         mx, upper, kLeft, {"setAmplifierEnabled 1"}, [](TubrixGUIControl& e) { EXPECT_TRUE(e.amplifierEnabled); }},
        {"power switch, lower half is OFF", true, rect(&EditorHitRects::powerSwitchRect), mx, lower, kRight,
         {"setAmplifierEnabled 0"}, [](TubrixGUIControl& e) { EXPECT_FALSE(e.amplifierEnabled); }},
        {"OPEN with either button", true, rect(&EditorHitRects::openButtonRect), mx, my, kRight, {"requestOpenDesign"},
         nullptr},
        {"NEW", false, rect(&EditorHitRects::newButtonRect), mx, my, kLeft, {"requestNewDesign"}, nullptr},
        {"SAVE", false, rect(&EditorHitRects::saveButtonRect), mx, my, kLeft, {"saveCurrentDesign"}, nullptr},
        {"SAVE with a factory preset active does nothing", false,
         [](TubrixGUIControl& e) {
             e.hitRects.saveButtonRect = kA;
             // The same flag silences SAVE here but not SAVE AS in the next row, which must still
             // report its callback.
             e.presetBrowser.activePresetFactory = true;
         },
         mx, my, kLeft, {}, nullptr},
        {"SAVE AS with a factory preset active", false,
         [](TubrixGUIControl& e) {
             e.hitRects.saveAsButtonRect = kA;
             e.presetBrowser.activePresetFactory = true;
         },
         mx, my, kLeft, {"saveDesignAs"}, nullptr},
        {"previous preset", true, rect(&EditorHitRects::previousPresetRect), mx, my, kLeft, {"stepToPreviousPreset"},
         nullptr},
        {"next preset", true, rect(&EditorHitRects::nextPresetRect), mx, my, kLeft, {"stepToNextPreset"}, nullptr},
        {"FACTORY", true, rect(&EditorHitRects::factoryButtonRect), mx, my, kLeft, {"requestFactoryCollection"},
         nullptr},
        {"USER", true, rect(&EditorHitRects::userButtonRect), mx, my, kLeft, {"requestUserCollection"}, nullptr},
        {"OVER SAMPLE 1 gives 2, on PLAY too", true, rect(&EditorHitRects::oversamplingRect), mx, my, kLeft,
         {"setOversampling 2"}, [](TubrixGUIControl& e) { EXPECT_EQ(e.oversampling, 2); }},
        {"OVER SAMPLE 8 gives 1", false,
         [](TubrixGUIControl& e) {
             e.hitRects.oversamplingRect = kA;
             e.oversampling = 8;
         },
         mx, my, kLeft, {"setOversampling 1"}, nullptr},
        {"OVER SAMPLE 3 gives 1", false,
         [](TubrixGUIControl& e) {
             e.hitRects.oversamplingRect = kA;
             // A value outside the usual steps must not get stuck: 3 goes to 1, just as 8 does.
             e.oversampling = 3;
         },
         mx, my, kLeft, {"setOversampling 1"}, nullptr},
        {"TONE < at 1 does nothing", false,
         [](TubrixGUIControl& e) {
             e.hitRects.toneLeftRect = kA;
             // 1 is the lowest position. A press there must neither report nor wrap round to 4.
             e.toneStackPosition = 1;
         },
         mx, my, kLeft, {}, [](TubrixGUIControl& e) { EXPECT_EQ(e.toneStackPosition, 1); }},
        {"TONE < at 3", false,
         [](TubrixGUIControl& e) {
             e.hitRects.toneLeftRect = kA;
             e.toneStackPosition = 3;
         },
         mx, my, kLeft, {"setToneStackPosition 2"}, nullptr},
        {"TONE > at 4 does nothing", false, rect(&EditorHitRects::toneRightRect), mx, my, kLeft, {}, nullptr},
        {"TONE > at 2", false,
         [](TubrixGUIControl& e) {
             e.hitRects.toneRightRect = kA;
             e.toneStackPosition = 2;
         },
         mx, my, kLeft, {"setToneStackPosition 3"}, nullptr},
        {"TONE arrows are inert on PLAY", true,
         [](TubrixGUIControl& e) {
             e.hitRects.toneRightRect = kA;
             // At 2 the same press gives 3 on EDIT, so the silence here is due to the page and not
             // to a limit.
             e.toneStackPosition = 2;
         },
         mx, my, kLeft, {}, nullptr},
        {"section button turns the section off", false,
         [](TubrixGUIControl& e) { e.hitRects.sectionButtonRects[4] = kA; }, mx, my, kLeft, {"setSectionEnabled 4 0"},
         [](TubrixGUIControl& e) {
             // A press on EDIT has to change the stored design and the sections in effect
             // together, so both arrays are checked.
             EXPECT_FALSE(e.designSections[4]);
             EXPECT_FALSE(e.effectiveSections[4]);
         }},
        {"section buttons are inert on PLAY", true,
         [](TubrixGUIControl& e) { e.hitRects.sectionButtonRects[4] = kA; }, mx, my, kLeft, {}, nullptr},
        {"strip stage cell selects the stage", false, [](TubrixGUIControl& e) { e.hitRects.stripStageRects[2] = kA; },
         mx, my, kLeft, {}, [](TubrixGUIControl& e) { EXPECT_EQ(e.selectedStage, 2); }},
        {"stage tab selects the stage", false, [](TubrixGUIControl& e) { e.hitRects.stageTabRects[3] = kA; }, mx, my,
         kLeft, {}, [](TubrixGUIControl& e) { EXPECT_EQ(e.selectedStage, 3); }},
        {"plot toggle hides a plot", false, [](TubrixGUIControl& e) { e.hitRects.plotToggleRects[3] = kA; }, mx, my,
         kLeft, {}, [](TubrixGUIControl& e) { EXPECT_FALSE(e.plotVisible[3]); }},
        {"stage curve toggles flip their set", false,
         [](TubrixGUIControl& e) {
             // These toggles catch a press only while this flag is set. The row after next leaves
             // it unset, and the same kind of rectangle is then ignored.
             e.hitRects.stageCurveTogglesShown = true;
             // The first index picks the set and the second the stage. The check reads the same
             // stage in the linear set to prove that only the addressed set flipped.
             e.hitRects.stageCurveToggleRects[EditorHitRects::kPreampNonLinToggles][1] = kA;
         },
         mx, my, kLeft, {}, [](TubrixGUIControl& e) {
             EXPECT_FALSE(e.preampNonLinStageCurves[1]);
             EXPECT_TRUE(e.preampLinStageCurves[1]);
         }},
        {"hidden stage curve toggles do not catch the press", false,
         [](TubrixGUIControl& e) { e.hitRects.stageCurveToggleRects[EditorHitRects::kPreampLinToggles][0] = kA; },
         mx, my, kLeft, {}, [](TubrixGUIControl& e) { EXPECT_TRUE(e.preampLinStageCurves[0]); }},
        {"DNA row: the byte under the pointer, and a drag starts", false,
         [](TubrixGUIControl& e) {
             // The hit row is put second so that row and byte differ: the drag remembers row 1,
             // while the callback names byte 60, found at place 1 of the index list.
             e.hitRects.dnaSliderRects = {kB, kA};
             e.hitRects.dnaSliderIndices = {44, 60};
         },
         kA.L + 0.25f * kA.W(), my, kLeft, {"setDnaByte 60 64"}, [](TubrixGUIControl& e) {
             EXPECT_EQ(e.designDna[60], 64); // 25 percent: 63.75 rounds to 64
             EXPECT_EQ(e.dnaDragRow, 1);
         }},
        {"DNA preamp rows address the selected stage", false,
         [](TubrixGUIControl& e) {
             e.hitRects.dnaSliderRects = {kA};
             e.hitRects.dnaSliderIndices = {3};
             // For preamp rows the stage shifts the byte by 11 per stage: row index 3 at stage 2
             // is 3 + 22 = 25. The press at the left edge asks for 0.
             e.selectedStage = 2;
         },
         kA.L, my, kLeft, {}, nullptr}, // byte 25 is 0 already: nothing changes
        {"right click on a DNA row sets 50 percent and starts no drag", false,
         [](TubrixGUIControl& e) {
             e.hitRects.dnaSliderRects = {kA};
             e.hitRects.dnaSliderIndices = {5};
             // Row index 5 at stage 1 is byte 5 + 11 = 16. The press is one unit from the left
             // edge, so 128 cannot come from the pointer position; it is 50 percent of 255, 127.5,
             // rounded up.
             e.selectedStage = 1;
         },
         kA.L + 1.f, my, kRight, {"setDnaByte 16 128"}, [](TubrixGUIControl& e) { EXPECT_EQ(e.dnaDragRow, -1); }},
        {"knob row, right button acts like the left", false,
         [](TubrixGUIControl& e) { e.hitRects.knobSliderRects = {kB, kA}; }, kA.L + 0.75f * kA.W(), my, kRight,
         {"setKnob 1 75"}, [](TubrixGUIControl& e) { EXPECT_EQ(e.knobDragRow, 1); }},
        {"EDIT widgets are inert on PLAY", true,
         [](TubrixGUIControl& e) {
             // A DNA row and a plot toggle share the spot, so one press shows that neither reacts
             // on PLAY.
             e.hitRects.dnaSliderRects = {kA};
             e.hitRects.dnaSliderIndices = {60};
             e.hitRects.plotToggleRects[0] = kA;
         },
         mx, my, kLeft, {}, [](TubrixGUIControl& e) { EXPECT_TRUE(e.plotVisible[0]); }},
        {"nothing hit", false, [](TubrixGUIControl&) {}, mx, my, kLeft, {}, nullptr},
    };
    for (const PressCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All cases run on one g. The previous page is removed first so that it cannot take the
        // press meant for the new one, and no state carries over.
        g.RemoveAllControls();
        TubrixGUIControl& e = MakePage(c.play);
        // Gives the "TONE > at 4" row its upper limit. It has to come before the setup, which
        // overrides it in the other TONE rows.
        e.toneStackPosition = 4;
        c.setup(e);
        g.OnMouseDown(c.x, c.y, c.mod);
        // Read before the release, so the list holds what the press alone reported.
        EXPECT_EQ(TakeLog(), c.log);
        if (c.check)
            c.check(e);
        g.OnMouseUp(c.x, c.y, c.mod);
        // Whatever the press started, the release must end it. For the DNA and knob rows that set
        // a drag, this is the change from 1 back to -1.
        EXPECT_EQ(e.dnaDragRow, -1);
        EXPECT_EQ(e.knobDragRow, -1);
    }
}

TEST_F(MouseInput, LogoOpensTheWebSiteAndThemeSwitchReappliesAndSavesSettings)
{
    TubrixGUIControl& e = MakePage(false);
    e.hitRects.logoRect = kA;
    ClickA();
    ASSERT_EQ(host.openedUrls.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix and leaves the rest of the address open.
    EXPECT_EQ(host.openedUrls[0].rfind("https://", 0), 0u);
    EXPECT_TRUE(TakeLog().empty());

    // Both widgets use kA, so the logo is emptied before the theme switch takes its place.
    e.hitRects.logoRect = IRECT();
    e.hitRects.themeSwitchRect = kA;
    // The lower part of the switch selects dark and the upper part light. Each is a fixed choice,
    // not a toggle, as the second press on dark shows.
    Click(kA.MW(), kA.B - 2.f);
    EXPECT_TRUE(darkTheme);
    EXPECT_EQ(ThemePalette, kDarkTheme);
    // The trace of a theme change in the log is setPlayerView with the page that is already
    // showing, 0 for EDIT. The page itself does not change.
    EXPECT_EQ(TakeLog(), (Items{"setPlayerView 0"}));
    Click(kA.MW(), kA.B - 2.f); // dark again: reapplied, settings saved again
    EXPECT_TRUE(darkTheme);
    EXPECT_EQ(TakeLog(), (Items{"setPlayerView 0"}));
    Click(kA.MW(), kA.T + 2.f);
    EXPECT_FALSE(darkTheme);
    EXPECT_EQ(ThemePalette, kLightTheme);
    EXPECT_EQ(TakeLog(), (Items{"setPlayerView 0"}));
}

TEST_F(MouseInput, MenusOpenFromTheirButtonsAndRightClicks)
{
    TubrixGUIControl& e = MakePage(false);
    e.hitRects.dnaMenuButtonRects = {IRECT(0, 200, 50, 220), IRECT(60, 200, 110, 220), IRECT(120, 200, 170, 220)};
    e.hitRects.presetNameRect = IRECT(0, 240, 50, 260);
    e.hitRects.presetCounterRect = IRECT(60, 240, 110, 260);
    // Only plot 3 gets an area, so plotMenuPlot further down proves that the menu remembers which
    // plot was clicked.
    e.hitRects.plotRects[3] = IRECT(0, 400, 300, 600);
    e.scriptEditor.areaRect = IRECT(400, 400, 700, 600);
    struct Case
    {
        float x;
        float y;
        IMouseMod mod;
        const char* title;
    };
    const Case cases[] = {
        {10, 210, kLeft, "Preamp DNA"},        {70, 210, kRight, "Tone Stack DNA"},  {130, 210, kLeft, "Power Amp DNA"},
        {10, 250, kLeft, "Presets"},           {70, 250, kRight, "Presets"},         {100, 500, kRight, "Plot"},
        {500, 500, kRight, "Script"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        // Shown keeps menus that were dismissed, so the count never falls and must rise by exactly
        // one per press.
        const std::size_t before = menus.Shown().size();
        menus.Dismiss();
        Click(c.x, c.y, c.mod);
        ASSERT_EQ(menus.Shown().size(), before + 1);
        EXPECT_EQ(menus.Shown().back().title, c.title);
    }
    EXPECT_EQ(e.plotMenuPlot, 3);

    // On PLAY the right button opens neither the script nor the plot menu, and the DNA buttons are inert;
    // the preset name still opens the Presets menu.
    e.playerView = true;
    const std::size_t before = menus.Shown().size();
    Click(500, 500, kRight);
    Click(100, 500, kRight);
    Click(10, 210, kLeft);
    EXPECT_EQ(menus.Shown().size(), before);
    menus.Dismiss();
    Click(10, 250, kLeft);
    EXPECT_EQ(menus.Shown().size(), before + 1);
}

TEST_F(MouseInput, FocusFollowsPressesOnFieldsScriptAndNumbers)
{
    TubrixGUIControl& e = MakePage(false);
    e.designNameField.text = "Name";
    e.designNameField.rect = IRECT(0, 0, 100, 20);
    e.designDescriptionField.rect = IRECT(0, 30, 100, 50);
    e.hitRects.inputTrimRect = IRECT(200, 0, 260, 20);
    e.hitRects.outputTrimRect = IRECT(270, 0, 330, 20);
    // Field numbers are not gain indices: bypass gain 3 opens entry 5, and the input trim opens
    // entry 0.
    e.hitRects.bypassGainRects[3] = IRECT(200, 30, 260, 50);
    e.hitRects.openButtonRect = IRECT(400, 0, 450, 20);
    e.scriptEditor.text = "slider: \"A\"\n";
    e.scriptEditor.areaRect = IRECT(0, 300, 400, 500);
    e.scriptEditor.textRect = IRECT(40, 300, 400, 500);

    // The script keeps its focus through a button press.
    ASSERT_TRUE(e.scriptEditor.focused);
    Click(410, 10);
    EXPECT_TRUE(e.scriptEditor.focused);
    EXPECT_EQ(TakeLog(), (Items{"requestOpenDesign"}));

    Click(50, 10);
    EXPECT_TRUE(e.designNameField.focused);
    // The press leaves the caret behind the last of the four characters.
    EXPECT_EQ(e.designNameField.caret, 4u);
    EXPECT_FALSE(e.scriptEditor.focused);
    Click(50, 40);
    EXPECT_TRUE(e.designDescriptionField.focused);
    EXPECT_FALSE(e.designNameField.focused);

    // A number field opens the entry and takes the focus from everything.
    Click(210, 40);
    EXPECT_EQ(e.numberEntry.field, 5);
    EXPECT_FALSE(e.designDescriptionField.focused);
    e.numberEntry.text = "7";
    Click(210, 40); // its own field: restarted empty, not committed
    EXPECT_EQ(e.numberEntry.field, 5);
    EXPECT_EQ(e.numberEntry.text, "");
    EXPECT_TRUE(TakeLog().empty());
    e.numberEntry.text = "7";
    Click(210, 10); // another field: commits first, then opens there
    // The log holds the old field's value while the entry already shows the new field, so nothing
    // typed is lost by moving on.
    EXPECT_EQ(TakeLog(), (Items{"setSectionBypassGain 3 7"}));
    EXPECT_EQ(e.numberEntry.field, 0);
    e.numberEntry.text = "-3";
    Click(50, 320); // the script area: commits, then places the caret
    // The first argument is 1 for the input trim and 0 for the output trim.
    EXPECT_EQ(TakeLog(), (Items{"setTrim 1 -3"}));
    EXPECT_EQ(e.numberEntry.field, -1);
    EXPECT_TRUE(e.scriptEditor.focused);

    // A press on nothing takes the focus from the script and the fields.
    Click(1000, 700);
    EXPECT_FALSE(e.scriptEditor.focused);

    // On PLAY the name field does not take the focus, and the bypass gains are no number fields.
    e.playerView = true;
    Click(50, 10);
    EXPECT_FALSE(e.designNameField.focused);
    Click(210, 40);
    // -1 means that no entry is open.
    EXPECT_EQ(e.numberEntry.field, -1);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(MouseInput, DragsFollowTheirRowAndStopAtItsLimits)
{
    TubrixGUIControl& e = MakePage(false);
    e.hitRects.dnaSliderRects = {kA};
    e.hitRects.dnaSliderIndices = {44};
    g.OnMouseDown(kA.L + 0.5f * kA.W(), kA.MH(), kLeft);
    // The pointer leaves the row in both directions. Only x counts, and it is held at the row's
    // ends, which gives 255 here and 0 for the next move.
    g.OnMouseDrag(kA.R + 300.f, kA.B + 300.f, 0, 0, kLeft);
    g.OnMouseDrag(kA.L - 300.f, kA.T, 0, 0, kLeft);
    // Released far from the row, which must still end the drag.
    g.OnMouseUp(0, 0, kLeft);
    g.OnMouseDrag(kA.R, kA.MH(), 0, 0, kLeft); // no drag after the release
    EXPECT_EQ(TakeLog(), (Items{"setDnaByte 44 128", "setDnaByte 44 255", "setDnaByte 44 0"}));

    // The DNA row gives up kA, so that the knob row is alone under the pointer.
    e.hitRects.dnaSliderRects.clear();
    e.hitRects.knobSliderRects = {kA};
    g.OnMouseDown(kA.L, kA.MH(), kLeft);
    g.OnMouseDrag(kA.R + 10.f, kA.MH(), 0, 0, kLeft);
    g.OnMouseUp(0, 0, kLeft);
    EXPECT_EQ(TakeLog(), (Items{"setKnob 0 0", "setKnob 0 100"}));
}

TEST_F(MouseInput, WheelStepsTrimsScriptDnaAndKnobs)
{
    TubrixGUIControl& e = MakePage(false);
    e.hitRects.inputTrimRect = IRECT(0, 0, 50, 20);
    e.hitRects.outputTrimRect = IRECT(60, 0, 110, 20);
    e.hitRects.dnaSliderRects = {IRECT(0, 100, 200, 120)};
    e.hitRects.dnaSliderIndices = {60};
    e.hitRects.knobSliderRects = {IRECT(0, 130, 200, 150)};

    // A notch is half a decibel and the amount scales with the notches: 2 give 1, and -1 gives
    // -0.5.
    g.OnMouseWheel(10, 10, IMouseMod(), 2.f);
    g.OnMouseWheel(70, 10, IMouseMod(), -1.f);
    EXPECT_EQ(TakeLog(), (Items{"setTrim 1 1", "setTrim 0 -0.5"}));
    // From 1 dB, 60 notches would reach 31, so the trim has to stop at 24. Half steps are exact in
    // binary, which allows the exact comparison.
    for (int i = 0; i < 60; ++i)
        g.OnMouseWheel(10, 10, IMouseMod(), 1.f);
    EXPECT_EQ(e.inputTrimDb, 24.0);
    TakeLog();

    // DNA rows: a notch is one percent, a fine notch one byte.
    g.OnMouseWheel(10, 110, IMouseMod(), 1.f);
    EXPECT_EQ(TakeLog(), (Items{"setDnaByte 60 3"})); // 1 percent: 2.55 rounds to 3
    // Fine notches work with Shift, the third flag, and equally with Ctrl, the fourth, two lines
    // down.
    g.OnMouseWheel(10, 110, IMouseMod(false, false, true), 1.f);
    EXPECT_EQ(TakeLog(), (Items{"setDnaByte 60 4"}));
    g.OnMouseWheel(10, 110, IMouseMod(false, false, false, true), -1.f);
    EXPECT_EQ(TakeLog(), (Items{"setDnaByte 60 3"}));
    // Puts the byte on its lower limit. The log is then emptied, so the next check sees only that
    // a step below 0 reports nothing.
    e.SetDnaSliderValue(0, 0.0);
    TakeLog();
    g.OnMouseWheel(10, 110, IMouseMod(false, false, true), -1.f);
    EXPECT_TRUE(TakeLog().empty());

    // Knob rows: 1 per notch, 0.1 with Ctrl.
    g.OnMouseWheel(10, 140, IMouseMod(), 1.f);
    g.OnMouseWheel(10, 140, IMouseMod(false, false, false, true), 1.f);
    const Items log = TakeLog();
    // Stops the test here if an entry is missing, since the next line indexes the list.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "setKnob 0 51");
    // The knob starts at 50, so 1 and then 0.1 give 51.1. Tenths are not exact in binary, hence
    // the tolerance.
    EXPECT_NEAR(e.effectiveKnobs[0], 51.1, 1e-9);

    // The script area scrolls three lines per event.
    std::string script;
    for (int i = 0; i < 20; ++i)
        script += "# line " + std::to_string(i) + "\n";
    e.scriptEditor.text = script;
    e.scriptEditor.areaRect = IRECT(400, 400, 800, 490);
    e.scriptEditor.textRect = IRECT(440, 400, 800, 490);
    e.scriptEditor.lineHeight = 18.f;
    // The text was replaced directly and nothing is painted, so the line list that scrolling is
    // limited by must be rebuilt by hand.
    e.LayoutScriptLines();
    const int lines = static_cast<int>(e.scriptEditor.lines.size());
    ASSERT_GE(lines, 20);
    // Five notches still move three lines, and a negative turn scrolls down.
    g.OnMouseWheel(500, 450, IMouseMod(), -5.f);
    EXPECT_EQ(e.scriptEditor.firstLine, 3);
    g.OnMouseWheel(500, 450, IMouseMod(), 1.f);
    // The first turn up goes from 3 to 0. This one would pass the top and is held there.
    g.OnMouseWheel(500, 450, IMouseMod(), 1.f);
    EXPECT_EQ(e.scriptEditor.firstLine, 0);
    // Twenty events ask for 60 lines, more than the script offers, so the view stops with the last
    // line at its bottom.
    for (int i = 0; i < 20; ++i)
        g.OnMouseWheel(500, 450, IMouseMod(), -1.f);
    EXPECT_EQ(e.scriptEditor.firstLine, lines - 5); // 90 high: five visible lines
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(MouseInput, CursorShowsTheHandOverTheLogoAndOnEditOverThePresetName)
{
    TubrixGUIControl& e = MakePage(true);
    e.hitRects.logoRect = kA;
    e.hitRects.presetNameRect = kB;
    g.OnMouseOver(kA.MW(), kA.MH(), IMouseMod());
    EXPECT_EQ(host.cursor, ECursor::HAND);
    g.OnMouseOver(kB.MW(), kB.MH(), IMouseMod());
    // The hand left by the logo must be taken back over the preset name, which is no link on PLAY.
    EXPECT_EQ(host.cursor, ECursor::ARROW);
    e.playerView = false;
    g.OnMouseOver(kB.MW(), kB.MH(), IMouseMod());
    EXPECT_EQ(host.cursor, ECursor::HAND);
    EXPECT_TRUE(e.GetMouseIsOver());
    // Leaving while the hand shows has to restore the arrow and clear the hover state.
    g.OnMouseOut();
    EXPECT_EQ(host.cursor, ECursor::ARROW);
    EXPECT_FALSE(e.GetMouseIsOver());
}

TEST_F(MouseInput, TheSecondPressOfADoubleClickIsAPressToo)
{
    TubrixGUIControl& e = MakePage(false);
    e.hitRects.sectionButtonRects[0] = kA;
    g.OnMouseDown(kA.MW(), kA.MH(), kLeft);
    g.OnMouseUp(kA.MW(), kA.MH(), kLeft);
    // This event takes the place of the second OnMouseDown. If it were ignored, the section would
    // stay off after two quick clicks.
    g.OnMouseDblClick(kA.MW(), kA.MH(), kLeft);
    g.OnMouseUp(kA.MW(), kA.MH(), kLeft);
    EXPECT_EQ(TakeLog(), (Items{"setSectionEnabled 0 0", "setSectionEnabled 0 1"}));
    EXPECT_TRUE(e.designSections[0]);
}

TEST_F(MouseInput, BeforeTheFirstDrawNothingIsHit)
{
    // No Paint follows, so the hit rectangles are still in their initial state.
    MakePage(false);
    // Walks a grid of 22 by 27 points over the 1392 by 783 page, with a press and a wheel turn at
    // each.
    for (float y = 0.f; y < 783.f; y += 37.f)
        for (float x = 0.f; x < 1392.f; x += 53.f)
        {
            g.OnMouseDown(x, y, kLeft);
            g.OnMouseUp(x, y, kLeft);
            g.OnMouseWheel(x, y, IMouseMod(), 1.f);
        }
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_TRUE(menus.Shown().empty());
}

TEST_F(MouseInput, ThemeAndStageChangesInvalidateThePlotLayersTheyAffect)
{
    TubrixGUIControl& e = MakePage(false);
    Paint(); // the EDIT page caches one layer per plot
    // A missing layer counts as not valid, so the first check also proves that Paint created all
    // five.
    auto layersValid = [&]() {
        std::vector<bool> valid;
        for (const ILayerPtr& layer : e.plotLayers)
            valid.push_back(layer && !layer->IsInvalid());
        return valid;
    };
    ASSERT_EQ(layersValid(), (std::vector<bool>{true, true, true, true, true}));
    // Taken from the painted page and copied, so the click hits the tab where it was really drawn.
    const IRECT stage = e.hitRects.stageTabRects[2];
    ASSERT_FALSE(stage.Empty());
    Click(stage.MW(), stage.MH());
    EXPECT_EQ(e.selectedStage, 2);
    // Only the first two plots depend on the selected stage. The others must keep their layers, or
    // each stage change would redraw them for nothing.
    EXPECT_EQ(layersValid(), (std::vector<bool>{false, false, true, true, true}));

    // Makes all layers valid again, so that the theme's effect can be told apart from the stage's.
    Paint();
    ASSERT_EQ(layersValid(), (std::vector<bool>{true, true, true, true, true}));
    const IRECT theme = e.hitRects.themeSwitchRect;
    Click(theme.MW(), theme.B - 1.f);
    EXPECT_TRUE(darkTheme);
    // The colours are part of every cached plot, so a new theme has to invalidate all five.
    EXPECT_EQ(layersValid(), (std::vector<bool>{false, false, false, false, false}));
    Click(theme.MW(), theme.T + 1.f);
    EXPECT_FALSE(darkTheme);
}
