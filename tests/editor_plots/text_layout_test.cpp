// Every text the editor draws, on both pages at a third, once, twice and three times the reference size:
// each stays inside the rectangle it was placed in and none covers another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "design/design.h"
#include "design/design_file.h"
#include "editor/editor_text_styles.h"
#include "editor/gui_control_factory.h"
#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"
#include "platform/graphics/font_face.h"
#include "platform/graphics/graphics_resources.h"
#include "platform/graphics/igraphics.h"
#include "platform/graphics/recording_backend.h"

namespace {

using Call = RecordingBackend::Call;

// Where a text puts ink on the screen: its glyphs' outlines, turned with the text.
struct InkBox
{
    float l, t, r, b;
};

InkBox Ink(const TextRun& run)
{
    FontFace::Ink ink;
    // Without a face or measurable ink the box shrinks to a point at the pivot. Such a text must
    // still have its pivot inside its bounds.
    if (run.face == nullptr || !run.face->MeasureInk(run.text.data(), run.text.size(), run.emSize, 1.f, ink))
        return {run.cx, run.cy, run.cx, run.cy};
    const float a = run.angle * 3.14159265f / 180.f;
    const float c = std::cos(a), s = std::sin(a);
    // Starts inside out, so the first corner replaces all four sides.
    InkBox box{1e9f, 1e9f, -1e9f, -1e9f};
    // All four corners are turned about (cx, cy), and the upright box around them is kept. At 90
    // degrees a corner 10 to the right of the pivot lands 10 below it, as y grows downwards. For
    // slanted text the box is larger than the ink, so the checks err on the strict side.
    for (const float x : {run.x + ink.left, run.x + ink.right})
        for (const float y : {run.y + ink.top, run.y + ink.bottom})
        {
            const float dx = x - run.cx, dy = y - run.cy;
            const float px = run.cx + dx * c - dy * s, py = run.cy + dx * s + dy * c;
            box = {std::min(box.l, px), std::min(box.t, py), std::max(box.r, px), std::max(box.b, py)};
        }
    return box;
}

std::string Describe(const TextRun& run)
{
    std::ostringstream os;
    const InkBox k = Ink(run);
    os << '"' << run.text << "\" ink (" << k.l << "," << k.t << "," << k.r << "," << k.b << ") in (" << run.bounds.L
       << "," << run.bounds.T << "," << run.bounds.R << "," << run.bounds.B << ")";
    return os.str();
}

// Half a pixel of slack for rounding and glyph edges.
constexpr float kTolerance = 0.5f;

bool Inside(const TextRun& run)
{
    const InkBox k = Ink(run);
    const IRECT& b = run.bounds;
    return k.l >= b.L - kTolerance && k.r <= b.R + kTolerance && k.t >= b.T - kTolerance && k.b <= b.B + kTolerance;
}

bool Overlap(const TextRun& a, const TextRun& b)
{
    const InkBox p = Ink(a), q = Ink(b);
    // Two texts collide only when they share more than the tolerance both across and down. A box
    // ending at x = 10 and one starting at 9.6 count as apart; one starting at 9.4 overlaps if
    // their heights do too.
    return p.l < q.r - kTolerance && q.l < p.r - kTolerance && p.t < q.b - kTolerance && q.t < p.b - kTolerance;
}

// A window size and the design shown: the factory default, or a DNA of scattered bytes whose tone stack
// spans 120 dB and packs its decibel labels tight.
struct Size
{
    int w, h;
    bool factoryDesign = false;
};

class TextLayout : public ::testing::TestWithParam<Size>
{
protected:
    void SetUp() override
    {
        ApplyTheme(false);
        const Size size = GetParam();
        graphics = std::make_unique<IGraphics>(size.w, size.h);
        graphics->AttachBackend(&recorder);
        // Layout depends on real glyph sizes, so a font that fails to load ends the setup here,
        // and googletest then skips the test body.
        ASSERT_TRUE(graphics->LoadFont(kRegularFontName, kRegularFontResource));
        ASSERT_TRUE(graphics->LoadFont(kBoldFontName, kBoldFontResource));
        EditorStartValues values;
        values.name = "Tubrix default";
        values.description = "A raw demonstration of loudness.";
        values.script = "switch,2:\"How loud?\", \"Medium\", \"Very loud\"\npreamp3 = 1, 1\n\nslider: \"Gain\"\ngain = x\n"
                        "\nslider: \"Volume\"\nmaster = x\n";
        // One value for each control in the script: the switch position, then the two sliders.
        values.playerControlValues = {1.0, 75.0, 35.0};
        // Gives 0, 37, 74 and so on, wrapping at 256: index 7 gives 259 - 256 = 3. As 37 is odd,
        // no value repeats within the first 256.
        for (std::size_t i = 0; i < values.dna.size(); ++i)
            values.dna[i] = static_cast<std::uint8_t>((i * 37) % 256);
        if (size.factoryDesign)
        {
            Design design;
            std::string error;
            ASSERT_TRUE(LoadFactoryDefaultDesign(design, error)) << error;
            values.name = design.name;
            values.description = design.description;
            values.dna = design.dna;
            values.knobs = design.knobs;
            values.script = design.script;
            values.playerControlValues = design.playerControlValues;
        }
        editor = MakeTubrixGUIControl(graphics->GetBounds(), EditorCallbacks{}, values).release();
        graphics->AttachControl(editor);
        editor->SetPresetBrowserState({"Default.tbx", "Crunch.tbx"}, true, true, true, true, 1, 2, "Default.tbx");
        PlotModel& m = editor->plotModel;
        // The model takes the editor's effective DNA and knobs before the five computations, so
        // that the plots have curves, and with them tick labels, to draw.
        m.SetDna(editor->effectiveDna);
        m.SetKnobs(editor->effectiveKnobs);
        m.ComputePreampResponses();
        m.ComputePreampTransferCurves();
        m.ComputeToneStackResponses();
        m.ComputePowerAmpResponse();
        m.ComputePowerAmpTransfer();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed setup, so graphics may not exist yet.
        if (graphics)
        {
            graphics->RemoveAllControls();
            graphics->AttachBackend(nullptr);
        }
    }

