/*
 * Paints the editor into a recorder and compares its top bar with a grid that the tests compute on
 * their own. A test builds an EditorFixture, sets editor state where it needs any, calls Paint,
 * and then reads two results: the recorded drawing calls and the rectangles the editor holds for
 * the mouse. State has to be set before Paint, and neither result is meaningful before it. The
 * helpers filter the recorded calls by place, text or colour. Tests that compare palette colours
 * hold a LightThemeGuard, because the expected values are those of the light theme.
 */
#include <algorithm>

#include "editor_test_support.h"

namespace
{
// The top bar's grid for an editor of W x H: 2072 columns over the width, 102 rows over the bar's height
// min(0.0492278 W, 0.2 H); line thickness max(v, 0.7).
struct Grid
{
    // The order of these three matters: members are initialised in the order of declaration, and t
    // reads v.
    float u;
    float v;
    float t;
    // For 1392 x 783 the bar is min(68.5, 156.6) = 68.5 high, so v = 0.672 and t rises to the
    // floor of 0.7. For 2072 x 400 it is min(102, 80) = 80 high, so v = 0.784 and t = v.
    Grid(float w, float h) : u(w / 2072.f), v(std::min(0.0492278f * w, 0.2f * h) / 102.f), t(std::max(v, 0.7f)) {}
    float X(float k) const { return k * u; }
    float Y(float k) const { return k * v; }
    // Takes both columns first and then both rows, unlike IRECT, which wants left, top, right,
    // bottom.
    IRECT Cell(float x0, float x1, float y0, float y1) const { return IRECT(X(x0), Y(y0), X(x1), Y(y1)); }
};

struct Size
{
    int w;
    int h;
};
// The first two sizes take the bar's height from the width, so u and v come out practically equal.
// The third takes it from the height, with u = 1 and v = 0.784, and so exposes a column scaled by
// v or a row scaled by u.
const Size kSizes[] = {{1392, 783}, {464, 261}, {2072, 400}};

EditorStartValues Page(bool play)
{
    EditorStartValues v;
    v.playerView = play;
    return v;
}

// Texts drawn inside the top bar (the pages below may draw the same words).
std::vector<Call> BarTexts(const RecordingBackend& rec, const std::string& text, float barHeight)
{
    // The middle of the text box decides, so a box that reaches over the bar's lower edge still
    // counts while its centre lies above it.
    std::vector<Call> found;
    for (const Call& c : rec.TextCalls(text))
        if (c.text.box.MH() < barHeight)
            found.push_back(c);
    return found;
}

std::vector<std::string> TextsIn(const RecordingBackend& rec, const std::vector<std::string>& wanted,
                                 float barHeight)
{
    // Keeps the drawing order, which lets a caller check a whole sequence of labels and not just
    // their presence.
    std::vector<std::string> found;
    for (const Call& c : rec.CallsOf(Op::Text))
        if (c.text.box.MH() < barHeight && std::find(wanted.begin(), wanted.end(), c.text.text) != wanted.end())
            found.push_back(c.text.text);
    return found;
}

bool TextInside(const RecordingBackend& rec, const std::string& text, const IRECT& r)
{
    // Tests the centre of the text box, so the text may be wider than r and still count as inside.
    for (const Call& c : rec.TextCalls(text))
        if (r.Contains(c.text.box.MW(), c.text.box.MH()))
            return true;
    return false;
}

bool HasFill(const RecordingBackend& rec, const IRECT& r, const IColor& colour, float tolerance = 0.01f)
{
    // The colour must match exactly and each edge within the tolerance. Paint order is not looked
    // at: a fill that something else covers later is found as well.
    for (const Call& c : rec.CallsOf(Op::FillRect))
        if (c.color == colour && std::fabs(c.rect.L - r.L) < tolerance && std::fabs(c.rect.T - r.T) < tolerance &&
            std::fabs(c.rect.R - r.R) < tolerance && std::fabs(c.rect.B - r.B) < tolerance)
            return true;
    return false;
}

// The shafts of the section strip's arrows: horizontal lines at row 57 in the border colour.
std::vector<std::pair<float, float>> Shafts(const RecordingBackend& rec, const Grid& g)
{
    // Returns the start and end of each shaft in drawing order. Both ends must lie on row 57,
    // which keeps out the slanted strokes of an arrow head, and the colour is the light theme's
    // border, so callers need that theme.
    std::vector<std::pair<float, float>> shafts;
    for (const Call& c : rec.CallsOf(Op::Line))
        if (std::fabs(c.y1 - g.Y(57.f)) < 1e-3f && std::fabs(c.y2 - g.Y(57.f)) < 1e-3f && c.color == Rgb(0x2D2D2D))
            shafts.emplace_back(c.x1, c.x2);
    return shafts;
}
} // namespace

