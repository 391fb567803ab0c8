// The two transfer-curve plots: PREAMP NON-LIN and POWER AMP NON-LIN.

#include <algorithm>
#include <cmath>
#include <span>

#include "editor/plot_drawing.h"
#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"

namespace {

// The curve's grid points that take part in the x range.
void AddTransfer(ValueExtent& extent, std::span<const double> inputs, std::span<const double> outputs, double xMin,
                 double xMax)
{
    // The span includes both ends, hence k <= span.last. The second condition keeps the index
    // inside outputs should it be shorter than inputs.
    const GridSpan span = TransferGridSpan(inputs, xMin, xMax);
    for (std::size_t k = span.first; k <= span.last && k < outputs.size(); ++k)
        extent.Add(outputs[k]);
}

} // namespace

void TubrixGUIControl::DrawPreampTransferPlot(IGraphics& g, const IRECT& r, const IText& bodyText)
{
    if (r.W() < 20.f || r.H() < 20.f)
        return;
    if (!plotModel.cacheValid[static_cast<std::size_t>(PlotCacheIndex(PlotId::PreampNonLinear))])
        return;
    // The same span ComputePreampTransferCurves samples: -20 + 40 * k / 1024 runs from -20 V at k
    // = 0 to 20 V at k = 1024. Changing one without the other would leave part of the axis without
    // a curve or cut the curve short.
    constexpr double xMin = -20.0;
    constexpr double xMax = 20.0;

    const ReferenceDataset* reference = plot_frame::ShownReference(referenceDatasets, referenceShown, PlotId::PreampNonLinear);
    ValueExtent extent;
    for (std::size_t s = 0; s < 4; ++s)
    {
        // All stages share one input grid, and only the outputs differ. Stages that are switched
        // off have no influence on the y range.
        if (preampNonLinStageCurves[s])
            AddTransfer(extent, plotModel.preampTransferX, plotModel.preampTransferY[s], xMin, xMax);
    }
    plot_frame::AddReferenceToExtent(extent, reference, xMin, xMax);
    AxisRange range;
    // The result is not tested here, unlike in DrawPowerAmpTransferPlot, so the plot still reaches
    // its frame and toggles when every stage is switched off.
    TransferRange(extent, true, range);

    const IRECT area = plot_frame::PlotArea(r, plot_frame::Scale(bodyText));
    if (!plot_frame::HasArea(area))
        return;
    g.FillRect(ThemePalette.plotBackground, area);
    const float k = plot_frame::Scale(bodyText);
    // Both title rectangles are kept in variables because the toggles are placed using them
    // further down.
    const IRECT yTitle = plot_frame::YAxisTitleRect(r, area, 0.28f, 70.f, k);
    const IRECT title = plot_frame::TitleRect(r, area, 0.4f, 100.f, k);
    plot_frame::DrawFittedText(g, bodyText, "OUTPUT [V]", yTitle, ThemePalette.text, bodyText.mSize, EAlign::Near);
    plot_frame::DrawFittedText(g, bodyText, "PREAMP NON-LIN", title, ThemePalette.text, 1.15f * bodyText.mSize,
                               EAlign::Far);
    plot_frame::DrawStageCurveToggles(g, r, area, yTitle, title, preampNonLinStageCurves, bodyText,
                                      hitRects.stageCurveToggleRects[EditorHitRects::kPreampNonLinToggles]);
    hitRects.stageCurveTogglesShown = true;
    const IRECT xTitle = plot_frame::XAxisTitleRect(area, 78.f, k);
    // Drawing the title first yields its width, from which the tick code gets the left edge of the
    // text, area.R - xTitleWidth, along with the box its labels must avoid.
    const float xTitleWidth =
        plot_frame::DrawFittedText(g, bodyText, "Input [V]", xTitle, ThemePalette.text, bodyText.mSize, EAlign::Far);
    const IRECT xTitleBox = plot_frame::FittedTextBox(g, bodyText, "Input [V]", xTitle, bodyText.mSize, EAlign::Far);
    plot_frame::DrawTransferXTicks(g, area, xMin, xMax, bodyText, area.R - xTitleWidth, xTitleBox);
    plot_frame::DrawTransferYTicks(g, r, area, range, 22.f, 1e-6, 0.0, bodyText);
    g.DrawRect(ThemePalette.border, area, nullptr, 0.7f);

    const PlotMapping mapping{area, xMin, xMax, false, range.lo, range.hi};
    const std::array<IColor, 4> colours = plot_frame::StageColours();
    // Brings any selectedStage into 0..3, negative values included: -1 % 4 is -1, plus 4 is 3, and
    // 3 % 4 stays 3.
    const int selected = ((selectedStage % 4) + 4) % 4;
    // Inside this loop k is the drawing position and hides the text scale of the same name. The
    // selected stage comes at k == 4, on top and widest: with selected = 3 the order is 0, 1, 2,
    // 3.
    for (int k = 1; k <= 4; ++k)
    {
        const auto s = static_cast<std::size_t>((selected + k) % 4);
        if (!preampNonLinStageCurves[s])
            continue;
        plot_frame::StrokeCurve(g, area, TransferCurvePath(plotModel.preampTransferX, plotModel.preampTransferY[s], mapping),
                                colours[s], k == 4 ? 3.8f : 1.9f);
    }
    if (reference != nullptr)
        DrawReferenceDataset(g, area, *reference, xMin, xMax, range.lo, range.hi, false);
}