    std::vector<Call> Draw(bool playerView)
    {
        editor->playerView = playerView;
        // A plot layer that is still valid could be reused without drawing its texts again, and
        // those would be missing from the recording. Entries can be null.
        for (ILayerPtr& layer : editor->plotLayers)
            if (layer)
                layer->Invalidate();
        recorder.Clear();
        graphics->Draw();
        return recorder.CallsOf(RecordingBackend::Op::Text);
    }

    void Check(bool playerView)
    {
        const std::vector<Call> calls = Draw(playerView);
        // With no texts the loops below would check nothing and the test would pass.
        ASSERT_FALSE(calls.empty());
        for (std::size_t i = 0; i < calls.size(); ++i)
        {
            const TextRun& run = calls[i].text;
            EXPECT_TRUE(Inside(run)) << Describe(run);
            // A clip in force must not cut the text either.
            const InkBox k = Ink(run);
            const IRECT& clip = calls[i].clip;
            // An empty clip rectangle stands for no clipping, so it is not held against the text.
            if (!clip.Empty())
            {
                EXPECT_TRUE(k.l >= clip.L - kTolerance && k.r <= clip.R + kTolerance && k.t >= clip.T - kTolerance &&
                            k.b <= clip.B + kTolerance)
                    << Describe(run) << " clipped to (" << clip.L << "," << clip.T << "," << clip.R << "," << clip.B
                    << ")";
            }
            // Starting at i + 1 compares each pair once and never a text with itself.
            for (std::size_t j = i + 1; j < calls.size(); ++j)
                EXPECT_FALSE(Overlap(run, calls[j].text)) << Describe(run) << " and " << Describe(calls[j].text);
        }
    }

    // Declared before graphics, so the recorder outlives it when the members are destroyed.
    RecordingBackend recorder;
    std::unique_ptr<IGraphics> graphics;
    TubrixGUIControl* editor = nullptr;
};

TEST_P(TextLayout, EditPageTextsStayInTheirBoxesApart)
{
    Check(false);
}

TEST_P(TextLayout, PlayPageTextsStayInTheirBoxesApart)
{
    Check(true);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TextLayout,
                         ::testing::Values(Size{464, 261}, Size{1392, 783}, Size{2784, 1566}, Size{4176, 2349},
                                           Size{464, 261, true}, Size{1392, 783, true}, Size{2784, 1566, true},
                                           Size{4176, 2349, true},
                                           // Where tick labels ran under "Input [V]" and into each other.
                                           Size{1920, 1080, true}, Size{1900, 1040, true}, Size{1000, 700, true}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             // Test names must be unique within the suite. Four sizes occur with
                             // both designs, so the suffix is needed: 1392x783Factory beside
                             // 1392x783Scattered.
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h) +
                                    (info.param.factoryDesign ? "Factory" : "Scattered");
                         });

} // namespace