TEST(TopBarGeometry, SwitchesAndPresetBrowserOnBothPages)
{
    LightThemeGuard guard;
    for (const Size& s : kSizes)
        for (const bool play : {false, true})
        {
            SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + (play ? " PLAY" : " EDIT"));
            EditorFixture f(s.w, s.h, Page(play));
            // The rectangles below are read from the editor after this call, because painting lays
            // out the page that is shown.
            f.Paint();
            const Grid g(static_cast<float>(s.w), static_cast<float>(s.h));
            const EditorHitRects& r = f.editor->hitRects;
            // Four buttons of 50.176 columns with gaps of 5: 337.776 + 50.176 = 387.952, and the
            // next one starts at 392.952.
            ExpectRectNear(r.themeSwitchRect, g.Cell(337.776f, 387.952f, 5.f, 95.f));
            ExpectRectNear(r.powerSwitchRect, g.Cell(392.952f, 443.128f, 5.f, 95.f));
            ExpectRectNear(r.oversamplingRect, g.Cell(448.128f, 498.304f, 5.f, 95.f));
            ExpectRectNear(r.pageSwitchRect, g.Cell(503.304f, 553.480f, 5.f, 95.f));

            // The browser starts 35 columns plus 15 unscaled units right of the page switch.
            const float b0 = g.X(553.480f) + 35.f * g.u + 15.f;
            // Offsets inside the browser scale with u, but the 15 units in b0 do not. At a width
            // of 1392 the browser starts at 588.48 * 0.6718 + 15 = 410.35, at 464 it starts at
            // 146.78, which is more than a third of that.
            auto browser = [&](float x0, float x1, float y0, float y1) {
                return IRECT(b0 + x0 * g.u, g.Y(y0), b0 + x1 * g.u, g.Y(y1));
            };
            ExpectRectNear(r.presetNameRect, browser(0.f, 232.f, 5.f, 38.f));
            ExpectRectNear(r.openButtonRect, browser(0.f, 55.6f, 41.f, 62.f));
            ExpectRectNear(r.newButtonRect, browser(58.8f, 114.4f, 41.f, 62.f));
            ExpectRectNear(r.saveButtonRect, browser(117.6f, 173.2f, 41.f, 62.f));
            ExpectRectNear(r.saveAsButtonRect, browser(176.4f, 232.f, 41.f, 62.f));
            ExpectRectNear(r.previousPresetRect, browser(0.f, 26.4f, 67.f, 95.f));
            ExpectRectNear(r.presetCounterRect, browser(28.8f, 87.2f, 67.f, 95.f));
            ExpectRectNear(r.nextPresetRect, browser(90.4f, 116.8f, 67.f, 95.f));
            const IRECT sw = browser(120.48f, 232.f, 67.f, 95.f);
            // The two halves share the edge in the middle, so there is no gap between FACTORY and
            // USER that a click could fall into.
            ExpectRectNear(r.factoryButtonRect, IRECT(sw.L, sw.T, (sw.L + sw.R) / 2.f, sw.B));
            ExpectRectNear(r.userButtonRect, IRECT((sw.L + sw.R) / 2.f, sw.T, sw.R, sw.B));

            if (play)
            {
                // On this page the trims stand one above the other, in the same rows as the two
                // meters. The left edge gives way by the line thickness t, which has a floor, and
                // the other three by two grid units, which have none.
                ExpectRectNear(r.inputTrimRect, IRECT(g.X(1625.12f) + g.t, g.Y(18.f) + 2.f * g.v,
                                                      g.X(1704.f) - 2.f * g.u, g.Y(41.f) - 2.f * g.v));
                ExpectRectNear(r.outputTrimRect, IRECT(g.X(1625.12f) + g.t, g.Y(49.f) + 2.f * g.v,
                                                       g.X(1704.f) - 2.f * g.u, g.Y(72.f) - 2.f * g.v));
                ExpectRectNear(f.editor->designNameField.rect, g.Cell(910.f, 1519.f, 5.f, 58.25f));
                ExpectRectNear(f.editor->designDescriptionField.rect, g.Cell(910.f, 1519.f, 63.25f, 96.f));
            }
            else
            {
                // Here the trims stand at the two ends of the section strip, and it is the top
                // edge that gives way by the line thickness. Name and description lie side by side
                // instead of one above the other.
                ExpectRectNear(r.inputTrimRect, IRECT(g.X(914.8f) + 2.f * g.u, g.Y(70.f) + g.t,
                                                      g.X(991.8f) - 2.f * g.u, g.Y(95.f) - 2.f * g.v));
                ExpectRectNear(r.outputTrimRect, IRECT(g.X(1614.f) + 2.f * g.u, g.Y(70.f) + g.t,
                                                       g.X(1688.25f) - 2.f * g.u, g.Y(95.f) - 2.f * g.v));
                ExpectRectNear(f.editor->designNameField.rect, g.Cell(914.8f, 1301.525f, 5.f, 38.f));
                ExpectRectNear(f.editor->designDescriptionField.rect, g.Cell(1306.525f, 1688.25f, 5.f, 38.f));
            }
        }
}

