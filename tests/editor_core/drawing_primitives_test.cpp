/*
 * Draws the editor's basic shapes into a recording backend instead of a screen, then checks
 * position, colour and count of the recorded calls. The primitive tests use a Canvas of their own;
 * the text field test at the end drives a whole editor through its fixture and reads that
 * recorder. Recorded calls pile up until Clear, so a test that draws again on the same recorder
 * has to clear it before counting afresh. The expected colours belong to the light theme, except
 * where a test switches it.
 */
#include "editor/drawing_primitives.h"
#include "editor/editor_text_styles.h"
#include "editor_test_support.h"

namespace
{
// A recording context with the editor's monospaced font, so every character is one width wide.
struct Canvas
{
    Canvas() : g(800, 600)
    {
        g.AttachBackend(&rec);
        g.LoadFont("MonoFont_Large", "iosevka-latin-400-normal.ttf");
        style = MakeEditorText("MonoFont_Large", 14.f, COLOR_BLACK, EAlign::Near, EVAlign::Middle);
    }
    // Detaches the backend while both objects still exist. Since g is declared after rec, it is
    // also destroyed first.
    ~Canvas() { g.AttachBackend(nullptr); }

    float Width(const char* s)
    {
        IRECT box;
        return g.MeasureText(style, s, box);
    }

    RecordingBackend rec;
    IGraphics g;
    IText style;
};

// Edges are compared with a small tolerance because they come from float arithmetic, the colour
// exactly. The answer is whether such a fill exists at all, not when it was drawn or how often.
bool HasFill(const RecordingBackend& rec, const IRECT& r, const IColor& colour)
{
    for (const Call& c : rec.CallsOf(Op::FillRect))
        if (c.color == colour && std::fabs(c.rect.L - r.L) < 1e-3f && std::fabs(c.rect.T - r.T) < 1e-3f &&
            std::fabs(c.rect.R - r.R) < 1e-3f && std::fabs(c.rect.B - r.B) < 1e-3f)
            return true;
    return false;
}
} // namespace

TEST(DrawingPrimitives, MeasuredWidthCountsTrailingSpaces)
{
    Canvas c;
    // The blank is measured between two letters, so the expected widths do not depend on how the
    // graphics library treats blanks at the end of a text.
    const float space = c.Width("M M") - c.Width("MM");
    ASSERT_GT(space, 0.f);
    EXPECT_NEAR(MeasureTextWidth(c.g, c.style, "word  "), c.Width("word") + 2.f * space, 1e-3);
    EXPECT_NEAR(MeasureTextWidth(c.g, c.style, "   "), 3.f * space, 1e-3);
    EXPECT_EQ(MeasureTextWidth(c.g, c.style, ""), 0.f);
    EXPECT_NEAR(MeasureTextWidth(c.g, c.style, "a b"), c.Width("a b"), 1e-3);
}

TEST(DrawingPrimitives, FitTextKeepsTheCaretVisibleAndCharactersWhole)
{
    Canvas c;
    const float cw = c.Width("M");
    // caret and start count bytes; maxChars and caretChars count character widths and are
    // multiplied by cw, so the table does not depend on the font size.
    struct Case
    {
        std::string text;
        std::uint64_t caret;
        float maxChars;
        std::string visible;
        std::uint64_t start;
        float caretChars;
    };
    // With room for 4.5 characters, 4 whole ones are shown. Caret 5 takes the four before it,
    // bytes 1 to 4, and stands 4 widths in. In the accented rows the second character fills bytes
    // 1 and 2, so caret 3 is just behind it. The literal is split there because the b and c would
    // otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"abcdefghij", 10, 4.5f, "ghij", 6, 4.f},  // the end, caret at the right edge
        {"abcdefghij", 0, 4.5f, "abcd", 0, 0.f},   // the beginning
        {"abcdefghij", 99, 4.5f, "ghij", 6, 4.f},  // a caret beyond the text is its end
        {"abcdefghij", 5, 4.5f, "bcde", 1, 4.f},   // text before the caret is preferred
        {"abc", 1, 10.f, "abc", 0, 1.f},           // everything fits
        {"a\xC3\xA9" "bc", 3, 1.5f, "\xC3\xA9", 1, 1.f},
        {"a\xC3\xA9" "bc", 1, 1.5f, "a", 0, 1.f},
        {"abc", 2, 0.f, "", 2, 0.f},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.text + " @" + std::to_string(k.caret));
        std::uint64_t start = 77;
        float caretX = -1.f;
        const std::string visible = FitTextToWidth(c.g, c.style, k.text, k.caret, k.maxChars * cw, start, caretX);
        EXPECT_EQ(visible, k.visible);
        EXPECT_EQ(start, k.start);
        EXPECT_NEAR(caretX, k.caretChars * cw, 0.01f);
    }
}

