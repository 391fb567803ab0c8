// The PLAY page and its user-controls list through the recording backend: geometry from the layout
// formulas, badges, names, value widgets, the scrollbar, values from pointer positions, and the MIDI poll.

#include <cmath>
#include <string>
#include <vector>

#include "editor/editor_text_styles.h"
#include "editor/theme_palette.h"
#include "editor/user_control_list_text.h"
#include "editor_fixture.h"

namespace
{
using Items = std::vector<std::string>;

// Layout at the reference size, from the page's formulas.
constexpr float kW = 1392.f;
constexpr float kH = 783.f;
const float kBar = std::min(0.0492278f * kW, 0.2f * kH); // 68.525
const float kListL = 0.18f * kW;                         // 250.56
const float kListR = kW - 0.18f * kW;                    // 1141.44
const float kListT = kBar + 0.08f * kH;                  // 131.165
const float kListB = kH - 16.f;                          // 767
const float kMaxRow = std::min(0.055f * kH, 48.f);       // 43.065

std::string Sliders(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "slider: \"S" + std::to_string(i) + "\"\n";
    return s;
}

class PlayPage : public EditorFixture
{
protected:
    TubrixGUIControl& MakeWith(const std::string& script, std::vector<double> values = {})
    {
        EditorStartValues v;
        v.script = script;
        v.playerControlValues = std::move(values);
        v.playerView = true;
        TubrixGUIControl& e = Make(v);
        Paint();
        TakeLog();
        return e;
    }

    std::vector<RecordingBackend::Call> FillsOf(const IColor& c, const IRECT& inside)
    {
        std::vector<RecordingBackend::Call> out;
        for (const auto& call : rec.CallsOf(RecordingBackend::Op::FillRect))
            if (call.color == c && call.rect.L >= inside.L - 0.01f && call.rect.R <= inside.R + 0.01f &&
                call.rect.T >= inside.T - 0.01f && call.rect.B <= inside.B + 0.01f)
                out.push_back(call);
        return out;
    }
};

void ExpectRect(const IRECT& r, float l, float t, float rr, float b)
{
    EXPECT_NEAR(r.L, l, 0.01f);
    EXPECT_NEAR(r.T, t, 0.01f);
    EXPECT_NEAR(r.R, rr, 0.01f);
    EXPECT_NEAR(r.B, b, 0.01f);
}
} // namespace