TEST(TopBarGeometry, MinimumWindowHitsTheThicknessFloor)
{
    const Grid g(464.f, 261.f);
    // 0.0492278 * 464 / 102 = 0.2239, far below the floor of 0.7 that t takes in the next check.
    EXPECT_NEAR(g.v, 0.224f, 0.001f);
    EXPECT_EQ(g.t, 0.7f);
    EditorFixture f(464, 261, Page(false));
    f.Paint();
    // The top bar's outline of the oversampling button carries the floor thickness.
    bool found = false;
    // The outline is recognised by its top left corner alone. If several strokes start there, the
    // last one drawn decides the result.
    for (const Call& c : f.recorder.CallsOf(Op::StrokeRect))
        if (std::fabs(c.rect.L - g.X(448.128f)) < 0.01f && std::fabs(c.rect.T - g.Y(5.f)) < 0.01f)
            found = std::fabs(c.thickness - 0.7f) < 1e-5f;
    EXPECT_TRUE(found);
}

TEST(TopBarGeometry, SectionStripCellsOnTheEditPage)
{
    struct Slot
    {
        // x0 and x1 are the slot's edges, and x1 - x0 is 0.8 w, as in 0.8 * 111 = 88.8. The
        // expected rectangles subtract 0.2 w from offsets that are counted for the full w.
        float x0, x1, w;
    };
    const Slot slots[6] = {{1004.8f, 1093.6f, 111.f}, {1106.6f, 1195.4f, 111.f}, {1208.4f, 1298.0f, 112.f},
                           {1311.0f, 1399.8f, 111.f}, {1412.8f, 1499.2f, 108.f}, {1512.2f, 1601.0f, 111.f}};
    for (const Size& s : kSizes)
    {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        EditorFixture f(s.w, s.h, Page(false));
        f.Paint();
        const Grid g(static_cast<float>(s.w), static_cast<float>(s.h));
        const EditorHitRects& r = f.editor->hitRects;
        for (int c = 0; c < 6; ++c) // tone stack after stage 4: slot c holds section c
        {
            const Slot& sl = slots[c];
            // For slot 0 the button ends at column 1004.8 + 49 - 22.2 = 1031.6, and the gain field
            // starts two columns further on, at 1033.6.
            ExpectRectNear(r.sectionButtonRects[static_cast<std::size_t>(c)],
                           IRECT(g.X(sl.x0) + 3.f * g.u, g.Y(70.f) + g.v, g.X(sl.x0 + 49.f - 0.2f * sl.w),
                                 g.Y(95.f) - g.v));
            ExpectRectNear(r.bypassGainRects[static_cast<std::size_t>(c)],
                           g.Cell(sl.x0 + 51.f - 0.2f * sl.w, sl.x1 - 2.f, 72.f, 94.f));
            // Only the four preamp stages have a rectangle in the upper band; slots 4 and 5 hold
            // the tone stack and the power amplifier.
            if (c < 4)
                ExpectRectNear(r.stripStageRects[static_cast<std::size_t>(c)], g.Cell(sl.x0, sl.x1, 45.f, 70.f));
        }
        // The tone stack stands behind the last stage here, so it can move left but not right. The
        // single arrow takes the box next to the slot's right edge.
        ExpectRectNear(r.toneLeftRect, IRECT(g.X(1499.2f) - 21.f * g.u, g.Y(48.f), g.X(1499.2f) - 3.f * g.u, g.Y(66.f)));
        EXPECT_TRUE(r.toneRightRect.Empty());
    }
}

