// The EDIT page through the real renderer, off-screen: cached plot layers against fresh and direct drawing,
// and the colours of bars and the error line at probe pixels in both themes.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "editor/drawing_primitives.h"
#include "editor/editor_text_styles.h"
#include "editor/gui_control_factory.h"
#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"
#include "platform/graphics/graphics_resources.h"
#include "platform/graphics/igraphics.h"
#include "platform/graphics/offscreen.h"
#include "platform/graphics/png_file.h"

namespace {

struct Picture
{
    int w = 0;
    int h = 0;
    std::vector<unsigned char> rgba;

    IColor At(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
        return IColor(rgba[i + 3], rgba[i], rgba[i + 1], rgba[i + 2]);
    }
    IColor At(float x, float y) const { return At(static_cast<int>(x), static_cast<int>(y)); }
};

bool Near(const IColor& a, const IColor& b, int tolerance = 6)
{
    return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance && std::abs(a.B - b.B) <= tolerance;
}

std::string Describe(const IColor& c)
{
    return std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B);
}

class DirectPlots : public IControl
{
public:
    DirectPlots(const IRECT& r, TubrixGUIControl& editor) : IControl(r), mEditor(editor) {}
    void Draw(IGraphics& g) override
    {
        const IText body = MakePageTextStyles(1.f).bodyText;
        for (int p = 0; p < kPlotCount; ++p)
        {
            const IRECT r = mEditor.hitRects.plotRects[static_cast<std::size_t>(p)];
            g.FillRect(ThemePalette.panel, r);
            g.DrawRect(ThemePalette.border, r, nullptr, 0.8f);
            switch (static_cast<PlotId>(p))
            {
            case PlotId::PreampLinear:
                mEditor.DrawPreampResponsePlot(g, r, body);
                break;
            case PlotId::PreampNonLinear:
                mEditor.DrawPreampTransferPlot(g, r, body);
                break;
            case PlotId::ToneStack: {
                PlotModel& m = mEditor.plotModel;
                const IColor grey = ThemePalette.greyCurve;
                mEditor.DrawResponsePlot(g, r, body, "TONE STACK",
                                         {&m.toneFreqs[0], &m.toneFreqs[1], &m.toneFreqs[2], &m.toneFreqs[3]},
                                         {&m.toneMags[0], &m.toneMags[1], &m.toneMags[2], &m.toneMags[3]},
                                         {grey, grey, grey, IColor(ThemePalette.preampStage1)}, 3,
                                         &mEditor.referenceDatasets[static_cast<std::size_t>(p)]);
                break;
            }
            case PlotId::PowerAmpLinear:
                mEditor.DrawPowerAmpResponsePlot(g, r, body);
                break;
            case PlotId::PowerAmpNonLinear:
                mEditor.DrawPowerAmpTransferPlot(g, r, body);
                break;
            }
        }
    }

private:
    TubrixGUIControl& mEditor;
};

class EditPageRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        context = OffscreenContext::Create(&error);
        ASSERT_TRUE(context) << error;
        ApplyTheme(false);
        graphics = std::make_unique<IGraphics>(1392, 783, 1.f);
        ASSERT_TRUE(graphics->LoadFont(kRegularFontName, kRegularFontResource));
        ASSERT_TRUE(graphics->LoadFont(kBoldFontName, kBoldFontResource));
        EditorStartValues values;
        values.playerView = false;
        editor = MakeTubrixGUIControl(graphics->GetBounds(), EditorCallbacks{}, values).release();
        graphics->AttachControl(editor);
        PlotModel& m = editor->plotModel;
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
        if (graphics)
            graphics->RemoveAllControls();
        ApplyTheme(false);
    }
    Picture Render()
    {
        Picture p;
        EXPECT_TRUE(context->Render(*graphics, p.rgba, p.w, p.h));
        return p;
    }

    std::unique_ptr<OffscreenContext> context;
    std::unique_ptr<IGraphics> graphics;
    TubrixGUIControl* editor = nullptr;
};