TEST_F(PlayPage, AScriptWithoutControlsShowsTheMessageAndCatchesNothing)
{
    TubrixGUIControl& e = MakeWith("");
    EXPECT_EQ(rec.TextCalls("This amp does not have user controls").size(), 1u);
    EXPECT_TRUE(e.userControlList.listRect.Empty());

    // Scrollbar rectangles of an earlier list must not survive into the page without controls.
    e.userControlList.scrollbarRect = IRECT(1120, 131, 1141, 767);
    e.userControlList.thumbRect = IRECT(1122, 131, 1139, 300);
    Paint();
    EXPECT_TRUE(e.userControlList.scrollbarRect.Empty());
    EXPECT_TRUE(e.userControlList.thumbRect.Empty());
    g.OnMouseDown(1130, 200, IMouseMod(true));
    g.OnMouseUp(1130, 200, IMouseMod(true));
    g.OnMouseWheel(600, 400, IMouseMod(), 1.f);
    EXPECT_FALSE(e.userControlList.scrollDragging);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(PlayPage, AScriptWithAnErrorLeavesTheBodyEmpty)
{
    TubrixGUIControl& e = MakeWith("slider \"Gain\"\ngain = x", {10.0});
    ASSERT_FALSE(e.userControlScript.error.empty());
    EXPECT_TRUE(rec.TextCalls("This amp does not have user controls").empty());
    EXPECT_TRUE(e.userControlList.rowRects.empty());
    midiCc[7] = (1u << 8) | 100u;
    e.OnIdle();
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(PlayPage, OneControlGetsTheTallestRow)
{
    TubrixGUIControl& e = MakeWith("slider: \"Gain\"\ngain = x\n", {25.0});
    const UserControlList& l = e.userControlList;
    ExpectRect(l.listRect, kListL, kListT, kListR, kListB);
    ASSERT_EQ(l.rowRects.size(), 1u);
    ExpectRect(l.rowRects[0], kListL, kListT, kListR, kListT + kMaxRow);
    EXPECT_NEAR(kMaxRow, 43.065f, 0.001f);
    const float nameW = (kListR - kListL) * 0.33f;
    const float mid = kListT + kMaxRow / 2.f;
    ExpectRect(l.valueRects[0], kListL + nameW + 7.f, mid - 7.f, kListR - 52.f, mid + 7.f);
    EXPECT_EQ(l.controlIndices, (std::vector<std::int32_t>{0}));
    EXPECT_TRUE(l.scrollbarRect.Empty());
    // The slider's bar is a quarter of the value rectangle, and the value is written " 25".
    const IRECT& v = l.valueRects[0];
    const auto bars = FillsOf(ThemePalette.accent, v);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_NEAR(bars[0].rect.R, v.L + v.W() * 0.25f, 0.01f);
    EXPECT_EQ(rec.TextCalls(" 25").size(), 1u);
    EXPECT_EQ(rec.TextCalls("Gain").size(), 1u);
}

TEST_F(PlayPage, ThirtyControlsScrollWithAThumb)
{
    TubrixGUIControl& e = MakeWith(Sliders(30));
    const UserControlList& l = e.userControlList;
    const float h = kListB - kListT;
    const int visible = static_cast<int>((h + 10.f) / 34.f); // rows of 24 at a pitch of 34
    ASSERT_EQ(static_cast<int>(l.rowRects.size()), visible);
    EXPECT_EQ(visible, 18);
    EXPECT_NEAR(l.rowRects[0].H(), 24.f, 0.001f);
    EXPECT_NEAR(l.rowRects[1].T - l.rowRects[0].T, 34.f, 0.001f);
    const float rowsR = kListR - 24.f;
    EXPECT_NEAR(l.rowRects[0].R, rowsR, 0.01f);
    ExpectRect(l.scrollbarRect, rowsR + 8.f, kListT, kListR, kListB);
    const float thumbH = std::max(visible * h / 30.f, 20.f);
    ExpectRect(l.thumbRect, rowsR + 10.f, kListT, kListR - 2.f, kListT + thumbH);

    // Scrolled to the end, then the controls shrink: the list shows its last rows at once.
    e.ScrollUserControlsTo(l.scrollbarRect.B);
    EXPECT_EQ(l.firstRow, 12);
    Paint();
    EXPECT_EQ(l.controlIndices.front(), 12);
    EXPECT_EQ(l.controlIndices.back(), 29);
    e.SetUserControlsScript(Sliders(20), std::vector<double>(20, 50.0));
    Paint();
    EXPECT_EQ(l.firstRow, 2);
    EXPECT_EQ(l.controlIndices.back(), 19);

    // The wheel in the gap beside the rows scrolls by one; over a row it does not scroll.
    const float gapY = l.rowRects[0].B + 5.f;
    g.OnMouseWheel(l.rowRects[0].MW(), gapY, IMouseMod(), 1.f);
    EXPECT_EQ(l.firstRow, 1);
    g.OnMouseWheel(l.rowRects[0].L + 2.f, l.rowRects[0].MH(), IMouseMod(), 1.f);
    EXPECT_EQ(l.firstRow, 1);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(PlayPage, BadgesNamesAndSwitchCells)
{
    const std::string longName(300, 'W');
    TubrixGUIControl& e = MakeWith("switch,3: \"Mode\", \"Low\", \"Mid\", \"High\"\n[cc12]\nswitch,4: \"Bank\"\nslider: \"" +
                                       longName + "\"\n",
                                   {1.0, 3.0, 50.0});
    const UserControlList& l = e.userControlList;
    ASSERT_EQ(l.rowRects.size(), 3u);
    EXPECT_EQ(rec.TextCalls("MIDI CC 12").size(), 1u);
    for (const char* label : {"Low", "Mid", "High", "1", "2", "3", "4"})
        EXPECT_EQ(rec.TextCalls(label).size(), 1u) << label;
    EXPECT_EQ(rec.TextCalls("SW").size(), 2u);

    // The cell of the current position is filled: the second of three, the fourth of four.
    const IRECT& v0 = l.valueRects[0];
    auto cells = FillsOf(ThemePalette.accent, v0);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_NEAR(cells[0].rect.L, v0.L + v0.W() / 3.f, 0.01f);
    const IRECT& v1 = l.valueRects[1];
    cells = FillsOf(ThemePalette.accent, v1);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_NEAR(cells[0].rect.R, v1.R, 0.01f);

    // The badge sits at the right end of the wider name column, in its fixed colour.
    const IRECT& r0 = l.rowRects[0];
    const float nameW = r0.W() * 0.44f;
    bool badge = false;
    for (const auto& call : rec.CallsOf(RecordingBackend::Op::FillRect))
        if (call.color == IColor(255, 123, 140, 156) && call.rect.T >= r0.T && call.rect.B <= r0.B)
        {
            badge = true;
            EXPECT_NEAR(call.rect.R, r0.L + nameW - 5.f, 0.01f);
            EXPECT_NEAR(call.rect.H(), 14.f, 0.01f);
        }
    EXPECT_TRUE(badge);

    // The long name is cut to the longest prefix that fits with "...".
    bool cut = false;
    for (const auto& call : rec.CallsOf(RecordingBackend::Op::Text))
        if (call.text.text.size() > 3 && call.text.text.compare(call.text.text.size() - 3, 3, "...") == 0)
        {
            cut = true;
            const std::string prefix = call.text.text.substr(0, call.text.text.size() - 3);
            EXPECT_EQ(prefix, std::string(prefix.size(), 'W'));
            EXPECT_LT(prefix.size(), longName.size());
        }
    EXPECT_TRUE(cut);
}

TEST(UserControlNames, ShortenAtWholeCharactersAndFindTheLongestFit)
{
    // Every character is 10 wide; the ellipsis takes 30.
    int measurements = 0;
    auto measure = [&](const std::string& s) {
        ++measurements;
        float w = 0.f;
        for (std::size_t i = 0; i < s.size(); ++i)
            if ((static_cast<unsigned char>(s[i]) & 0xC0u) != 0x80u)
                w += 10.f;
        return w;
    };
    struct Case
    {
        const char* what;
        std::string name;
        float room;
        std::string shown;
    };
    const Case cases[] = {
        {"fits whole", "Gain", 40.f, "Gain"},
        {"cut with ellipsis", "Overdrive", 60.f, "Ove..."},
        {"cut at a two-byte character", "Gr\xC3\xBC\xC3\x9F" "e Welt", 60.f, "Gr\xC3\xBC..."},
        {"cut after a three-byte character", "ab\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC" "xy", 60.f, "ab\xE2\x82\xAC..."},
        {"only the ellipsis fits", "Overdrive", 35.f, "..."},
        {"nothing fits", "Overdrive", 20.f, ""},
        {"empty name", "", 0.f, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShortenNameToWidth(c.name, c.room, measure), c.shown);
    }
    // A very long name is shortened with a logarithmic number of measurements, not one per character.
    measurements = 0;
    const std::string huge(100000, 'x');
    EXPECT_EQ(ShortenNameToWidth(huge, 100.f, measure), "xxxxxxx...");
    EXPECT_LT(measurements, 40);
}

TEST_F(PlayPage, NarrowRowsDrawNoPartsWithoutRoomAndNoLabelsThatDoNotFit)
{
    TubrixGUIControl& e = MakeWith("switch,128: \"Many\"\n", {5.0});
    rec.Clear();
    // A list too narrow for the value widget: the value rectangle has a negative width.
    const IText style = MakeEditorText(kRegularFontName, 14.f, ThemePalette.text, EAlign::Near, EVAlign::Middle);
    rec.BeginFrame(kWidth, kHeight, 1.f);
    e.DrawUserControls(g, IRECT(100, 100, 160, 140), style, 24.f, 40.f, 10.f);
    for (const auto& call : rec.Calls())
    {
        if (call.op == RecordingBackend::Op::FillRect || call.op == RecordingBackend::Op::StrokeRect)
        {
            EXPECT_GT(call.rect.W(), 0.f);
        }
    }
    for (const auto& call : rec.CallsOf(RecordingBackend::Op::FillRect))
        EXPECT_NE(call.color, IColor(ThemePalette.windowBackground));

    // On the full page the 128 cells are each a few units wide: outlined, but too narrow for "128".
    Paint();
    const IRECT& v = e.userControlList.valueRects.at(0);
    const float cellW = v.W() / 128.f;
    int outlines = 0;
    for (const auto& call : rec.CallsOf(RecordingBackend::Op::StrokeRect))
        if (std::fabs(call.rect.W() - cellW) < 0.01f)
            ++outlines;
    EXPECT_EQ(outlines, 128);
    EXPECT_TRUE(rec.TextCalls("128").empty());
}

TEST_F(PlayPage, PointerPositionsGiveValues)
{
    TubrixGUIControl& e = MakeWith("slider: \"A\"\nswitch,4: \"B\"\n", {10.0, 0.0});
    const IRECT& s = e.userControlList.valueRects.at(0);
    const IRECT& w = e.userControlList.valueRects.at(1);
    struct Case
    {
        int row;
        float x;
        double expected;
    };
    const Case cases[] = {
        {0, s.L, 0.0},
        {0, s.R, 100.0},
        {0, s.L + s.W() / 2.f, 50.0},
        {0, s.L - 50.f, 0.0},
        {1, w.L + 0.6f * w.W(), 2.0},
        {1, w.R, 3.0},
        {1, w.L, 0.0},
    };
    for (const Case& c : cases)
    {
        e.SetUserControlFromPosition(c.row, c.x);
        EXPECT_EQ(e.playerControlValues[static_cast<std::size_t>(c.row)], c.expected) << c.row << " " << c.x;
    }
    // Out-of-range rows do nothing.
    TakeLog();
    e.SetUserControlFromPosition(2, s.L);
    e.SetUserControlFromPosition(-1, s.L);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(PlayPage, ClicksDragsRightClicksAndTheWheelOnValues)
{
    TubrixGUIControl& e = MakeWith("slider: \"A\"\nswitch,3: \"B\"\n", {100.0, 0.0});
    const IRECT s = e.userControlList.valueRects.at(0);
    const IRECT w = e.userControlList.valueRects.at(1);

    // Left press in the middle of the slider, drag beyond its right end, release.
    g.OnMouseDown(s.MW(), s.MH(), IMouseMod(true));
    EXPECT_EQ(e.userControlDragControl, 0);
    g.OnMouseDrag(s.R + 200.f, s.MH() + 80.f, 0, 0, IMouseMod(true));
    g.OnMouseUp(s.R + 200.f, s.MH() + 80.f, IMouseMod(true));
    EXPECT_EQ(e.userControlDragControl, -1);
    EXPECT_EQ(TakeLog(), (Items{"setPlayerControlValue 0 50", "setPlayerControlValue 0 100"}));

    // Right click: a slider goes to 50 once; a switch is left alone.
    g.OnMouseDown(s.L + 1.f, s.MH(), IMouseMod(false, true));
    g.OnMouseUp(s.L + 1.f, s.MH(), IMouseMod(false, true));
    g.OnMouseDown(s.L + 1.f, s.MH(), IMouseMod(false, true));
    g.OnMouseUp(s.L + 1.f, s.MH(), IMouseMod(false, true));
    g.OnMouseDown(w.R - 1.f, w.MH(), IMouseMod(false, true));
    g.OnMouseUp(w.R - 1.f, w.MH(), IMouseMod(false, true));
    EXPECT_EQ(TakeLog(), (Items{"setPlayerControlValue 0 50"}));
    EXPECT_EQ(e.userControlDragControl, -1);

    // A click on a row outside its value rectangle does nothing.
    const IRECT& row = e.userControlList.rowRects.at(0);
    g.OnMouseDown(row.L + 2.f, row.MH(), IMouseMod(true));
    g.OnMouseUp(row.L + 2.f, row.MH(), IMouseMod(true));
    EXPECT_TRUE(TakeLog().empty());

    // The wheel: one step per event whatever the notches, held at the limits.
    e.SetPlayerControlValue(0, 100.0);
    TakeLog();
    g.OnMouseWheel(s.MW(), s.MH(), IMouseMod(), 1.f);
    EXPECT_TRUE(TakeLog().empty());
    g.OnMouseWheel(s.MW(), s.MH(), IMouseMod(), -3.f);
    EXPECT_EQ(TakeLog(), (Items{"setPlayerControlValue 0 99"}));
    g.OnMouseWheel(w.MW(), w.MH(), IMouseMod(), -1.f);
    EXPECT_TRUE(TakeLog().empty());
    g.OnMouseWheel(w.MW(), w.MH(), IMouseMod(), 2.f);
    EXPECT_EQ(TakeLog(), (Items{"setPlayerControlValue 1 1"}));
}

TEST_F(PlayPage, TheScrollbarThumbAndTrackScroll)
{
    TubrixGUIControl& e = MakeWith(Sliders(30));
    const UserControlList& l = e.userControlList;
    const IRECT track = l.scrollbarRect;
    const IRECT thumb = l.thumbRect;
    // A press on the track far below the thumb jumps so that the thumb's middle comes under the pointer.
    g.OnMouseDown(track.MW(), track.B - 1.f, IMouseMod(true));
    EXPECT_TRUE(l.scrollDragging);
    EXPECT_NEAR(l.grabOffset, thumb.H() / 2.f, 0.01f);
    const float t = std::clamp((track.B - 1.f - thumb.H() / 2.f - track.T) / (track.H() - thumb.H()), 0.f, 1.f);
    EXPECT_EQ(l.firstRow, static_cast<int>(std::lround(12.0 * t)));
    g.OnMouseDrag(track.MW(), track.T - 100.f, 0, 0, IMouseMod(true));
    EXPECT_EQ(l.firstRow, 0);
    g.OnMouseUp(track.MW(), track.T, IMouseMod(true));
    EXPECT_FALSE(l.scrollDragging);

    // A press on the thumb keeps the grab point.
    Paint();
    g.OnMouseDown(l.thumbRect.MW(), l.thumbRect.T + 5.f, IMouseMod(true));
    EXPECT_NEAR(l.grabOffset, 5.f, 0.01f);
    EXPECT_EQ(l.firstRow, 0);
    g.OnMouseUp(0, 0, IMouseMod(true));
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(PlayPage, TheEditorFollowsMidiControllers)
{
    TubrixGUIControl& e = MakeWith("slider: \"A\"\n[cc7]\nswitch,3: \"B\"\n[cc7]\nslider: \"C\"\n[cc9]\n",
                                   {0.0, 0.0, 0.0});
    struct Case
    {
        unsigned value;
        double slider;
        double position;
    };
    const Case cases[] = {{127, 100, 2}, {64, 50, 1}, {42, 33, 0}, {43, 34, 1}};
    std::uint64_t stamp = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        midiCc[7] = (stamp++ << 8) | c.value;
        e.OnIdle();
        EXPECT_EQ(e.playerControlValues[0], c.slider);
        EXPECT_EQ(e.playerControlValues[1], c.position);
        EXPECT_EQ(e.playerControlValues[2], 0.0);
    }
    TakeLog();
    // The same stamp again is not a change; a new stamp with the same value reports nothing.
    e.OnIdle();
    midiCc[7] = (stamp++ << 8) | 43u;
    e.OnIdle();
    EXPECT_TRUE(TakeLog().empty());
    midiCc[9] = (1u << 8) | 127u;
    e.OnIdle();
    EXPECT_EQ(TakeLog(), (Items{"setPlayerControlValue 2 100"}));
}

TEST_F(PlayPage, ControllersReceivedBeforeTheEditorOpenedApplyAtTheFirstTick)
{
    midiCc[20] = (5u << 8) | 127u;
    TubrixGUIControl& e = MakeWith("switch,128: \"Wide\"\n[cc20]\n", {0.0});
    e.OnIdle();
    // (128 x 127) / 128 = 127, the last position.
    EXPECT_EQ(e.playerControlValues[0], 127.0);
    EXPECT_EQ(TakeLog(), (Items{"setPlayerControlValue 0 127"}));
}