TEST(TopBar, ToneStackPositionOrdersTheChainAndItsArrows)
{
    struct Case
    {
        int position;
        std::vector<std::string> chain;
        bool left;
        bool right;
        // Right edge of the slot the tone stack lands in, which is the slot with the index
        // position: position 1 gives slot 1, ending at 1195.4.
        float toneSlotEnd;
    };
    const Case cases[] = {
        {1, {"PRE I", "TONE", "PRE II", "PRE III", "PRE IV", "POWER"}, false, true, 1195.4f},
        {2, {"PRE I", "PRE II", "TONE", "PRE III", "PRE IV", "POWER"}, true, true, 1298.0f},
        {3, {"PRE I", "PRE II", "PRE III", "TONE", "PRE IV", "POWER"}, true, true, 1399.8f},
        {4, {"PRE I", "PRE II", "PRE III", "PRE IV", "TONE", "POWER"}, true, false, 1499.2f},
    };
    const Grid g(1392.f, 783.f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        EditorFixture f(1392, 783, Page(false));
        f.editor->SetToneStackPosition(c.position);
        f.Paint();
        // The comparison covers order as well as presence, so the slots have to be drawn from left
        // to right.
        EXPECT_EQ(TextsIn(f.recorder, {"PRE I", "PRE II", "PRE III", "PRE IV", "TONE", "POWER"}, g.Y(102.f)),
                  c.chain);
        const EditorHitRects& r = f.editor->hitRects;
        // Two boxes of 18 columns lie side by side at the slot's right end. With both arrows
        // shown, "<" has the left box and ">" the right one; an arrow that stands alone gets the
        // right box.
        const IRECT rightBox(g.X(c.toneSlotEnd) - 21.f * g.u, g.Y(48.f), g.X(c.toneSlotEnd) - 3.f * g.u, g.Y(66.f));
        const IRECT leftBox(g.X(c.toneSlotEnd) - 39.f * g.u, g.Y(48.f), g.X(c.toneSlotEnd) - 21.f * g.u, g.Y(66.f));
        EXPECT_EQ(!r.toneLeftRect.Empty(), c.left);
        EXPECT_EQ(!r.toneRightRect.Empty(), c.right);
        if (c.left)
            ExpectRectNear(r.toneLeftRect, c.position == 4 ? rightBox : leftBox);
        if (c.right)
            ExpectRectNear(r.toneRightRect, rightBox);
        // Both boxes are tried, since "<" moves to the right one at position 4. Looking inside the
        // boxes keeps the preset browser's own "<" out of the result.
        EXPECT_EQ(TextInside(f.recorder, "<", leftBox) || TextInside(f.recorder, "<", rightBox), c.left);
        EXPECT_EQ(TextInside(f.recorder, ">", rightBox), c.right);
    }
}