TEST_F(EditPageRender, CachedLayersShowWhatFreshAndDirectDrawingShow)
{
    const Picture fresh = Render();
    const Picture cached = Render();
    ASSERT_EQ(fresh.rgba.size(), cached.rgba.size());
    EXPECT_TRUE(fresh.rgba == cached.rgba);

    // The same plots drawn straight into the window, without layers: a flipped or shifted layer would
    // differ almost everywhere.
    editor->Hide(true);
    graphics->AttachControl(new DirectPlots(graphics->GetBounds(), *editor));
    const Picture direct = Render();
    // Edges of text and thin lines blend a little differently in a layer; what matters is that the layer
    // lands where the plot belongs, the right way up: the direct drawing must match it far better than the
    // same drawing moved by two pixels or turned upside down.
    for (int p = 0; p < kPlotCount; ++p)
    {
        SCOPED_TRACE(p);
        const IRECT r = editor->hitRects.plotRects[static_cast<std::size_t>(p)];
        ASSERT_FALSE(r.Empty());
        const int l = static_cast<int>(r.L) + 3, t = static_cast<int>(r.T) + 3;
        const int rr = static_cast<int>(r.R) - 3, b = static_cast<int>(r.B) - 3;
        const auto difference = [&](int dx, int dy, bool flip) {
            double sum = 0.0;
            for (int y = t; y < b; ++y)
            {
                for (int x = l; x < rr; ++x)
                {
                    const IColor a = cached.At(x, y);
                    const IColor d = direct.At(x + dx, flip ? (t + b - 1 - y) : y + dy);
                    sum += std::abs(a.R - d.R) + std::abs(a.G - d.G) + std::abs(a.B - d.B);
                }
            }
            return sum / ((rr - l) * (b - t));
        };
        const double same = difference(0, 0, false);
        EXPECT_LT(same, 0.25 * difference(2, 0, false));
        EXPECT_LT(same, 0.25 * difference(0, 2, false));
        EXPECT_LT(same, 0.25 * difference(0, 0, true));
    }
}

TEST_F(EditPageRender, ScriptDrivenBarsAreTealAndTheErrorLineIsMarkedInBothThemes)
{
    editor->selectedStage = 0;
    editor->effectiveDna[0] = 255;
    editor->effectiveDna[1] = 255;
    editor->dnaScriptDriven[1] = true;
    editor->effectiveKnobs[2] = 100;
    editor->knobScriptDriven[2] = true;
    editor->effectiveKnobs[3] = 100;
    editor->scriptEditor.text = "slider \"A\"\nbad";
    editor->scriptEditor.focused = false;
    editor->userControlScript.errorLine = 2;
    editor->userControlScript.error = "Unknown statement.";
    for (bool dark : {false, true})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        ApplyTheme(dark);
        const Picture p = Render();
        const EditorHitRects& hit = editor->hitRects;
        const IColor teal(255, 20, 141, 141);
        const auto centre = [&](const IRECT& r) { return p.At(r.MW(), r.MH()); };
        EXPECT_TRUE(Near(centre(hit.dnaSliderRects[1]), teal)) << Describe(centre(hit.dnaSliderRects[1]));
        EXPECT_TRUE(Near(centre(hit.knobSliderRects[2]), teal)) << Describe(centre(hit.knobSliderRects[2]));
        EXPECT_TRUE(Near(centre(hit.dnaSliderRects[0]), ThemePalette.rowBar)) << Describe(centre(hit.dnaSliderRects[0]));
        EXPECT_TRUE(Near(centre(hit.knobSliderRects[3]), ThemePalette.rowBar)) << Describe(centre(hit.knobSliderRects[3]));
        // The error line's right end holds no text, only the highlight.
        const ScriptEditorState& s = editor->scriptEditor;
        const IColor mark = p.At(s.areaRect.R - 4.f, s.areaRect.T + 1.5f * s.lineHeight);
        EXPECT_TRUE(Near(mark, ThemePalette.scriptErrorLine)) << Describe(mark);
        const IColor clean = p.At(s.areaRect.R - 4.f, s.areaRect.T + 0.5f * s.lineHeight);
        EXPECT_FALSE(Near(clean, ThemePalette.scriptErrorLine)) << Describe(clean);
    }
}


IColor Blend(const IColor& under, const IColor& over, int alpha)
{
    const auto mix = [&](int a, int b) { return (a * (255 - alpha) + b * alpha + 127) / 255; };
    return IColor(255, mix(under.R, over.R), mix(under.G, over.G), mix(under.B, over.B));
}

IMouseMod LeftButton()
{
    IMouseMod mod;
    mod.L = true;
    return mod;
}