void TubrixGUIControl::DrawPowerAmpTransferPlot(IGraphics& g, const IRECT& r, const IText& bodyText)
{
    if (r.W() < 20.f || r.H() < 20.f)
        return;
    if (!plotModel.cacheValid[static_cast<std::size_t>(PlotCacheIndex(PlotId::PowerAmpNonLinear))])
        return;
    // The input range belongs to the computed curve: ComputePowerAmpTransfer stores -r and r,
    // where r is 1.5 times the larger magnitude of two DNA values divided by the drive. A
    // magnitude of 40 at a drive of 1 gives -60..60.
    const double xMin = plotModel.powerAmpTransferRange[0];
    const double xMax = plotModel.powerAmpTransferRange[1];
    // Testing the difference covers both ends at once: a NaN or infinite end, or a difference that
    // overflows, is not finite. The second test rejects an empty or reversed range.
    if (!std::isfinite(xMax - xMin) || !(xMax > xMin))
        return;

    const ReferenceDataset* reference = plot_frame::ShownReference(referenceDatasets, referenceShown, PlotId::PowerAmpNonLinear);
    ValueExtent extent;
    AddTransfer(extent, plotModel.powerAmpTransferX, plotModel.powerAmpTransferY, xMin, xMax);
    plot_frame::AddReferenceToExtent(extent, reference, xMin, xMax);
    AxisRange range;
    // There are no toggles to keep on screen here, so without a y range the plot stops before
    // painting anything.
    if (!TransferRange(extent, false, range))
        return;

    const IRECT area = plot_frame::PlotArea(r, plot_frame::Scale(bodyText));
    if (!plot_frame::HasArea(area))
        return;
    g.FillRect(ThemePalette.plotBackground, area);
    const float k = plot_frame::Scale(bodyText);
    plot_frame::DrawFittedText(g, bodyText, "OUTPUT [V]", plot_frame::YAxisTitleRect(r, area, 0.3f, 90.f, k),
                               ThemePalette.text, 0.8f * bodyText.mSize, EAlign::Near);
    plot_frame::DrawFittedText(g, bodyText, "POWER AMP NON-LIN", plot_frame::TitleRect(r, area, 0.55f, 190.f, k),
                               ThemePalette.text, 1.15f * bodyText.mSize, EAlign::Far);
    // The x-axis title is drawn last, over the curve, but its place is known now: no label may run under it.
    const IRECT xTitle = plot_frame::XAxisTitleRect(area, 78.f, k);
    const IRECT xTitleBox = plot_frame::FittedTextBox(g, bodyText, "Input [V]", xTitle, bodyText.mSize, EAlign::Far);
    // The title has not been drawn at this point, so no measured width is at hand: -1 is passed
    // where the preamp plot passes the left edge of its title, and xTitleBox carries the title's
    // place.
    plot_frame::DrawTransferXTicks(g, area, xMin, xMax, bodyText, -1.f, xTitleBox);
    plot_frame::DrawTransferYTicks(g, r, area, range, 18.f, 0.01, 0.01, bodyText);
    g.DrawRect(ThemePalette.border, area, nullptr, 0.7f);

    const PlotMapping mapping{area, xMin, xMax, false, range.lo, range.hi};
    plot_frame::StrokeCurve(g, area, TransferCurvePath(plotModel.powerAmpTransferX, plotModel.powerAmpTransferY, mapping),
                            ThemePalette.greyCurve, 2.2f);
    if (reference != nullptr)
        DrawReferenceDataset(g, area, *reference, xMin, xMax, range.lo, range.hi, false);
    // Drawn after the curve and the reference so that neither can cover the text. It uses the same
    // rectangle, size and alignment as xTitleBox above; changing one alone would put the ticks'
    // gap in the wrong place.
    plot_frame::DrawFittedText(g, bodyText, "Input [V]", xTitle, ThemePalette.text, bodyText.mSize, EAlign::Far);
}