TEST(TopBar, SwitchedOffSectionsAreJumpedByOneArrow)
{
    LightThemeGuard guard;
    const Grid g(1392.f, 783.f);
    // Length of the arrow head, by which the shaft stops short of the tip. A shaft also keeps one
    // column away from each slot: between 991.8 and 1004.8 it runs from 666.98 to 673.62 at this
    // size.
    const float head = 0.35f * 3.2f * g.v;
    auto shaft = [&](float from, float to) { return std::make_pair(g.X(from) + g.u, g.X(to) - g.u - head); };
    struct Case
    {
        SectionFlags sections;
        std::vector<std::pair<float, float>> shafts;
    };
    // An arrow joins the nearest sections that are on, and the two trims are fixed ends. With
    // sections 1 and 2 off, the arrow that leaves slot 0 at 1093.6 runs straight to slot 3 at
    // 1311.0, so five shafts remain of seven. With all six off a single shaft spans the strip.
    const Case cases[] = {
        {{true, true, true, true, true, true},
         {shaft(991.8f, 1004.8f), shaft(1093.6f, 1106.6f), shaft(1195.4f, 1208.4f), shaft(1298.0f, 1311.0f),
          shaft(1399.8f, 1412.8f), shaft(1499.2f, 1512.2f), shaft(1601.f, 1613.f)}},
        {{false, false, false, false, false, false}, {shaft(991.8f, 1613.f)}},
        {{true, false, false, true, true, true},
         {shaft(991.8f, 1004.8f), shaft(1093.6f, 1311.0f), shaft(1399.8f, 1412.8f), shaft(1499.2f, 1512.2f),
          shaft(1601.f, 1613.f)}},
        {{true, true, true, true, true, false},
         {shaft(991.8f, 1004.8f), shaft(1093.6f, 1106.6f), shaft(1195.4f, 1208.4f), shaft(1298.0f, 1311.0f),
          shaft(1399.8f, 1412.8f), shaft(1499.2f, 1613.f)}},
    };
    for (const Case& c : cases)
    {
        EditorFixture f(1392, 783, Page(false));
        f.editor->SetSectionsEnabled(c.sections);
        f.Paint();
        const auto shafts = Shafts(f.recorder, g);
        // Stops here on a wrong count, because the loop below uses one index for both lists.
        ASSERT_EQ(shafts.size(), c.shafts.size());
        for (std::size_t i = 0; i < shafts.size(); ++i)
        {
            EXPECT_NEAR(shafts[i].first, c.shafts[i].first, 0.01f) << i;
            EXPECT_NEAR(shafts[i].second, c.shafts[i].second, 0.01f) << i;
        }
    }
}

TEST(TopBar, SwitchedOffSectionColours)
{
    LightThemeGuard guard;
    const Grid g(1392.f, 783.f);
    EditorFixture f(1392, 783, Page(false));
    // Switches off the first and the last section, so that a preamp stage and the power amplifier
    // are both covered.
    f.editor->SetSectionsEnabled({false, true, true, true, true, false});
    f.Paint();
    const EditorHitRects& r = f.editor->hitRects;
    for (int c : {0, 5})
    {
        // The painted button is wider than its mouse rectangle: one column more on the left and
        // two on the right, which brings it up to the start of the gain field.
        const IRECT& b = r.sectionButtonRects[static_cast<std::size_t>(c)];
        EXPECT_TRUE(HasFill(f.recorder, IRECT(b.L - g.u, b.T, b.R + 2.f * g.u, b.B), Rgb(0xD5BC70))) << c;
    }
    const IRECT& on = r.sectionButtonRects[1];
    EXPECT_TRUE(HasFill(f.recorder, IRECT(on.L - g.u, on.T, on.R + 2.f * g.u, on.B), Rgb(0xDFDCD5)));
    // Upper bands: PRE I off in the window colour, PRE II on in its stage colour.
    EXPECT_TRUE(HasFill(f.recorder, IRECT(g.X(1004.8f) + g.t, g.Y(45.f) + g.t, g.X(1093.6f) - g.t, g.Y(70.f)),
                        Rgb(0xC9C9C9)));
    EXPECT_TRUE(HasFill(f.recorder, IRECT(g.X(1106.6f) + g.t, g.Y(45.f) + g.t, g.X(1195.4f) - g.t, g.Y(70.f)),
                        Rgb(0x9D6868)));
    EXPECT_TRUE(HasFill(f.recorder, IRECT(g.X(1412.8f) + g.t, g.Y(45.f) + g.t, g.X(1499.2f) - g.t, g.Y(70.f)),
                        Rgb(0xA48950)));
    // Text on the switched-off band is black, since the band has the pale window colour; on a
    // stage colour it is white.
    EXPECT_EQ(f.recorder.TextCalls("PRE I")[0].text.color, Rgb(0x000000));
    EXPECT_EQ(f.recorder.TextCalls("PRE II")[0].text.color, Rgb(0xFFFFFF));
}