// A plot hidden and shown again must answer its stage-curve toggles at once, though its cached layer
// was never redrawn while it was hidden.
TEST_F(EditPageRender, APreampPlotShownAgainAnswersItsStageToggles)
{
    struct Case
    {
        PlotId plot;
        int toggles;
        std::array<bool, 4> TubrixGUIControl::*flags;
    };
    for (const Case& c : {Case{PlotId::PreampLinear, EditorHitRects::kPreampLinToggles,
                               &TubrixGUIControl::preampLinStageCurves},
                          Case{PlotId::PreampNonLinear, EditorHitRects::kPreampNonLinToggles,
                               &TubrixGUIControl::preampNonLinStageCurves}})
    {
        SCOPED_TRACE(PlotIndex(c.plot));
        const auto p = static_cast<std::size_t>(PlotIndex(c.plot));
        Render();
        const IRECT toggle = editor->hitRects.stageCurveToggleRects[static_cast<std::size_t>(c.toggles)][0];
        ASSERT_FALSE(toggle.Empty());
        const IRECT plotRect = editor->hitRects.plotRects[p];
        const float swatchX = toggle.L + 4.5f, swatchY = plotRect.T + 11.f;
        const IRECT plotButton = editor->hitRects.plotToggleRects[p];

        editor->OnMouseDown(plotButton.MW(), plotButton.MH(), LeftButton());
        editor->OnMouseUp(plotButton.MW(), plotButton.MH(), LeftButton());
        Render();
        ASSERT_FALSE(editor->plotVisible[p]);
        editor->OnMouseDown(plotButton.MW(), plotButton.MH(), LeftButton());
        editor->OnMouseUp(plotButton.MW(), plotButton.MH(), LeftButton());
        const Picture shown = Render();
        ASSERT_TRUE(editor->plotVisible[p]);
        ASSERT_EQ(editor->hitRects.plotRects[p], plotRect);
        EXPECT_TRUE(Near(shown.At(swatchX, swatchY), ThemePalette.preampStage1)) << Describe(shown.At(swatchX, swatchY));

        editor->OnMouseDown(swatchX, swatchY, LeftButton());
        editor->OnMouseUp(swatchX, swatchY, LeftButton());
        EXPECT_FALSE(((*editor).*c.flags)[0]);
        const Picture off = Render();
        EXPECT_FALSE(Near(off.At(swatchX, swatchY), ThemePalette.preampStage1)) << Describe(off.At(swatchX, swatchY));
        ((*editor).*c.flags)[0] = true;
        editor->InvalidatePlotLayer(c.plot);
    }
}

std::string NumberedLines(int n)
{
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += "slider: \"Control " + std::to_string(i) + "\"" + (i < n ? "\n" : "");
    return text;
}

// The gutter shows the first visible line's number at the area's top left; this reads whether any of
// its pixels differ from the panel, i.e. whether a number is drawn in the given row.
bool InkIn(const Picture& p, const IRECT& r, const IColor& background)
{
    for (int y = static_cast<int>(r.T); y < static_cast<int>(r.B); ++y)
        for (int x = static_cast<int>(r.L); x < static_cast<int>(r.R); ++x)
            if (!Near(p.At(x, y), background, 40))
                return true;
    return false;
}

TEST_F(EditPageRender, TheWheelScrollsTheScriptAwayFromTheCaret)
{
    ScriptEditorState& s = editor->scriptEditor;
    editor->SetUserControlsScript(NumberedLines(60), {});
    ASSERT_TRUE(editor->userControlScript.error.empty()) << editor->userControlScript.error;
    s.focused = true;
    s.caret = s.text.size();
    s.scrollToCaretPending = true;
    Render();
    const int visible = ScriptVisibleLines(s);
    ASSERT_LT(visible, 60);
    const int bottom = 60 - visible;
    EXPECT_EQ(s.firstLine, bottom);

    // Three lines per step, up and back down, with the caret left on the last line.
    const float x = s.areaRect.MW(), y = s.areaRect.MH();
    for (int expected : {bottom - 3, bottom - 6, bottom - 3})
    {
        editor->OnMouseWheel(x, y, IMouseMod(), expected < s.firstLine ? 1.f : -1.f);
        const Picture p = Render();
        EXPECT_EQ(s.firstLine, expected);
        // The caret's line lies below the view now: no caret is drawn in the area's last row.
        const float lastRow = s.areaRect.T + static_cast<float>(visible - 1) * s.lineHeight;
        const float caretX = s.textRect.L + MeasureTextWidth(*graphics, s.font, "slider: \"Control 60\"");
        EXPECT_EQ(expected == bottom, InkIn(p, IRECT(caretX + 1.f, lastRow, caretX + 4.f, lastRow + s.lineHeight),
                                           ThemePalette.panel));
    }

    // A key that moves the caret brings it back into view.
    editor->OnKeyDown(x, y, IKeyPress("", kVK_END));
    Render();
    EXPECT_EQ(s.firstLine, bottom);

    // From the middle the wheel goes on past the caret's edge.
    s.caret = s.text.find("Control 30");
    s.scrollToCaretPending = true;
    Render();
    const int first = s.firstLine;
    for (int step = 1; step <= 8; ++step)
    {
        editor->OnMouseWheel(x, y, IMouseMod(), -1.f);
        Render();
        EXPECT_EQ(s.firstLine, std::min(first + 3 * step, bottom));
    }
}

