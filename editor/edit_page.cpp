// The EDIT page: the DNA and knob boxes, the script column and the plot column with its cached layers.

#include <algorithm>

#include "editor/drawing_primitives.h"
#include "editor/edit_page.h"
#include "editor/edit_page_layout.h"
#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"

namespace {

constexpr const char* kBoxTitles[4] = {"PREAMP DNA", "TONE STACK DNA", "POWER AMP DNA", "AMP KNOBS"};
// First DNA index of each DNA box. The preamp box works out its own start from the selected stage:
// four stages of 11 bytes fill 0 to 43, which is why the tone stack begins at 44.
constexpr int kBoxFirstDna[3] = {0, 44, 60};
constexpr const char* kKnobNames[7] = {"Gain", "Bass", "Mid", "Treble", "Master", "Resonance", "Presence"};
constexpr const char* kStageTabLabels[4] = {"STAGE 1", "STAGE 2", "STAGE 3", "STAGE 4"};
constexpr const char* kPlotToggleLabels[kPlotCount] = {"PRE LIN", "PRE NON-LIN", "TONE", "PWR LIN", "PWR NON-LIN"};

bool CacheValid(const TubrixGUIControl& editor, PlotId plot)
{
    // The validity flags are indexed by PlotCacheIndex, while visibility, layers and rectangles go
    // by PlotIndex; the two must not be swapped.
    return editor.plotModel.cacheValid[static_cast<std::size_t>(PlotCacheIndex(plot))];
}

bool Visible(const TubrixGUIControl& editor, PlotId plot)
{
    return editor.plotVisible[static_cast<std::size_t>(PlotIndex(plot))];
}

// The stage-curve toggles a preamp plot wrote at its last drawing, or null for the other plots.
std::array<IRECT, 4>* StageToggles(TubrixGUIControl& editor, PlotId plot)
{
    if (plot == PlotId::PreampLinear)
        return &editor.hitRects.stageCurveToggleRects[EditorHitRects::kPreampLinToggles];
    if (plot == PlotId::PreampNonLinear)
        return &editor.hitRects.stageCurveToggleRects[EditorHitRects::kPreampNonLinToggles];
    return nullptr;
}

void DrawPlotContent(TubrixGUIControl& editor, IGraphics& g, PlotId plot, const IRECT& r, const IText& bodyText,
                     const IText& smallText)
{
    // Without valid data, these two frequency plots show a flat line and a caption in place of
    // curves. The other plots go to their own drawing methods whatever the state of the cache.
    const bool frequencyNote = (plot == PlotId::ToneStack || plot == PlotId::PowerAmpLinear) && !CacheValid(editor, plot);
    if (frequencyNote)
    {
        const float s = editor.pageScale;
        const float y = (r.T + r.B) / 2.f;
        g.DrawLine(ThemePalette.secondaryText, r.L + 12.f * s, y, r.R - 12.f * s, y, nullptr, 0.55f);
        g.DrawText(smallText, "REFERENCE  /  LOAD VECTOR",
                   IRECT(r.L + 12.f * s, r.T + 4.f * s, r.R - 8.f * s, r.T + 20.f * s));
        return;
    }
    PlotModel& m = editor.plotModel;
    switch (plot)
    {
    case PlotId::PreampLinear:
        editor.DrawPreampResponsePlot(g, r, bodyText);
        break;
    case PlotId::PreampNonLinear:
        editor.DrawPreampTransferPlot(g, r, bodyText);
        break;
    case PlotId::ToneStack: {
        // The arrays hold pointers to the model's vectors, not copies of the curves, so the model
        // must not change them while the plot is being drawn.
        const std::array<const std::vector<double>*, 4> freqs{&m.toneFreqs[0], &m.toneFreqs[1], &m.toneFreqs[2],
                                                              &m.toneFreqs[3]};
        const std::array<const std::vector<double>*, 4> mags{&m.toneMags[0], &m.toneMags[1], &m.toneMags[2],
                                                             &m.toneMags[3]};
        const IColor grey = ThemePalette.greyCurve;
        const auto p = static_cast<std::size_t>(PlotIndex(PlotId::ToneStack));
        // A null reference means that no reference curve is to be shown. The fourth curve alone
        // gets a stage colour; the first three are grey.
        const ReferenceDataset* reference = editor.referenceShown[p] ? &editor.referenceDatasets[p] : nullptr;
        editor.DrawResponsePlot(g, r, bodyText, "TONE STACK", freqs, mags,
                                {grey, grey, grey, IColor(ThemePalette.preampStage1)}, 3, reference);
        break;
    }
    case PlotId::PowerAmpLinear:
        editor.DrawPowerAmpResponsePlot(g, r, bodyText);
        break;
    case PlotId::PowerAmpNonLinear:
        editor.DrawPowerAmpTransferPlot(g, r, bodyText);
        break;
    }
}

} // namespace

