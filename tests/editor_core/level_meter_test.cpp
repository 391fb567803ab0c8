/*
 * Checks the level meter in two layers: the plain functions that place and draw it, and the
 * control built on the same rectangle. Expected places come from the top bar's grid, worked out
 * for several editor sizes, and drawing is judged by the fill and stroke calls that a
 * RecordingBackend collects. The drawing tests share one editor of 2072 x 400, where a column is
 * exactly one unit wide but a row is squeezed to 0.784, so a mix-up of the two axes shows.
 */
#include "editor/level_meter_control.h"
#include "editor_test_support.h"

namespace
{
struct MeterRectCase
{
    int width;
    int height;
    int index;
    IRECT expected;
};

// Columns 1743..2052 of the 2072-wide grid; rows 18..41 (input) and 49..72 (output) of the bar's 102.
const MeterRectCase kRectCases[] = {
    {1392, 783, 0, IRECT(1170.973f, 12.0927f, 1378.564f, 27.5444f)},
    {1392, 783, 1, IRECT(1170.973f, 32.9189f, 1378.564f, 48.3707f)},
    {464, 261, 0, IRECT(390.3243f, 4.03089f, 459.5212f, 9.18147f)},
    {2072, 400, 1, IRECT(1743.f, 38.4314f, 2052.f, 56.4706f)},
    {2072, 400, 7, IRECT(1743.f, 38.4314f, 2052.f, 56.4706f)}, // any index but 0 is the lower row
};

// The meter's box for an editor of 2072 x 400: u = 1, v = 80/102.
constexpr float kV = 80.f / 102.f;
const IRECT kOutBox(1743.f, 49.f * kV, 2052.f, 72.f * kV);
// Inset max(u, 1) = 1 on every side: the bar runs from 1744 over 307 units.
constexpr float kBarLeft = 1744.f;
constexpr float kBarWidth = 307.f;

// Returns the fills in drawing order. The backend is detached before rec goes out of scope, so g
// is not left with a pointer to it.
std::vector<Call> DrawMeter(float db, int index)
{
    RecordingBackend rec;
    IGraphics g(2072, 400);
    g.AttachBackend(&rec);
    DrawLevelMeter(g, IRECT(0.f, 0.f, 2072.f, 400.f), db, index);
    g.AttachBackend(nullptr);
    return rec.CallsOf(Op::FillRect);
}
} // namespace

TEST(LevelMeter, RectanglesSitOnTheTopBarGrid)
{
    for (const MeterRectCase& c : kRectCases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " #" + std::to_string(c.index));
        ExpectRectNear(GetLevelMeterRect(IRECT(0.f, 0.f, static_cast<float>(c.width), static_cast<float>(c.height)),
                                         c.index),
                       c.expected, 0.002f);
    }
}

TEST(LevelMeter, BarLengthAndColourFollowTheLevel)
{
    LightThemeGuard guard;
    struct Case
    {
        float db;
        int index;
        float fraction; // of the inner width; negative: no bar
        unsigned colour;
    };
    const unsigned bar = 0xE6E6E6;
    // The fraction is (dB + 60) / 60 held to at most 1, so -6 dB gives 54 / 60 = 0.9. Meter 1
    // keeps the plain colour up to and including -6 dB, changes above it and changes again from 0
    // dB; meter 0 keeps the plain colour even at 3 dB.
    const Case cases[] = {
        {-60.f, 1, -1.f, 0},      {-75.f, 0, -1.f, 0},        {-30.f, 0, 0.5f, bar},  {-6.f, 1, 0.9f, bar},
        {-5.9f, 1, 54.1f / 60.f, 0xE29A37}, {-0.01f, 1, 59.99f / 60.f, 0xE29A37}, {0.f, 1, 1.f, 0xD93E3E},
        {3.f, 1, 1.f, 0xD93E3E},  {3.f, 0, 1.f, bar},         {-3.f, 0, 57.f / 60.f, bar},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.db) + " dB on meter " + std::to_string(c.index));
        const std::vector<Call> fills = DrawMeter(c.db, c.index);
        ASSERT_GE(fills.size(), 1u);
        EXPECT_EQ(fills[0].color, Rgb(0x9A9A9A)); // background first
        if (c.fraction < 0.f)
        {
            // At -60 dB and below the background is the whole picture; even a bar of zero width
            // would count as a second fill.
            EXPECT_EQ(fills.size(), 1u);
            continue;
        }
        ASSERT_EQ(fills.size(), 2u);
        const IRECT box = c.index == 0 ? IRECT(1743.f, 18.f * kV, 2052.f, 41.f * kV) : kOutBox;
        ExpectRectNear(fills[1].rect, IRECT(kBarLeft, box.T + 1.f, kBarLeft + kBarWidth * c.fraction, box.B - 1.f),
                       0.01f);
        EXPECT_EQ(fills[1].color, Rgb(c.colour));
    }
}

TEST(LevelMeter, OutlineUsesTheBorderColourAndBarGridThickness)
{
    LightThemeGuard guard;
    RecordingBackend rec;
    IGraphics g(2072, 400);
    g.AttachBackend(&rec);
    DrawLevelMeter(g, IRECT(0.f, 0.f, 2072.f, 400.f), -20.f, 1);
    g.AttachBackend(nullptr);
    const auto strokes = rec.CallsOf(Op::StrokeRect);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].color, Rgb(0x2D2D2D));
    EXPECT_NEAR(strokes[0].thickness, kV, 1e-4);
    ExpectRectNear(strokes[0].rect, kOutBox, 0.001f);
}

TEST(LevelMeter, ControlIgnoresTheMouseAndFollowsAResize)
{
    IGraphics g(1392, 783);
    // The control is given the bounds of the whole editor, not its own box. It works the box out
    // from them, which is how a resize can move it.
    auto* meter = new TubrixLevelMeterControl(IRECT(0.f, 0.f, 1392.f, 783.f), 1, nullptr);
    g.AttachControl(meter);
    EXPECT_TRUE(meter->GetIgnoreMouse());
    EXPECT_EQ(meter->shownDb, -120.f);
    EXPECT_EQ(meter->idleTicks, 0);
    g.Resize(2072, 400, 1.f, false);
    ExpectRectNear(meter->GetRECT(), kOutBox, 0.001f);
    ExpectRectNear(meter->GetTargetRECT(), kOutBox, 0.001f);
    ExpectRectNear(meter->editorBounds, IRECT(0.f, 0.f, 2072.f, 400.f));
}