TEST(TopBar, OversamplingLabel)
{
    // The factor 3 has no label of its own and is shown as "8x".
    const std::pair<int, const char*> cases[] = {{1, "OFF"}, {2, "2x"}, {4, "4x"}, {8, "8x"}, {3, "8x"}};
    for (const auto& [factor, label] : cases)
    {
        EditorFixture f;
        f.editor->SetOversampling(factor);
        f.Paint();
        EXPECT_TRUE(TextInside(f.recorder, label, f.editor->hitRects.oversamplingRect)) << factor;
        EXPECT_EQ(f.recorder.TextCalls("OVER").size(), 1u);
        EXPECT_EQ(f.recorder.TextCalls("SAMPLE").size(), 1u);
    }
}

TEST(TopBar, PresetBrowserTexts)
{
    struct Case
    {
        std::string shown;
        // Counts from 1, as the counter "2/5" for the value 2 shows; 0 and -1 both stand for no
        // selection in these cases.
        int selected;
        int count;
        bool folderExists;
        const char* name;
        const char* counter;
    };
    // With nothing selected the counter shows "--", and the name box tells three situations apart:
    // entries but no selection, an empty folder, and no folder. The arrows depend on the count and
    // not on the selection, so they stay enabled in the second case.
    const Case cases[] = {
        {"Clean.tbx", 2, 5, true, "Clean.tbx", "2/5"},
        {"", 0, 5, true, "Unsaved design", "--"},
        {"", -1, 0, true, "Preset folder empty", "--"},
        {"", -1, 0, false, "No preset folder", "--"},
    };
    LightThemeGuard guard;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EditorFixture f;
        f.editor->SetPresetBrowserState({}, true, false, false, c.folderExists, c.selected, c.count, c.shown);
        f.Paint();
        EXPECT_EQ(f.recorder.TextCalls(c.name).size(), 1u);
        EXPECT_EQ(f.recorder.TextCalls(c.counter).size(), 1u);
        // "<" and ">" are enabled only while the list has entries.
        const IColor fill = c.count > 0 ? Rgb(0xDFDCD5) : Rgb(0xC9C9C9);
        EXPECT_TRUE(HasFill(f.recorder, f.editor->hitRects.previousPresetRect, fill));
        EXPECT_TRUE(HasFill(f.recorder, f.editor->hitRects.nextPresetRect, fill));
    }
}

TEST(TopBar, LongPresetNamesLoseTheirFront)
{
    EditorFixture f;
    const std::string name = "A very long preset name that cannot possibly fit into the browser box.tbx";
    f.editor->SetPresetBrowserState({}, true, false, false, true, 1, 1, name);
    f.Paint();
    bool found = false;
    for (const Call& c : f.recorder.CallsOf(Op::Text))
    {
        const std::string& t = c.text.text;
        // More than three characters are required so that a bare "..." does not count as a
        // shortened name.
        if (t.size() > 3 && t.compare(0, 3, "...") == 0)
        {
            found = true;
            // What follows the dots must be the end of the name: "...box.tbx" would have to match
            // its last 10 - 3 = 7 characters.
            EXPECT_EQ(name.substr(name.size() - (t.size() - 3)), t.substr(3));
            EXPECT_LT(t.size(), name.size());
        }
    }
    EXPECT_TRUE(found);
}

TEST(TopBar, SaveIsGreyedForFactoryPresetsAndTheMarkShowsChanges)
{
    LightThemeGuard guard;
    EditorFixture f;
    f.editor->SetPresetBrowserState({"x"}, true, true, true, true, 1, 1, "x.tbx");
    f.Paint();
    EXPECT_TRUE(HasFill(f.recorder, f.editor->hitRects.saveButtonRect, Rgb(0xC9C9C9)));
    EXPECT_EQ(f.recorder.TextCalls("SAVE")[0].text.color, Rgb(0x4D4D4D));
    // SAVE AS keeps the enabled fill, so a factory preset can still be stored under another name.
    EXPECT_TRUE(HasFill(f.recorder, f.editor->hitRects.saveAsButtonRect, Rgb(0xDFDCD5)));
    ASSERT_EQ(f.recorder.TextCalls("*").size(), 1u);
    EXPECT_EQ(f.recorder.TextCalls("*")[0].text.color, Rgb(0xD5BC70));
}