TEST(DrawingPrimitives, SwitchKnobSlidesAndStopsAtTheEnds)
{
    LightThemeGuard guard;
    const IRECT s(0.f, 0.f, 50.f, 83.f); // knob height (83 - 3) / 2 = 40
    struct Case
    {
        int kind; // 0 page, 1 power
        float position;
        float knobTop;
    };
    // The knob travels 40 units down from 1.5. Page position 0.25 gives 1.5 + 0.25 * 40 = 11.5;
    // the power switch runs the other way, so its 0.75 lands in the same place. Page positions
    // outside 0 to 1 stop at the ends: 2 gives 41.5, as 1 does.
    const Case cases[] = {{0, -0.5f, 1.5f}, {0, 0.f, 1.5f},  {0, 0.25f, 11.5f}, {0, 1.f, 41.5f},
                          {0, 2.f, 41.5f},  {1, 1.f, 1.5f},  {1, 0.f, 41.5f},   {1, 0.75f, 11.5f}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::to_string(k.kind) + " at " + std::to_string(k.position));
        Canvas c;
        if (k.kind == 0)
            DrawPageSwitch(c.g, s, true, k.position, c.style, 1.f);
        else
            DrawPowerSwitch(c.g, s, true, k.position, c.style, 1.f);
        EXPECT_TRUE(HasFill(c.rec, s, Rgb(0xDFDCD5)));
        EXPECT_TRUE(HasFill(c.rec, IRECT(1.5f, k.knobTop, 48.5f, k.knobTop + 40.f), IColor(255, 123, 140, 156)));
    }
}

TEST(DrawingPrimitives, SwitchLabelsShowTheActiveSide)
{
    LightThemeGuard guard;
    const IRECT s(0.f, 0.f, 50.f, 83.f);
    Canvas page;
    // Page position 1 makes EDIT the active side, and power position 0 below makes OFF active. The
    // active label is black, the other grey.
    DrawPageSwitch(page.g, s, false, 1.f, page.style, 1.f);
    EXPECT_EQ(page.rec.TextCalls("PLAY")[0].text.color, Rgb(0x4D4D4D));
    EXPECT_EQ(page.rec.TextCalls("EDIT")[0].text.color, Rgb(0x000000));
    Canvas power;
    DrawPowerSwitch(power.g, s, false, 0.f, power.style, 1.f);
    EXPECT_EQ(power.rec.TextCalls("ON")[0].text.color, Rgb(0x4D4D4D));
    EXPECT_EQ(power.rec.TextCalls("OFF")[0].text.color, Rgb(0x000000));
}

