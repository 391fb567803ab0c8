/*
 * These tests paint the editor's edit page onto a recording graphics context and check the drawing
 * calls and hit rectangles left behind. A test sets state on the fixture's editor first, such as
 * the selected stage, visible plots, script text or theme, and then calls PaintPage. Painting
 * fills the editor's hitRects, scriptEditor and plot layer rectangles, which are read back
 * together with the recorded fills, lines, texts and layer calls. Expected positions are rebuilt
 * from the layout formulas or taken from ComputeEditPageLayout. The label, percentage, gutter and
 * status helpers are also called directly, without painting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "editor/edit_page_layout.h"
#include "design/dna_format.h"
#include "editor/editor_text_styles.h"
#include "plot_test_support.h"

namespace {

// The page's inputs at the reference size, from the frame's rules: top bar min(0.2 H, 0.0492278 W),
// footer 16 x scale, margin 0.008 W.
constexpr double kW = 1392.0, kH = 783.0;
// At this size the width rule wins: 0.2 x 783 = 156.6 against 0.0492278 x 1392 = 68.53, so the bar
// is 68.53 high.
const double kBar = std::min(0.2 * kH, 0.0492278 * kW);
const double kFooter = 16.0;
const double kMargin = 0.008 * kW;

// The defaults describe the reference page, so a test overrides only what it wants to vary.
// Changing the editor rectangle alone leaves the bar, footer and margin at their reference values,
// because they are not derived from it.
struct PageInputs
{
    IRECT editor{0.f, 0.f, 1392.f, 783.f};
    float bar = static_cast<float>(kBar);
    float footer = static_cast<float>(kFooter);
    float margin = static_cast<float>(kMargin);
};

// Runs one full paint of the page with text styles made at scale 1, the scale that the 16 pixel
// footer also stands for. Hit rectangles and recorded calls describe the state at this paint, so
// editor changes must come before it.
void PaintPage(PlotFixture& f, const PageInputs& in = {})
{
    f.Paint([&f, in](IGraphics& g) {
        const PageTextStyles s = MakePageTextStyles(1.f);
        f.editor->DrawEditPage(g, in.editor, in.bar, in.footer, in.margin, s.panelTitleText, s.bodyText, s.smallText,
                               s.labelText);
    });
}

// Expected edges are worked out in double while the page stores floats. Near 1000 a float is only
// exact to about 0.00006, so a hundredth of a pixel absorbs the rounding yet still catches a wrong
// offset.
void ExpectRect(const IRECT& actual, double l, double t, double r, double b)
{
    EXPECT_NEAR(actual.L, l, 0.01);
    EXPECT_NEAR(actual.T, t, 0.01);
    EXPECT_NEAR(actual.R, r, 0.01);
    EXPECT_NEAR(actual.B, b, 0.01);
}

// Keeps the fills lying wholly inside r, with 0.01 slack on each edge, in the order they were
// recorded. A larger fill behind r, such as a page background, is therefore left out, and the
// first result is the earliest paint inside r. Zero-width fills are kept too, which the bar tests
// need for a value of 0.
std::vector<Call> FillsIn(const PlotFixture& f, const IRECT& r)
{
    std::vector<Call> out;
    for (const Call& c : f.Of(Op::FillRect))
    {
        if (c.rect.L >= r.L - 0.01f && c.rect.R <= r.R + 0.01f && c.rect.T >= r.T - 0.01f && c.rect.B <= r.B + 0.01f)
            out.push_back(c);
    }
    return out;
}

// Rebuilds the whole page geometry independently in double and compares it with the painted
// rectangles. With g = 6.12 the content runs from top = 74.65 to bottom = 767, so hc is 692.35.
TEST(EditPageLayout, ColumnsAndBoxesAtTheReferenceSize)
{
    LightTheme theme;
    PlotFixture f;
    f.editor->selectedStage = 0;
    PaintPage(f);
    const double g = 0.55 * kMargin;
    const double top = kBar + g, bottom = kH - kFooter, hc = bottom - top;
    const double x0 = kMargin, x1 = x0 + 0.335 * kW, x2 = x1 + g, x3 = x2 + 0.285 * kW, x4 = x3 + g;
    const double plotWidth = kW - 0.335 * kW - 0.285 * kW - 2 * g - 2 * kMargin;
    // Checks the test's own arithmetic before it is used: the three columns, two gaps and two
    // margins must add up to exactly the page width.
    EXPECT_NEAR(x4 + plotWidth, kW - kMargin, 1e-9);
    // The left column stacks boxes of 11, 16, 13 and 7 rows, 47 in all, with fixed heights of 29 +
    // 5 + 5 + 3 = 42 taken off first. Here a row is (692.35 - 42) / 47 = 13.84 high. Changing a
    // row count or fixed height means changing both sums, or the check on b3 below fails.
    const double rowH = (hc - 42.0) / 47.0;
    const double b1 = top + 11 * rowH + 29, b2 = b1 + 16 * rowH + 5, b3 = b2 + 13 * rowH + 5;
    EXPECT_NEAR(b3 + 7 * rowH + 3, bottom, 1e-9);

    const EditorHitRects& hit = f.editor->hitRects;
    ASSERT_EQ(hit.dnaSliderRects.size(), 40u);
    ASSERT_EQ(hit.knobSliderRects.size(), 7u);
    // A row spans (x0 + 31, start + r rowH, x1 - 5, ...); its bar (L + 0.56 w, T + 1.5, R - 32, B - 1.5).
    const auto bar = [&](double start, int r) {
        // A row is 430.32 wide here, so its bar starts 240.98 from the row's left edge and is 0.44
        // x 430.32 - 32 = 157.34 wide.
        const double l = x0 + 31, rr = x1 - 5, w = rr - l;
        return std::array<double, 4>{l + 0.56 * w, start + r * rowH + 1.5, rr - 32, start + (r + 1) * rowH - 1.5};
    };
    // Takes the first and last row of each dna box: entries 0 to 10, 11 to 26 and 27 to 39. A
    // wrong row height shows most in the last row, a wrong box offset already in the first.
    const struct
    {
        std::size_t entry;
        double start;
        int row;
    } rows[] = {{0, top + 24, 0}, {10, top + 24, 10}, {11, b1 + 3, 0}, {26, b1 + 3, 15}, {27, b2 + 3, 0}, {39, b2 + 3, 12}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.entry);
        const auto e = bar(r.start, r.row);
        ExpectRect(hit.dnaSliderRects[r.entry], e[0], e[1], e[2], e[3]);
    }
    // Knob rows start 2 below their box top, not 3 as in the two lower dna boxes. Row 6 is the
    // last of the seven.
    const auto k = bar(b3 + 2, 6);
    ExpectRect(hit.knobSliderRects[6], k[0], k[1], k[2], k[3]);

    // The "..." buttons, the stage tabs and the plot toggles.
    ExpectRect(hit.dnaMenuButtonRects[0], x0 + 4.5, top + 4, x0 + 26.5, top + 4 + std::min(1.5 * rowH, 18.0));
    ExpectRect(hit.dnaMenuButtonRects[2], x0 + 4.5, b2 + 4, x0 + 26.5, b2 + 4 + std::min(1.5 * rowH, 18.0));
    const double tabsL = x0 + 31, tabW = ((x1 - 3) - tabsL) / 4;
    ExpectRect(hit.stageTabRects[3], tabsL + 3 * tabW, top + 3, tabsL + 4 * tabW - 2, top + 21);
    // The toggle height follows the column height but has a floor: 0.042 x 692.35 = 29.08 beats
    // 23, giving 0.65 x 29.08 = 18.90.
    const double th = 0.65 * std::max(23.0, 0.042 * hc);
    ExpectRect(hit.plotToggleRects[1], x4 + plotWidth / 5, top, x4 + 2 * plotWidth / 5, top + th);

    // Five visible plots share the column under the toggles.
    const double plotsTop = top + th + 0.55 * g, avail = bottom - plotsTop;
    // The plots start at 96.92 and have 670.08 to share, so each is 134.02 high. Neighbours touch
    // without a gap, and the last one ends at the footer.
    for (int p = 0; p < 5; ++p)
        ExpectRect(hit.plotRects[p], x4, plotsTop + p * avail / 5, x4 + plotWidth, plotsTop + (p + 1) * avail / 5);

    // The script area and, for a one-line script, a gutter of two character widths.
    const ScriptEditorState& s = f.editor->scriptEditor;
    ExpectRect(s.areaRect, x2 + 10, top + 39, x3 - 10, top + 0.64 * hc - 34);
    // The gutter is one character wider than the digits of the highest line number, hence two
    // widths for a single line.
    EXPECT_NEAR(s.textRect.L, s.areaRect.L + 2 * s.charWidth, 0.01);
    EXPECT_GT(s.charWidth, 0.f);
    EXPECT_FLOAT_EQ(s.lineHeight, 1.3f * 14.f);
    EXPECT_EQ(s.font.mVAlign, EVAlign::Top);
    EXPECT_EQ(s.font.mAlign, EAlign::Near);
}

// The slider list maps a row on screen to its dna index. The first 11 rows depend on the selected
// stage, and stage 2 gives 22 to 32. The remaining 29 rows are 44 to 72, which brings the total to
// 40.
TEST(EditPageLayout, TheSelectedStageChoosesThePreampRows)
{
    PlotFixture f;
    f.editor->selectedStage = 2;
    PaintPage(f);
    const std::vector<int>& indices = f.editor->hitRects.dnaSliderIndices;
    ASSERT_EQ(indices.size(), 40u);
    std::vector<int> expected;
    for (int i = 22; i <= 32; ++i)
        expected.push_back(i);
    for (int i = 44; i <= 72; ++i)
        expected.push_back(i);
    EXPECT_EQ(indices, expected);
    EXPECT_TRUE(f.HasText("[dna22] AC COUPLING"));
}

TEST(EditPageLayout, VisiblePlotsShareTheColumnEqually)
{
    struct Case
    {
        std::array<bool, 5> visible;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {{false, false, true, false, false}, {2}},
        {{true, false, true, false, true}, {0, 2, 4}},
    };
    for (const Case& c : cases)
    {
        PlotFixture f;
        f.editor->plotVisible = c.visible;
        PaintPage(f);
        const EditPageLayout l = ComputeEditPageLayout(PageInputs{}.editor, PageInputs{}.bar, PageInputs{}.footer,
                                                       PageInputs{}.margin);
        // Hidden plots take no space. With plots 0, 2 and 4 shown, each gets a third of the
        // column, and plot 2 starts one slice down because its place among the shown plots counts,
        // not its own number.
        const float slice = l.plotsAvailable / static_cast<float>(c.shown.size());
        for (int p = 0; p < 5; ++p)
        {
            const auto it = std::find(c.shown.begin(), c.shown.end(), p);
            const IRECT& r = f.editor->hitRects.plotRects[p];
            if (it == c.shown.end())
            {
                // A hidden plot must have an empty rectangle, so that its former area cannot be
                // hit.
                EXPECT_TRUE(r.Empty()) << p;
                continue;
            }
            const float k = static_cast<float>(it - c.shown.begin());
            EXPECT_NEAR(r.T, l.plotsTop + k * slice, 0.01) << p;
            EXPECT_NEAR(r.H(), slice, 0.01) << p;
            EXPECT_NEAR(r.L, l.x4, 0.01);
        }
        // The fixture is new for each case, so no layer is cached yet and each shown plot has to
        // begin one. Hidden plots begin none.
        EXPECT_EQ(f.Of(Op::BeginLayer).size(), c.shown.size());
    }
}

// With nothing to show, a message replaces the plots and no layer is begun or drawn. The toggles
// must still be there with their labels, since they are what names each hidden plot.
TEST(EditPageLayout, AllPlotsHidden)
{
    LightTheme theme;
    PlotFixture f;
    f.editor->plotVisible.fill(false);
    PaintPage(f);
    EXPECT_TRUE(f.HasText("(All plots are hidden)"));
    for (const IRECT& r : f.editor->hitRects.plotRects)
        EXPECT_TRUE(r.Empty());
    EXPECT_TRUE(f.Of(Op::BeginLayer).empty());
    EXPECT_TRUE(f.Of(Op::DrawLayer).empty());
    for (const char* label : {"PRE LIN", "PRE NON-LIN", "TONE", "PWR LIN", "PWR NON-LIN"})
        EXPECT_TRUE(f.HasText(label)) << label;
    // Every toggle off: filled with toggleOff.
    for (const IRECT& t : f.editor->hitRects.plotToggleRects)
    {
        const auto fills = FillsIn(f, t);
        ASSERT_FALSE(fills.empty());
        EXPECT_EQ(fills.front().color, Rgb(0xC9C9C9));
    }
}

// Text starts in the same column for one- and two-digit tags, as entries 0 and 10 show. Later
// colons stay in the label, as in "TUBE: GAIN". Indices outside 0 to 72 give an empty label.
TEST(EditPageRows, LabelsTakeTheTextAfterTheFirstColon)
{
    struct Case
    {
        int index;
        const char* label;
    };
    const Case cases[] = {
        {0, "[dna0]  AC COUPLING"},         {3, "[dna3]   TUBE: GAIN"},       {9, "[dna9]   TUBE: BANDWIDTH"},
        {10, "[dna10] GAIN KNOB EFFECT"},   {44, "[dna44]    HPF: f0 MIN"},   {60, "[dna60] GAIN"},
        {72, "[dna72]  PRESENCE: GAIN MAX"}, {-1, ""},                         {73, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DnaRowLabel(c.index), c.label) << c.index;
}

TEST(EditPageRows, PercentTextsRoundHalvesAwayAndStayWithinTheBar)
{
    struct Case
    {
        double percent;
        const char* text;
    };
    // Results are padded to three characters. 49.5 rounds up to 50, and 128 of 255 is 50.2 and
    // reads 50. Values outside 0 to 100 are clamped, even one too large for an integer, and NaN
    // reads 0.
    const Case cases[] = {{100.0, "100"}, {50.0, " 50"},  {49.5, " 50"}, {0.4, "  0"},  {99.5, "100"},
                          {150.0, "100"}, {-5.0, "  0"}, {1e300, "100"}, {std::numeric_limits<double>::quiet_NaN(), "  0"},
                          {128 * 100.0 / 255.0, " 50"}};
    for (const Case& c : cases)
        EXPECT_EQ(PercentText(c.percent), c.text) << c.percent;
}

TEST(EditPageRows, BarsFillByValueInTealWhileTheScriptDrivesThem)
{
    for (bool dark : {false, true})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The palette is shared state, so the theme is set before painting, and the expected
        // colours are read from the same palette. The teal of script-driven bars is a fixed colour
        // that has to be the same in both themes.
        ApplyTheme(dark);
        PlotFixture f;
        f.editor->selectedStage = 0;
        f.editor->effectiveDna[0] = 255;
        f.editor->effectiveDna[1] = 128;
        f.editor->effectiveDna[2] = 0;
        f.editor->dnaScriptDriven[1] = true;
        f.editor->effectiveKnobs = {50, 150, -20, 0, 100, 50, 50};
        f.editor->knobScriptDriven[4] = true;
        PaintPage(f);
        const EditorHitRects& hit = f.editor->hitRects;
        const auto filledPart = [&](const IRECT& bar) {
            // The second fill inside the bar is its value part, after the background.
            const auto fills = FillsIn(f, bar);
            EXPECT_GE(fills.size(), 2u);
            EXPECT_EQ(fills[0].color, IColor(ThemePalette.windowBackground));
            return fills.size() >= 2 ? fills[1] : Call{};
        };
        const Call full = filledPart(hit.dnaSliderRects[0]);
        EXPECT_EQ(full.color, IColor(ThemePalette.rowBar));
        EXPECT_NEAR(full.rect.R, hit.dnaSliderRects[0].R, 0.01);
        const Call half = filledPart(hit.dnaSliderRects[1]);
        EXPECT_EQ(half.color, IColor(255, 20, 141, 141));
        EXPECT_NEAR(half.rect.W(), hit.dnaSliderRects[1].W() * 128.0 / 255.0, 0.01);
        // A value of 0 still records its fill, with no width, so the value part can be found as
        // the second fill here as well.
        EXPECT_NEAR(filledPart(hit.dnaSliderRects[2]).rect.W(), 0.0, 1e-6);
        EXPECT_EQ(filledPart(hit.knobSliderRects[4]).color, IColor(255, 20, 141, 141));
        // A stray knob of 150 fills the bar and reads 100; one of -20 reads 0.
        EXPECT_NEAR(filledPart(hit.knobSliderRects[1]).rect.R, hit.knobSliderRects[1].R, 0.01);
        EXPECT_TRUE(f.HasText("100"));
        EXPECT_TRUE(f.HasText(" 50"));
        EXPECT_TRUE(f.HasText("  0"));
        EXPECT_TRUE(f.HasText("Presence"));
        // A "%" row (index 5, SAT LIMIT) shows no value text; a Hz row does.
        char hz[32];
        ASSERT_TRUE(FormatDnaValue(0, 255, hz));
        EXPECT_TRUE(f.HasText(hz));
        EXPECT_EQ(f.recorder.TextCalls("[dna5]   TUBE: SAT LIMIT").size(), 1u);
    }
    // Puts the light theme back, because the palette outlives this test and would otherwise stay
    // dark for the tests after it.
    ApplyTheme(false);
}

TEST(EditPageRows, SwitchedOffStageTabsAreStruckThrough)
{
    LightTheme theme;
    PlotFixture f;
    f.editor->effectiveSections = {true, false, true, true, true, true};
    f.editor->selectedStage = 3;
    PaintPage(f);
    const IRECT tab = f.editor->hitRects.stageTabRects[1];
    int strikes = 0;
    for (const Call& c : f.Of(Op::Line))
    {
        // A strike is a horizontal line at the tab's middle height that stays strictly inside its
        // left and right edges. This keeps out borders and the script caret, which is vertical.
        if (c.y1 == c.y2 && std::fabs(c.y1 - tab.MH()) < 0.01f && c.x1 > tab.L && c.x2 < tab.R)
            ++strikes;
    }
    EXPECT_EQ(strikes, 1);
    // The selected tab is filled with its stage's colour.
    const auto fills = FillsIn(f, f.editor->hitRects.stageTabRects[3]);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills.front().color, Rgb(0x89688A));
}

// The number of lines is one more than the number of line feeds, and that is where the digits
// change: 8 feeds make 9 lines and one digit, 9 make 10 lines and two, 99 make 100 lines and
// three.
TEST(EditPageScript, GutterWidthFollowsTheLineCount)
{
    struct Case
    {
        int lineFeeds;
        int digits;
    };
    for (const Case c : {Case{0, 1}, Case{8, 1}, Case{9, 2}, Case{98, 2}, Case{99, 3}})
        EXPECT_EQ(ScriptGutterDigits(std::string(static_cast<std::size_t>(c.lineFeeds), '\n')), c.digits) << c.lineFeeds;

    for (const Case c : {Case{8, 1}, Case{9, 2}})
    {
        PlotFixture f;
        f.editor->scriptEditor.text = std::string(static_cast<std::size_t>(c.lineFeeds), '\n');
        PaintPage(f);
        const ScriptEditorState& s = f.editor->scriptEditor;
        EXPECT_NEAR(s.textRect.L - s.areaRect.L, (c.digits + 1) * s.charWidth, 0.01);
    }
}

// Script lines are numbered from 1, and the pieces of a wrapped line all carry the number of the
// line they came from. The error colour has to cover each piece, while the gutter prints the
// number just once.
TEST(EditPageScript, AWrappedErrorLineIsHighlightedOnEveryPieceAndNumberedOnce)
{
    LightTheme theme;
    PlotFixture f;
    std::string longLine;
    for (int i = 0; i < 30; ++i)
        longLine += "word" + std::to_string(i) + " ";
    f.editor->scriptEditor.text = "slider \"A\"\n" + longLine + "\nswitch \"B\"";
    f.editor->scriptEditor.focused = false;
    f.editor->userControlScript.errorLine = 2;
    f.editor->userControlScript.error = "Unknown statement.";
    PaintPage(f);
    const ScriptEditorState& s = f.editor->scriptEditor;
    const std::size_t pieces = std::count_if(s.lines.begin(), s.lines.end(), [](const ScriptLine& l) { return l.lineNumber == 2; });
    // The thirty words must really wrap. With a single piece, the comparison of highlights with
    // pieces would prove nothing about wrapping.
    ASSERT_GT(pieces, 1u);
    std::size_t highlighted = 0;
    for (const Call& c : f.Of(Op::FillRect))
    {
        if (c.color == Rgb(0xFFB7B7))
        {
            ++highlighted;
            EXPECT_NEAR(c.rect.L, s.textRect.L, 0.01);
            // The highlight starts at the text, leaving the gutter unmarked, and runs to the right
            // edge of the script area.
            EXPECT_NEAR(c.rect.R, s.areaRect.R, 0.01);
            EXPECT_NEAR(c.rect.H(), s.lineHeight, 0.01);
        }
    }
    EXPECT_EQ(highlighted, pieces);
    EXPECT_EQ(f.recorder.TextCalls("2").size(), 1u);
    EXPECT_EQ(f.recorder.TextCalls("1").size(), 1u);
    EXPECT_EQ(f.recorder.TextCalls("3").size(), 1u);
    EXPECT_TRUE(f.HasText("ERROR LINE 2: Unknown statement."));
}

// An error line of 0 means the script is fine, and the text then counts its controls. Otherwise
// the message is limited to 48 bytes, not characters: 48 y's are kept whole and "tail" is dropped.
TEST(EditPageScript, StatusLineTexts)
{
    struct Case
    {
        std::uint64_t line;
        std::string error;
        std::size_t controls;
        std::string text;
    };
    const std::string forty7(47, 'x');
    const std::string forty8(48, 'y');
    const Case cases[] = {
        {0, "", 0, "SCRIPT OK  /  0 CONTROLS"},
        {0, "", 3, "SCRIPT OK  /  3 CONTROLS"},
        {4, "Expected a name.", 0, "ERROR LINE 4: Expected a name."},
        {12, forty8 + "tail", 0, "ERROR LINE 12: " + forty8},
        // A two-byte character across the 48-byte cut goes whole to the next line, not half.
        {5, forty7 + "\xC3\xA9" + "z", 0, "ERROR LINE 5: " + forty7},
        {6, forty7 + "\xE2\x82\xAC", 0, "ERROR LINE 6: " + forty7},
    };
    for (const Case& c : cases)
    {
        UserControlScript script;
        script.errorLine = c.line;
        script.error = c.error;
        script.controls.resize(c.controls);
        EXPECT_EQ(ScriptStatusText(script), c.text);
    }
}

TEST(EditPageScript, AnEmptyScriptInvitesTypingWithTheCaretAtTheStart)
{
    LightTheme theme;
    PlotFixture f;
    f.editor->scriptEditor.text.clear();
    f.editor->scriptEditor.caret = 0;
    f.editor->scriptEditor.focused = true;
    PaintPage(f);
    const ScriptEditorState& s = f.editor->scriptEditor;
    ASSERT_TRUE(f.HasText("TYPE SCRIPT HERE"));
    EXPECT_TRUE(f.HasText("SCRIPT OK  /  0 CONTROLS"));
    int carets = 0;
    for (const Call& c : f.Of(Op::Line))
    {
        // The caret is recognised as a vertical line at the left edge of the text. It is 14 high,
        // less than the 18.2 line height, and starts at the top of the script area.
        if (c.x1 == c.x2 && std::fabs(c.x1 - s.textRect.L) < 0.01f)
        {
            ++carets;
            EXPECT_NEAR(c.y1, s.areaRect.T, 0.01);
            EXPECT_NEAR(c.y2 - c.y1, 14.f, 0.01);
            EXPECT_EQ(c.color, Rgb(0x000000));
        }
    }
    EXPECT_EQ(carets, 1);
}

// Plots are drawn into cached layers that are then copied to the page on each paint. BeginLayer
// therefore counts redraws and DrawLayer counts copies, both for the latest paint only. The steps
// build on each other, so their order matters.
TEST(EditPagePlots, LayersAreRedrawnOnlyWhenInvalidOrMoved)
{
    PlotFixture f;
    PaintPage(f);
    EXPECT_EQ(f.Of(Op::BeginLayer).size(), 5u);
    EXPECT_EQ(f.Of(Op::DrawLayer).size(), 5u);

    PaintPage(f);
    EXPECT_TRUE(f.Of(Op::BeginLayer).empty());
    EXPECT_EQ(f.Of(Op::DrawLayer).size(), 5u);

    // Invalidating one plot must cost one redraw and leave the other cached layers alone.
    f.editor->InvalidatePlotLayer(PlotId::ToneStack);
    PaintPage(f);
    const std::vector<Call> begun = f.Of(Op::BeginLayer);
    ASSERT_EQ(begun.size(), 1u);
    // The layer covers the plot's rectangle (the context may round it out to whole pixels).
    const IRECT tone = f.editor->hitRects.plotRects[PlotIndex(PlotId::ToneStack)];
    EXPECT_TRUE(begun[0].rect.L <= tone.L && begun[0].rect.T <= tone.T && begun[0].rect.R >= tone.R &&
                begun[0].rect.B >= tone.B)
        << begun[0].rect;
    EXPECT_LT(begun[0].rect.W(), tone.W() + 2.f);
    EXPECT_LT(begun[0].rect.H(), tone.H() + 2.f);

    // Another editor size moves every plot: each visible layer is drawn once again.
    PageInputs bigger;
    bigger.editor = IRECT(0.f, 0.f, 1600.f, 900.f);
    PaintPage(f, bigger);
    EXPECT_EQ(f.Of(Op::BeginLayer).size(), 5u);
    // The editor remembers the rectangle each layer was drawn for. It must match the new plot
    // position after the redraw, or the next paint would take the plot as moved again.
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(f.editor->plotLayerRects[p], f.editor->hitRects.plotRects[p]);
    PaintPage(f, bigger);
    EXPECT_TRUE(f.Of(Op::BeginLayer).empty());
}

TEST(EditPagePlots, UncomputedFrequencyPlotsShowTheirNote)
{
    LightTheme theme;
    PlotFixture f;
    PaintPage(f);
    // Nothing computed yet: the tone stack and the power-amp response show the note, the others an empty
    // framed panel.
    EXPECT_EQ(f.recorder.TextCalls("REFERENCE  /  LOAD VECTOR").size(), 2u);
    EXPECT_FALSE(f.HasText("PREAMP LIN"));
    EXPECT_FALSE(f.HasText("POWER AMP NON-LIN"));
    EXPECT_FALSE(f.editor->hitRects.stageCurveTogglesShown);
}

TEST(EditPagePlots, ComputedPlotsDrawInTheirLayers)
{
    LightTheme theme;
    PlotFixture f;
    PlotModel& m = f.editor->plotModel;
    // The model gets its dna and knob values before anything is computed, since the curves depend
    // on them. The page is painted last, because a plot without results shows only its note or an
    // empty panel.
    m.SetDna(f.editor->effectiveDna);
    m.SetKnobs(f.editor->effectiveKnobs);
    m.ComputePreampResponses();
    m.ComputePreampTransferCurves();
    m.ComputeToneStackResponses();
    m.ComputePowerAmpResponse();
    m.ComputePowerAmpTransfer();
    PaintPage(f);
    for (const char* title : {"PREAMP LIN", "PREAMP NON-LIN", "TONE STACK", "POWER AMP LIN", "POWER AMP NON-LIN"})
    {
        const auto calls = f.recorder.TextCalls(title);
        ASSERT_EQ(calls.size(), 1u) << title;
        EXPECT_NE(calls[0].layer, 0) << title;
    }
    EXPECT_TRUE(f.editor->hitRects.stageCurveTogglesShown);
    EXPECT_FALSE(f.HasText("REFERENCE  /  LOAD VECTOR"));
    // Four grey and one highlighted tone-stack curve, the two preamp plots' four stages each, one power-amp
    // response and one transfer curve.
    EXPECT_EQ(f.Of(Op::StrokePath).size(), 4u + 4u + 4u + 1u + 1u);
}

TEST(EditPagePlots, AHiddenPreampPlotLeavesNoStageTogglesBehind)
{
    PlotFixture f;
    PlotModel& m = f.editor->plotModel;
    m.SetDna(f.editor->effectiveDna);
    m.ComputePreampResponses();
    m.ComputePreampTransferCurves();
    PaintPage(f);
    // This is a reference into the editor's hit rectangles, so after the second paint it shows the
    // new values without being fetched again.
    const auto& toggles = f.editor->hitRects.stageCurveToggleRects;
    ASSERT_FALSE(toggles[EditorHitRects::kPreampLinToggles][0].Empty());
    ASSERT_FALSE(toggles[EditorHitRects::kPreampNonLinToggles][0].Empty());

    f.editor->plotVisible[PlotIndex(PlotId::PreampLinear)] = false;
    PaintPage(f);
    // Toggle rectangles from the earlier paint have to be cleared when their plot is hidden, or
    // clicks could still reach toggles that are no longer on screen.
    for (const IRECT& r : toggles[EditorHitRects::kPreampLinToggles])
        EXPECT_TRUE(r.Empty());
    // The other preamp plot moved up and drew its toggles again where it now is.
    const IRECT nonLin = f.editor->hitRects.plotRects[PlotIndex(PlotId::PreampNonLinear)];
    EXPECT_FLOAT_EQ(toggles[EditorHitRects::kPreampNonLinToggles][0].T, nonLin.T + 3.f);
    EXPECT_TRUE(f.editor->hitRects.stageCurveTogglesShown);
}

} // namespace