TEST(TopBar, NumberEntryFramesOnlyItsOwnField)
{
    LightThemeGuard guard;
    for (const bool play : {false, true})
    {
        EditorFixture f(1392, 783, Page(play));
        // Field 1 is the output trim, as the frame expected below shows. Entry is opened by
        // setting the state directly, without a click.
        f.editor->numberEntry.field = 1;
        f.editor->numberEntry.text = "-3";
        f.Paint();
        int accentFrames = 0;
        for (const Call& c : f.recorder.CallsOf(Op::StrokeRect))
            if (c.color == Rgb(0xD5BC70))
            {
                ++accentFrames;
                ExpectRectNear(c.rect, f.editor->hitRects.outputTrimRect);
            }
        // Counted outside the loop, so that a missing frame fails as well as a second one.
        EXPECT_EQ(accentFrames, 1) << play;
        EXPECT_EQ(f.recorder.TextCalls("-3 dB").size(), 1u);
        // A count of one also proves that the typed text replaces the output trim's value;
        // otherwise "0.0 dB" would be drawn twice.
        EXPECT_EQ(f.recorder.TextCalls("0.0 dB").size(), 1u); // the input trim shows its value
    }
}

TEST(TopBar, PlayPageNamePlaceholderAndEditPagePlaceholders)
{
    LightThemeGuard guard;
    EditorFixture play(1392, 783, Page(true));
    // Focus is forced from outside to show that painting the PLAY page takes it away again, so
    // Paint changes the field's state and does not just draw it.
    play.editor->designNameField.focused = true; // display-only on PLAY
    play.Paint();
    EXPECT_FALSE(play.editor->designNameField.focused);
    ASSERT_EQ(play.recorder.TextCalls("<No title>").size(), 1u);
    EXPECT_EQ(play.recorder.TextCalls("<No title>")[0].text.color, Rgb(0x4D4D4D));
    // An empty description leaves no placeholder on this page, while the EDIT page below shows one
    // for each field.
    EXPECT_TRUE(play.recorder.TextCalls("<Design description>").empty());

    EditorFixture edit(1392, 783, Page(false));
    edit.Paint();
    EXPECT_EQ(edit.recorder.TextCalls("<Design name>").size(), 1u);
    EXPECT_EQ(edit.recorder.TextCalls("<Design description>").size(), 1u);
}

TEST(TopBar, TitleMakerLineAndFooter)
{
    EditorFixture f;
    f.Paint();
    ASSERT_EQ(f.recorder.TextCalls("TUBRIX 1.0").size(), 1u);
    ASSERT_EQ(f.recorder.TextCalls("BRENVALE").size(), 1u);
    EXPECT_EQ(f.recorder.TextCalls("BRENVALE")[0].text.color, IColor(255, 232, 232, 232));
    bool footer = false;
    for (const Call& c : f.recorder.CallsOf(Op::Text))
        if (c.text.text.rfind("v1.0.3.", 0) == 0)
        {
            footer = true;
            // The rest of the footer is not compared, since the build time varies. The
            // architecture is part of the expected text, so a build that prints another one fails
            // here.
            EXPECT_NE(c.text.text.find(" | x86_64 | Built: "), std::string::npos) << c.text.text;
        }
    EXPECT_TRUE(footer);
}