TEST(DrawingPrimitives, ThemeIconsFollowTheThemeNotThePosition)
{
    LightThemeGuard guard;
    const IRECT s(0.f, 0.f, 48.f, 83.f); // icon scale 1
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(dark);
        ApplyTheme(dark);
        Canvas c;
        DrawThemeSwitch(c.g, s, 0.5f, 1.f);
        const auto circles = c.rec.CallsOf(Op::FillCircle);
        ASSERT_EQ(circles.size(), 3u); // sun, moon, the cut that makes the crescent
        // Read after ApplyTheme, since the palette is shared and changes with the theme.
        const IColor text = ThemePalette.text;
        const IColor secondary = ThemePalette.secondaryText;
        EXPECT_EQ(circles[0].color, dark ? secondary : text);
        EXPECT_NEAR(circles[0].radius, 4.2f, 1e-4);
        // Each icon sits in the middle of its half: 1.5 + 20 for the upper one and 1.5 + 60 for
        // the lower.
        EXPECT_NEAR(circles[0].y1, 1.5f + 20.f, 1e-4);
        EXPECT_EQ(circles[1].color, dark ? text : secondary);
        EXPECT_NEAR(circles[1].radius, 7.f, 1e-4);
        EXPECT_NEAR(circles[1].y1, 1.5f + 60.f, 1e-4);
        // The cut hides part of the moon, so it needs the colour behind it: the knob's in the dark
        // theme, the panel's in the light one.
        EXPECT_EQ(circles[2].color, dark ? IColor(255, 123, 140, 156) : ThemePalette.panel.Color());
        EXPECT_NEAR(circles[2].radius, 7.f * 0.88f, 1e-4);
        EXPECT_NEAR(circles[2].x1, 24.f + 3.5f, 1e-4);
        EXPECT_NEAR(circles[2].y1, 61.5f - 2.5f, 1e-4);
        EXPECT_EQ(c.rec.CallsOf(Op::Line).size(), 8u); // the sun's rays
    }
}

TEST(DrawingPrimitives, StageTabFillsLabelAndStrike)
{
    LightThemeGuard guard;
    const IRECT r(0.f, 0.f, 30.f, 20.f);
    {
        Canvas c;
        const IColor fill(255, 1, 2, 3);
        // A fill passed in replaces the tab's own colour and turns the label white, though the
        // style is black.
        DrawStageTab(c.g, r, "STAGE 1", true, c.style, true, &fill);
        EXPECT_TRUE(HasFill(c.rec, r, fill));
        EXPECT_EQ(c.rec.TextCalls("STAGE 1")[0].text.color, IColor(255, 255, 255, 255));
        // The label is wider than the tab: the strike is 8 units shorter than the tab, centred.
        ASSERT_GT(c.Width("STAGE 1"), 30.f);
        const auto lines = c.rec.CallsOf(Op::Line);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NEAR(lines[0].x1, 4.f, 1e-4);
        EXPECT_NEAR(lines[0].x2, 26.f, 1e-4);
        EXPECT_NEAR(lines[0].y1, 10.f, 1e-4);
        EXPECT_NEAR(lines[0].thickness, 1.1f, 1e-4);
    }
    {
        Canvas c;
        DrawStageTab(c.g, r, "S", false, c.style.WithFGColor(IColor(255, 9, 9, 9)), false);
        EXPECT_TRUE(HasFill(c.rec, r, Rgb(0xDFDCD5)));
        EXPECT_EQ(c.rec.TextCalls("S")[0].text.color, IColor(255, 9, 9, 9));
        EXPECT_TRUE(c.rec.CallsOf(Op::Line).empty());
    }
    {
        Canvas c;
        DrawStageTab(c.g, r, "S", true, c.style, false);
        EXPECT_TRUE(HasFill(c.rec, r, Rgb(0xD5BC70)));
        EXPECT_EQ(c.rec.TextCalls("S")[0].text.color, Rgb(0x000000));
    }
}

TEST(DrawingPrimitives, ButtonsAndArrows)
{
    LightThemeGuard guard;
    Canvas c;
    ButtonContext context{&c.g, 0.8f, c.style};
    IRECT hit;
    const IRECT r(10.f, 10.f, 60.f, 30.f);
    DrawButton(context, hit, r, "SAVE", false);
    EXPECT_EQ(hit, r);
    EXPECT_TRUE(HasFill(c.rec, r, Rgb(0xC9C9C9)));
    EXPECT_EQ(c.rec.TextCalls("SAVE")[0].text.color, Rgb(0x4D4D4D));
    EXPECT_NEAR(c.rec.CallsOf(Op::StrokeRect)[0].thickness, 0.8f, 1e-5);

    c.rec.Clear();
    // The shaft runs from 0 + 1 to 20 - 1 - 0.35 * 2 = 18.3 at height 10. The head size is 2, so
    // its strokes lie between x 16.3 and 18.3, with their outer ends at heights 8 and 12.
    ArrowContext arrow{&c.g, 0.f, 1.f, 2.f, 10.f, 1.f};
    DrawChainArrow(arrow, 0.f, 20.f);
    const auto lines = c.rec.CallsOf(Op::Line);
    ASSERT_EQ(lines.size(), 3u);
    // The shaft ends 1 column plus 0.35 head sizes before the target; the head's strokes meet there.
    EXPECT_NEAR(lines[0].x1, 1.f, 1e-4);
    EXPECT_NEAR(lines[0].x2, 18.3f, 1e-4);
    EXPECT_NEAR(lines[1].x1, 16.3f, 1e-4);
    EXPECT_NEAR(lines[1].y1, 8.f, 1e-4);
    EXPECT_NEAR(lines[2].y1, 12.f, 1e-4);
    EXPECT_NEAR(lines[2].x2, 18.3f, 1e-4);
    EXPECT_EQ(lines[0].color, Rgb(0x2D2D2D));
}