void TubrixGUIControl::DrawEditPage(IGraphics& g, const IRECT& editorRect, float barHeight, float footerHeight,
                                    float margin, const IText& panelTitleText, const IText& bodyText,
                                    const IText& smallText, const IText& labelText)
{
    // The layout is computed afresh at each draw. Its scale is stored in pageScale before anything
    // else is drawn, because the row methods and DrawPlotContent read it from there.
    const EditPageLayout l = ComputeEditPageLayout(editorRect, barHeight, footerHeight, margin);
    pageScale = l.scale;

    // The toggles count as shown when at least one preamp plot is both visible and backed by valid
    // data.
    hitRects.stageCurveTogglesShown = (Visible(*this, PlotId::PreampLinear) && CacheValid(*this, PlotId::PreampLinear)) ||
                                      (Visible(*this, PlotId::PreampNonLinear) && CacheValid(*this, PlotId::PreampNonLinear));
    // Cleared first, so that a hidden plot keeps no clickable area, even when the method returns
    // early because all plots are hidden.
    for (IRECT& r : hitRects.plotRects)
        r.Clear();
    // A hidden preamp plot's toggles would lie under the visible plot's and take its clicks. Its layer goes
    // too: only a redrawn plot writes the toggles, so a cached one shown again would leave them empty.
    for (PlotId plot : {PlotId::PreampLinear, PlotId::PreampNonLinear})
    {
        if (Visible(*this, plot))
            continue;
        // StageToggles cannot return null here, since the loop visits just the two preamp plots it
        // has toggles for.
        StageToggles(*this, plot)->fill(IRECT());
        // The layer pointer is null until the plot has been drawn once.
        if (const ILayerPtr& layer = plotLayers[static_cast<std::size_t>(PlotIndex(plot))])
            layer->Invalidate();
    }
    // DrawDnaRow and DrawKnobRow append to these lists, so without the clearing each redraw would
    // add a second set of rows. Indices and rectangles are cleared together because entry n of one
    // belongs to entry n of the other.
    hitRects.dnaSliderRects.clear();
    hitRects.dnaSliderIndices.clear();
    hitRects.knobSliderRects.clear();

    // ----- Column 1: the DNA boxes and the amp knobs -----
    const IText boxTitle = panelTitleText.WithSize(17.f * l.scale).WithAlign(EAlign::Center);
    const IText menuLabel = labelText.WithFGColor(ThemePalette.secondaryText);
    // Holds the stage to 0..3, so that the DNA index made from it below stays inside the preamp
    // block.
    const int stage = std::clamp(selectedStage, 0, 3);
    for (int b = 0; b < 4; ++b)
    {
        DrawSideLabelledPanel(g, l.boxes[static_cast<std::size_t>(b)], kBoxTitles[b], boxTitle, SideLabelStripWidth(l),
                              l.scale);
        // The knob box has no DNA and therefore no menu button. The rectangle drawn is the one
        // stored for clicks, as with the tabs and plot toggles.
        if (b < 3)
        {
            const IRECT button = DnaMenuButtonRect(l, b);
            g.FillRect(ThemePalette.menuButton, button);
            g.DrawText(menuLabel, "...", button);
            hitRects.dnaMenuButtonRects[static_cast<std::size_t>(b)] = button;
        }
        if (b == 0)
        {
            for (int i = 0; i < 4; ++i)
            {
                const IRECT tab = StageTabRect(l, i);
                hitRects.stageTabRects[static_cast<std::size_t>(i)] = tab;
                // A tab is struck through while its stage is off in effectiveSections. When
                // selected it is filled with the stage's own colour, which makes its label white.
                DrawStageTab(g, tab, kStageTabLabels[i], i == stage, labelText,
                             !effectiveSections[static_cast<std::size_t>(i)], &stageColours[static_cast<std::size_t>(i)]);
            }
        }
        for (int r = 0; r < kEditBoxRows[b]; ++r)
        {
            // The preamp box shows 11 rows of the selected stage: stage 2 (the tab STAGE 3), row 3
            // is DNA index 11 x 2 + 3 = 25. In the tone stack box, row 5 is 44 + 5 = 49.
            const IRECT row = EditRowRect(l, b, r);
            if (b == 3)
                DrawKnobRow(g, row, kKnobNames[r], r, bodyText);
            else
                DrawDnaRow(g, row, (b == 0 ? 11 * stage : kBoxFirstDna[b]) + r, bodyText);
        }
    }

    // ----- Column 2: the script and its controls -----
    DrawScriptColumn(*this, g, l, panelTitleText, bodyText, smallText);

    // ----- Column 3: plot toggles and plots -----
    for (int i = 0; i < kPlotCount; ++i)
    {
        // The toggles are drawn before the test for hidden plots, so they remain available to
        // bring a plot back when none is visible.
        const IRECT toggle = PlotToggleRect(l, i);
        hitRects.plotToggleRects[static_cast<std::size_t>(i)] = toggle;
        g.FillRect(plotVisible[static_cast<std::size_t>(i)] ? ThemePalette.toggleOn : ThemePalette.toggleOff, toggle);
        g.DrawRect(ThemePalette.border, toggle, nullptr, 1.f);
        g.DrawText(labelText, kPlotToggleLabels[i], toggle);
    }

    if (std::none_of(plotVisible.begin(), plotVisible.end(), [](bool v) { return v; }))
    {
        const IRECT empty(l.x4, l.plotsTop, l.x4 + l.plotWidth, l.bottom);
        g.FillRect(ThemePalette.panel, empty);
        g.DrawText(labelText.WithFGColor(ThemePalette.secondaryText), "(All plots are hidden)", empty);
        return;
    }

    // Slices are indexed by plot, not by position on screen, so the same index serves the slice,
    // the layer and the hit rectangle.
    const std::array<IRECT, kPlotCount> slices = PlotSlices(l, plotVisible);
    for (int p = 0; p < kPlotCount; ++p)
    {
        const auto i = static_cast<std::size_t>(p);
        if (!plotVisible[i])
            continue;
        const IRECT& r = slices[i];
        const auto plot = static_cast<PlotId>(p);
        hitRects.plotRects[i] = r;
        // A layer holds a picture made for one rectangle. Showing or hiding any plot changes the
        // height of the others' slices, as does resizing the page, so a changed rectangle forces a
        // redraw.
        if (r != plotLayerRects[i])
        {
            plotLayerRects[i] = r;
            if (plotLayers[i])
                plotLayers[i]->Invalidate();
        }
        // Curves are redrawn when the layer is missing or no longer valid; otherwise the stored
        // picture is reused. A change in plot data or theme therefore becomes visible only after
        // the layer has been invalidated.
        if (!g.CheckLayer(plotLayers[i]))
        {
            // The plot writes its toggles again if it still draws them.
            if (std::array<IRECT, 4>* toggles = StageToggles(*this, plot))
                toggles->fill(IRECT());
            // Drawing up to EndLayer goes into the layer and not to the screen, so the panel
            // background and border have to be part of it.
            g.StartLayer(this, r, false);
            g.FillRect(ThemePalette.panel, r);
            g.DrawRect(ThemePalette.border, r, nullptr, 0.8f);
            DrawPlotContent(*this, g, plot, r, bodyText, smallText);
            plotLayers[i] = g.EndLayer();
        }
        // Runs for fresh and cached layers alike; this is the step that puts the plot on the
        // screen.
        g.DrawLayer(plotLayers[i], nullptr);
    }
}