TEST(TopBar, MeterScaleMarksStandWhereTheBarEnds)
{
    const Grid g(1392.f, 783.f);
    EditorFixture f;
    f.Paint();
    // The bar of a level L ends at its inset left edge plus (L + 60) / 60 of its inner width.
    const float inset = std::max(g.u, 1.f);
    // At this size u = 0.672, so the inset is 1 and the inner bar runs from 1171.97 over 205.59
    // units. The mark for -36 dB then belongs at 1171.97 + 205.59 * 24 / 60 = 1254.21.
    const float left = g.X(1743.f) + inset;
    const float width = g.X(2052.f) - inset - left;
    std::vector<float> ticks;
    for (const Call& c : f.recorder.CallsOf(Op::Line))
        if (std::fabs(c.y1 - g.Y(72.f)) < 1e-3f && std::fabs(c.y2 - g.Y(78.5f)) < 1e-3f)
            ticks.push_back(c.x1);
    const float levels[] = {-60.f, -36.f, -24.f, -12.f, -6.f, 0.f};
    // The marks are compared by index, so they must be drawn from the lowest level to the highest,
    // with no other line between the same two rows.
    ASSERT_EQ(ticks.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(ticks[i], left + width * (levels[i] + 60.f) / 60.f, 0.01f) << levels[i];
    // Labels are counted within the bar alone, because the page below it may draw the same
    // numbers.
    for (const char* label : {"-60", "-36", "-24", "-12", "-6", "0"})
        EXPECT_EQ(BarTexts(f.recorder, label, g.Y(102.f)).size(), 1u) << label;
}

TEST(TopBar, PlayNameTakesTheLargestSizeThatFits)
{
    for (const char* name : {"Amp", "A rather long design name for the play page"})
    {
        SCOPED_TRACE(name);
        EditorStartValues values = Page(true);
        values.name = name;
        EditorFixture f(1392, 783, values);
        f.Paint();
        const Grid g(1392.f, 783.f);
        const auto calls = f.recorder.TextCalls(name);
        ASSERT_EQ(calls.size(), 1u);
        const IRECT field = g.Cell(910.f, 1519.f, 5.f, 58.25f);
        // A style's size is the height of its text box; a size a little larger no longer fits.
        const float size = calls[0].text.box.H();
        // Has to name the font the page draws the name with, or the widths measured below would
        // not be those of the painted text.
        const IText style(size, COLOR_BLACK, "MonoFont_Bold");
        auto fits = [&](float candidate) {
            IRECT box;
            const float w = f.graphics->MeasureText(style.WithSize(candidate), name, box);
            // The text keeps 10 columns and 6 rows of the field free. At this size that leaves
            // about 402 by 31.7 units.
            return w <= field.W() - 10.f * g.u && box.H() <= field.H() - 6.f * g.v;
        };
        EXPECT_TRUE(fits(size));
        // Only 0.2 % more must already be too large, so a search that stops early or moves in
        // coarse steps fails.
        EXPECT_FALSE(fits(size * 1.002f));
        EXPECT_GE(size, 5.f * g.v);
    }
}

TEST(TopBar, FooterShrinksToItsBand)
{
    for (const Size& s : kSizes)
    {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        EditorFixture f(s.w, s.h);
        f.Paint();
        const float w = static_cast<float>(s.w);
        // The smaller of the two ratios to 1392 x 783 counts: 2072 x 400 gives min(1.489, 0.511) =
        // 0.511 and a band 8.17 high, 464 x 261 gives a third and a band of 5.33.
        const float scale = std::max(0.1f, std::min(w / 1392.f, static_cast<float>(s.h) / 783.f));
        const float band = 16.f * scale;
        for (const Call& c : f.recorder.CallsOf(Op::Text))
        {
            if (c.text.text.rfind("v1.0.3.", 0) != 0)
                continue;
            // Either it fits the right 56 % of the band, or it reached the smallest size.
            IText style(c.text.emSize, COLOR_BLACK, "MonoFont_Large");
            IRECT box;
            const float width = f.graphics->MeasureText(style, c.text.text.c_str(), box);
            const bool fits = width <= 0.56f * w && box.H() <= band;
            // At the smallest size the text is allowed to be too wide, so this limit has to agree
            // with the size at which the footer stops shrinking.
            EXPECT_TRUE(fits || c.text.emSize <= 5.f * scale) << c.text.emSize;
            EXPECT_LE(c.text.emSize, 2.f * band);
            // The margin is 0.8 % of the width, 11.1 units at 1392, and does not depend on the
            // scale above.
            EXPECT_NEAR(c.text.box.R, w - 0.008f * w, 0.5f); // right-aligned at the margin
        }
    }
}