TEST(DrawingPrimitives, Panels)
{
    LightThemeGuard guard;
    Canvas c;
    DrawTitledPanel(c.g, IRECT(0.f, 0.f, 200.f, 100.f), "TITLE", c.style);
    const auto lines = c.rec.CallsOf(Op::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].x1, 7.f, 1e-4);
    EXPECT_NEAR(lines[0].x2, 193.f, 1e-4);
    EXPECT_NEAR(lines[0].y1, 31.f, 1e-4);
    EXPECT_NEAR(lines[0].thickness, 0.8f, 1e-4);
    c.rec.Clear();
    DrawSideLabelledPanel(c.g, IRECT(0.f, 0.f, 200.f, 100.f), "SIDE", c.style, 31.f);
    ASSERT_EQ(c.rec.TextCalls("SIDE").size(), 1u);
    EXPECT_EQ(c.rec.TextCalls("SIDE")[0].text.angle, 270.f);
}

TEST(TextFieldDrawing, FocusedEmptyFieldShowsFrameAndCaretOnly)
{
    LightThemeGuard guard;
    EditorFixture f;
    TubrixGUIControl& e = *f.editor;
    e.designNameField.rect = IRECT(100.f, 10.f, 300.f, 40.f);
    e.designNameField.text = "";
    e.designNameField.focused = true;
    f.recorder.Clear();
    e.DrawDesignNameField(*f.graphics, IText(), 5.f, "<Design name>");
    EXPECT_TRUE(f.recorder.TextCalls("<Design name>").empty());
    const auto strokes = f.recorder.CallsOf(Op::StrokeRect);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].color, Rgb(0xD5BC70));
    const auto lines = f.recorder.CallsOf(Op::Line);
    ASSERT_EQ(lines.size(), 1u);
    // The caret of an empty field stands at the left edge plus the padding, 100 + 5, and stays 3
    // units clear of the top and bottom: 13 to 37.
    EXPECT_NEAR(lines[0].x1, 105.f, 1e-4);
    EXPECT_NEAR(lines[0].y1, 13.f, 1e-4);
    EXPECT_NEAR(lines[0].y2, 37.f, 1e-4);

    // Unfocused and empty: the placeholder in the secondary colour.
    e.designNameField.focused = false;
    f.recorder.Clear();
    e.DrawDesignNameField(*f.graphics, IText(), 5.f, "<Design name>");
    ASSERT_EQ(f.recorder.TextCalls("<Design name>").size(), 1u);
    EXPECT_EQ(f.recorder.TextCalls("<Design name>")[0].text.color, Rgb(0x4D4D4D));

    // The description shows its placeholder only when asked.
    f.recorder.Clear();
    e.designDescriptionField.rect = IRECT(100.f, 50.f, 300.f, 80.f);
    e.DrawDesignDescriptionField(*f.graphics, IText(), 5.f, false);
    EXPECT_TRUE(f.recorder.TextCalls("<Design description>").empty());
    // No Clear is needed in between: the count of 1 holds only if the draw above left no
    // placeholder.
    e.DrawDesignDescriptionField(*f.graphics, IText(), 5.f, true);
    EXPECT_EQ(f.recorder.TextCalls("<Design description>").size(), 1u);
}