TEST_F(EditPageRender, ASelectedScriptShowsInBothThemes)
{
    ScriptEditorState& s = editor->scriptEditor;
    editor->SetUserControlsScript("slider: \"Drive\"\n\nslider: \"Level\"", {});
    ASSERT_TRUE(editor->userControlScript.error.empty()) << editor->userControlScript.error;
    s.focused = true;
    for (bool dark : {false, true})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        ApplyTheme(dark);
        editor->OnKeyDown(s.areaRect.MW(), s.areaRect.MH(), IKeyPress("a", 'A', false, true));
        ASSERT_TRUE(s.allSelected);
        const Picture selected = Render();
        // The first pixel row of each line lies above the glyphs: only the selection colours it.
        const IColor expected = Blend(ThemePalette.panel, ThemePalette.text, 70);
        for (int line : {0, 1, 2})
        {
            SCOPED_TRACE(line);
            const float y = s.areaRect.T + static_cast<float>(line) * s.lineHeight + 1.f;
            EXPECT_TRUE(Near(selected.At(s.textRect.L + 2.f, y), expected, 8)) << Describe(selected.At(s.textRect.L + 2.f, y));
        }
        // Past a line's end nothing is marked.
        const float y0 = s.areaRect.T + 1.f;
        const float end = s.textRect.L + MeasureTextWidth(*graphics, s.font, "slider: \"Drive\"");
        EXPECT_TRUE(Near(selected.At(end + 4.f, y0), ThemePalette.panel)) << Describe(selected.At(end + 4.f, y0));

        editor->OnKeyDown(s.areaRect.MW(), s.areaRect.MH(), IKeyPress("", kVK_END));
        ASSERT_FALSE(s.allSelected);
        const Picture plain = Render();
        EXPECT_TRUE(Near(plain.At(s.textRect.L + 2.f, y0), ThemePalette.panel)) << Describe(plain.At(s.textRect.L + 2.f, y0));
    }
}


// The top bar's labels at the reference size: OUT GAIN keeps clear of its box's borders, and the
// modified mark keeps all of its arms inside the preset name's box.
TEST_F(EditPageRender, OutGainAndTheModifiedMarkFitTheirBoxes)
{
    editor->SetPresetBrowserState({"Default.tbx"}, true, true, true, true, 1, 1, "Default.tbx");
    const Picture p = Render();

    // The label's half of each trim box: the pixel columns two and three inside each border hold the fill
    // alone.
    for (const IRECT& value : {editor->hitRects.inputTrimRect, editor->hitRects.outputTrimRect})
    {
        SCOPED_TRACE(value.L);
        const float boxL = value.L - 2.f * editor->topBarGrid.u, boxR = value.R + 2.f * editor->topBarGrid.u;
        const int top = static_cast<int>(value.T - 0.8f * value.H()), bottom = static_cast<int>(value.T) - 2;
        for (int y = top; y < bottom; ++y)
            for (const float x : {boxL + 2.f, boxL + 3.f, boxR - 3.f, boxR - 4.f})
                EXPECT_TRUE(Near(p.At(x, static_cast<float>(y)), ThemePalette.gainTrim, 30))
                    << x << "," << y << " " << Describe(p.At(x, static_cast<float>(y)));
    }

    // The mark shows, and the pixel row at the top edge of its clip holds none of it: it ends below.
    const IRECT name = editor->hitRects.presetNameRect;
    bool found = false;
    for (int y = static_cast<int>(name.T); y < static_cast<int>(name.B); ++y)
        for (int x = static_cast<int>(name.L); x < static_cast<int>(name.L + 0.2f * name.W()); ++x)
            found = found || Near(p.At(x, y), ThemePalette.accent, 20);
    EXPECT_TRUE(found);
    for (int x = static_cast<int>(name.L); x < static_cast<int>(name.L + 0.2f * name.W()); ++x)
        EXPECT_FALSE(Near(p.At(x, static_cast<int>(name.T)), ThemePalette.accent, 20)) << x;
}

// A description in other scripts shows in the top bar: the Japanese after "café;" puts down ink where the
// Latin part alone leaves the field empty.
TEST_F(EditPageRender, ADescriptionInOtherScriptsShowsInTheTopBar)
{
    const auto inkIn = [](const Picture& p, const IRECT& r) {
        int n = 0;
        for (int y = static_cast<int>(r.T); y < static_cast<int>(r.B); ++y)
            for (int x = static_cast<int>(r.L); x < static_cast<int>(r.R); ++x)
                n += p.At(x, y).R < 120 ? 1 : 0;
        return n;
    };
    editor->SetDesignDescription("naïve café;");
    const Picture latin = Render();
    editor->SetDesignDescription("naïve café; 日本語 テスト");
    const Picture mixed = Render();
    if (const char* dump = std::getenv("TUBRIX_DUMP_PNG"))
        WritePngFile(dump, mixed.w, mixed.h, mixed.rgba.data());
    const IRECT field = editor->designDescriptionField.rect;
    ASSERT_FALSE(field.Empty());
    const int latinInk = inkIn(latin, field);
    EXPECT_GT(latinInk, 30);
    EXPECT_GT(inkIn(mixed, field), 2 * latinInk);
}
} // namespace
