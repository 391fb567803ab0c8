// Every button and switch of the top bar, pressed where it was drawn, reaches its own callback. Several
// callbacks share one signature, so a swapped wiring would still compile.

#include "editor_test_support.h"

namespace
{
// A two-way switch is drawn as one rectangle, and the half that is pressed decides which of its
// two values is sent.
enum class Half
{
    Middle,
    Upper,
    Lower
};

// Down and up go to the same point, so the pair counts as a click and not a drag. With a top of
// 100 and a height of 40, Upper presses at y 110, Middle at 120 and Lower at 130.
void Press(EditorFixture& f, const IRECT& r, Half half = Half::Middle)
{
    const float y = half == Half::Upper ? r.T + 0.25f * r.H() : half == Half::Lower ? r.T + 0.75f * r.H() : r.MH();
    f.graphics->OnMouseDown(r.MW(), y, IMouseMod(true));
    f.graphics->OnMouseUp(r.MW(), y, IMouseMod(true));
}

EditorStartValues EditPage()
{
    EditorStartValues v;
    v.playerView = false;
    return v;
}
} // namespace

TEST(TopBarWiring, EachButtonCallsItsOwnCallback)
{
    LightThemeGuard guard;
    using Rect = IRECT EditorHitRects::*;
    // The rectangle is a pointer to member, so the table can name it before an editor exists; it
    // is resolved against the hitRects of the fixture built for that row.
    struct Case
    {
        const char* what;
        Rect rect;
        Half half;
        std::vector<std::string> calls;
    };
    // The switch rows come in pairs that differ only in the half and the expected argument. The
    // theme row expects setPlayerView(0), which is the page value EditPage() starts with.
    const Case cases[] = {
        {"OPEN", &EditorHitRects::openButtonRect, Half::Middle, {"requestOpenDesign()"}},
        {"NEW", &EditorHitRects::newButtonRect, Half::Middle, {"requestNewDesign()"}},
        {"SAVE", &EditorHitRects::saveButtonRect, Half::Middle, {"saveCurrentDesign()"}},
        {"SAVE AS", &EditorHitRects::saveAsButtonRect, Half::Middle, {"saveDesignAs()"}},
        {"<", &EditorHitRects::previousPresetRect, Half::Middle, {"stepToPreviousPreset()"}},
        {">", &EditorHitRects::nextPresetRect, Half::Middle, {"stepToNextPreset()"}},
        {"FACTORY", &EditorHitRects::factoryButtonRect, Half::Middle, {"requestFactoryCollection()"}},
        {"USER", &EditorHitRects::userButtonRect, Half::Middle, {"requestUserCollection()"}},
        {"PLAY", &EditorHitRects::pageSwitchRect, Half::Upper, {"setPlayerView(1)"}},
        {"EDIT", &EditorHitRects::pageSwitchRect, Half::Lower, {"setPlayerView(0)"}},
        {"ON", &EditorHitRects::powerSwitchRect, Half::Upper, {"setAmplifierEnabled(1)"}},
        {"OFF", &EditorHitRects::powerSwitchRect, Half::Lower, {"setAmplifierEnabled(0)"}},
        {"OVER SAMPLE", &EditorHitRects::oversamplingRect, Half::Middle, {"setOversampling(2)"}},
        {"dark theme", &EditorHitRects::themeSwitchRect, Half::Lower, {"setPlayerView(0)"}},
        {"TONE <", &EditorHitRects::toneLeftRect, Half::Middle, {"setToneStackPosition(3)"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new fixture per row starts with an empty log, so the comparison also fails on an extra
        // call and not just on a wrong one.
        EditorFixture f(1392, 783, EditPage());
        f.editor->SetPresetBrowserState({"a", "b"}, true, false, false, true, 1, 2, "a.tbx");
        f.Paint();
        Press(f, f.editor->hitRects.*c.rect, c.half);
        EXPECT_EQ(f.log.lines, c.calls);
    }
}

TEST(TopBarWiring, SectionCellsAndTrims)
{
    for (int k = 0; k < 6; ++k)
    {
        SCOPED_TRACE(k);
        EditorFixture f(1392, 783, EditPage());
        f.Paint();
        Press(f, f.editor->hitRects.sectionButtonRects[static_cast<std::size_t>(k)]);
        EXPECT_EQ(f.log.lines, std::vector<std::string>{"setSectionEnabled(" + std::to_string(k) + ",0)"});
        Press(f, f.editor->hitRects.bypassGainRects[static_cast<std::size_t>(k)]);
        // The entry field numbers follow the output trim, which is 1: section 0 opens field 2 and
        // section 5 opens field 7.
        EXPECT_EQ(f.editor->numberEntry.field, 2 + k);
    }
    EditorFixture f(1392, 783, EditPage());
    f.Paint();
    Press(f, f.editor->hitRects.outputTrimRect);
    EXPECT_EQ(f.editor->numberEntry.field, 1);
    f.Type("-6");
    // Key 13 is Enter and commits the typed text; the log is compared only after it.
    f.Key(13);
    EXPECT_EQ(f.log.lines, std::vector<std::string>{"setTrim(0,-6)"});
    Press(f, f.editor->hitRects.stripStageRects[2]);
    EXPECT_EQ(f.editor->selectedStage, 2);
}

TEST(TopBarWiring, FactoryPresetsCannotBeSavedInPlace)
{
    EditorFixture f(1392, 783, EditPage());
    // The third argument is true here and false in the first test, where the same SAVE press did
    // call saveCurrentDesign().
    f.editor->SetPresetBrowserState({"a"}, true, true, false, true, 1, 1, "a.tbx");
    f.Paint();
    Press(f, f.editor->hitRects.saveButtonRect);
    Press(f, f.editor->hitRects.saveAsButtonRect);
    // Both presses share one log, so a call made by SAVE would show up as an extra line before
    // this one.
    EXPECT_EQ(f.log.lines, std::vector<std::string>{"saveDesignAs()"});
}
