// The three frequency-response plots: PREAMP LIN, TONE STACK and POWER AMP LIN.

#include <algorithm>
#include <cmath>

#include "editor/plot_drawing.h"
#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"

namespace {

// Stroke width of the curve that stands out: the selected stage in the preamp plot, or the
// highlighted index in DrawResponsePlot.
constexpr float kHighlightedWidth = 3.8f;

// Upper end of the frequency axis: half the rate, capped at 20 kHz. A rate of 48000 gives 20000, a
// rate of 32000 gives 16000. A NaN rate comes back as NaN, which the callers' !(fMax > 20.0) test
// turns away.
double MaxPlotFrequency(double sampleRate)
{
    return std::min(sampleRate * 0.5, 20000.0);
}

// Every finite point of a response between 20 Hz and fMax, in dB. At rates up to 40 kHz fMax is half the
// rate, where the filters' bilinear zeros leave only rounding noise (down to the -240 dB floor); that bin
// would stretch the axis over some 250 dB of unreadable ticks, so the range stops one bin short of it.
void AddResponse(ValueExtent& extent, const std::vector<double>& freqs, const std::vector<double>& mags, double fMax,
                 double responseRate)
{
    // This limit follows the rate the response was computed at, while fMax follows the plot's own
    // rate. With both at 32000 the bin at 16000 passes the fMax test and is dropped here; at 48000
    // the limit is 24000, above the 20000 cap, and drops nothing.
    const double nyquist = 0.5 * responseRate;
    const std::size_t n = std::min(freqs.size(), mags.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        if (freqs[i] >= 20.0 && freqs[i] <= fMax && !(freqs[i] >= nyquist))
            extent.Add(MagnitudeDb(mags[i]));
    }
}

// Where a response plot put its y-axis title and plot title (the preamp plot's toggles go between them).
struct ResponseFrame
{
    IRECT area;
    IRECT yTitle;
    IRECT title;
};

// Both rectangles are derived from the plot area and the text scale, so the area must be settled
// first. They are returned because the stage toggles are laid out against them.
ResponseFrame DrawResponseTitles(IGraphics& g, const IRECT& r, const IRECT& area, const IText& body,
                                 const char* title, float titleShare, float titleCap)
{
    ResponseFrame frame;
    frame.area = area;
    const float k = plot_frame::Scale(body);
    frame.yTitle = plot_frame::YAxisTitleRect(r, area, 0.28f, 70.f, k);
    frame.title = plot_frame::TitleRect(r, area, titleShare, titleCap, k);
    plot_frame::DrawFittedText(g, body, "MAGNITUDE [dB]", frame.yTitle, ThemePalette.text, body.mSize, EAlign::Near);
    plot_frame::DrawFittedText(g, body, title, frame.title, ThemePalette.text, 1.15f * body.mSize, EAlign::Far);
    return frame;
}

void DrawResponseAxes(IGraphics& g, const IRECT& r, const IRECT& area, const AxisRange& range, double fMax,
                      const IText& body)
{
    const IRECT xTitle = plot_frame::XAxisTitleRect(area, 104.f, plot_frame::Scale(body));
    // The title is drawn before the ticks because the tick labels have to keep clear of it. It is
    // aligned to the far edge, so area.R - width is where its text begins, and titleBox is the
    // space it takes up.
    const float width =
        plot_frame::DrawFittedText(g, body, "FREQUENCY [Hz]", xTitle, ThemePalette.text, body.mSize, EAlign::Far);
    const IRECT titleBox = plot_frame::FittedTextBox(g, body, "FREQUENCY [Hz]", xTitle, body.mSize, EAlign::Far);
    plot_frame::DrawFrequencyTicks(g, area, fMax, body, area.R - width, titleBox);
    plot_frame::DrawDecibelTicks(g, r, area, range, body);
    g.DrawRect(ThemePalette.border, area, nullptr, 0.7f);
}

} // namespace

void TubrixGUIControl::DrawPreampResponsePlot(IGraphics& g, const IRECT& r, const IText& bodyText)
{
    if (r.W() < 20.f || r.H() < 20.f)
        return;
    // The rest of the plot relies on an axis that starts at 20 Hz and ends above it. A rate of 40
    // Hz would give fMax = 20 and an axis of no length, so the test below needs fMax strictly
    // greater; it is negated so that NaN fails too.
    const double fMax = MaxPlotFrequency(plotSampleRate);
    if (!plotModel.cacheValid[static_cast<std::size_t>(PlotCacheIndex(PlotId::PreampLinear))] || !(fMax > 20.0))
        return;

    const ReferenceDataset* reference = plot_frame::ShownReference(referenceDatasets, referenceShown, PlotId::PreampLinear);
    ValueExtent extent;
    // Only the stages switched on count towards the dB range, so toggling a curve can rescale the
    // axis for the ones that remain.
    for (std::size_t s = 0; s < 4; ++s)
    {
        if (preampLinStageCurves[s])
            AddResponse(extent, plotModel.preampFreqs[s], plotModel.preampMags[s], fMax, plotModel.sampleRate);
    }
    plot_frame::AddReferenceToExtent(extent, reference, 20.0, fMax);
    // This range comes without a success flag, unlike ResponseDbRange in DrawResponsePlot. With
    // all four stages off the code therefore still goes on to draw the frame and the toggles.
    const AxisRange range = PreampDbRange(extent);

    const IRECT area = plot_frame::PlotArea(r, plot_frame::Scale(bodyText));
    if (!plot_frame::HasArea(area))
        return;
    g.FillRect(ThemePalette.plotBackground, area);
    const ResponseFrame frame = DrawResponseTitles(g, r, area, bodyText, "PREAMP LIN", 0.4f, 100.f);
    plot_frame::DrawStageCurveToggles(g, r, area, frame.yTitle, frame.title, preampLinStageCurves, bodyText,
                                      hitRects.stageCurveToggleRects[EditorHitRects::kPreampLinToggles]);
    // Set only once the toggle rectangles have been handed out; the early returns above leave the
    // flag as it was.
    hitRects.stageCurveTogglesShown = true;
    DrawResponseAxes(g, r, area, range, fMax, bodyText);

    // The selected stage goes last and widest, on top of the others.
    const PlotMapping mapping{area, 20.0, fMax, true, range.lo, range.hi};
    const std::array<IColor, 4> colours = plot_frame::StageColours();
    // The remainder of a negative int is negative in C++, so 4 is added and the remainder taken
    // again: -1 becomes 3, 5 becomes 1. The result is a valid index for any selectedStage.
    const int selected = ((selectedStage % 4) + 4) % 4;
    // Starting one past the selection makes k == 4 land on the selected stage. With selected = 1
    // the order is 2, 3, 0, 1. If that stage is switched off, no curve gets the wide stroke.
    for (int k = 1; k <= 4; ++k)
    {
        const auto s = static_cast<std::size_t>((selected + k) % 4);
        if (!preampLinStageCurves[s])
            continue;
        plot_frame::StrokeCurve(g, area, FrequencyCurvePath(plotModel.preampFreqs[s], plotModel.preampMags[s], mapping),
                                colours[s], k == 4 ? kHighlightedWidth : 1.9f);
    }
    // The reference is drawn over the curves with the same axis limits as the mapping, so the two
    // can be compared directly.
    if (reference != nullptr)
        DrawReferenceDataset(g, area, *reference, 20.0, fMax, range.lo, range.hi, true);
}

// Draws up to four responses in one frame. A slot whose frequency or magnitude pointer is null is
// skipped, both for the range and for drawing. A highlighted value outside 0..3 means that no
// curve is emphasised.
void TubrixGUIControl::DrawResponsePlot(IGraphics& g, const IRECT& r, const IText& bodyText, const char* title,
                                        const std::array<const std::vector<double>*, 4>& freqs,
                                        const std::array<const std::vector<double>*, 4>& mags,
                                        const std::array<IColor, 4>& colours, int highlighted,
                                        const ReferenceDataset* reference)
{
    if (r.W() < 20.f || r.H() < 20.f)
        return;
    const double fMax = MaxPlotFrequency(plotSampleRate);
    if (!(fMax > 20.0))
        return;

    ValueExtent extent;
    for (std::size_t c = 0; c < 4; ++c)
    {
        if (freqs[c] != nullptr && mags[c] != nullptr)
            AddResponse(extent, *freqs[c], *mags[c], fMax, plotModel.sampleRate);
    }
    plot_frame::AddReferenceToExtent(extent, reference, 20.0, fMax);
    AxisRange range;
    // Nothing has been painted yet, so a plot without a usable range leaves its rectangle
    // untouched.
    if (!ResponseDbRange(extent, range))
        return;

    const IRECT area = plot_frame::PlotArea(r, plot_frame::Scale(bodyText));
    if (!plot_frame::HasArea(area))
        return;
    g.FillRect(ThemePalette.plotBackground, area);
    DrawResponseTitles(g, r, area, bodyText, title != nullptr ? title : "", 0.42f, 115.f);
    DrawResponseAxes(g, r, area, range, fMax, bodyText);

    const PlotMapping mapping{area, 20.0, fMax, true, range.lo, range.hi};
    // Repeats the null test of the range loop, since the mapping says nothing about which slots
    // are filled.
    const auto stroke = [&](std::size_t c) {
        if (freqs[c] == nullptr || mags[c] == nullptr)
            return;
        plot_frame::StrokeCurve(g, area, FrequencyCurvePath(*freqs[c], *mags[c], mapping), colours[c],
                                static_cast<int>(c) == highlighted ? kHighlightedWidth : 2.0f);
    };
    // Two passes keep the highlighted curve on top: with highlighted = 2 the order is 0, 1, 3, 2.
    // With -1 this loop strokes all the curves and the step after it does nothing.
    for (std::size_t c = 0; c < 4; ++c)
    {
        if (static_cast<int>(c) != highlighted)
            stroke(c);
    }
    if (highlighted >= 0 && highlighted < 4)
        stroke(static_cast<std::size_t>(highlighted));
    if (reference != nullptr)
        DrawReferenceDataset(g, area, *reference, 20.0, fMax, range.lo, range.hi, true);
}

void TubrixGUIControl::DrawPowerAmpResponsePlot(IGraphics& g, const IRECT& r, const IText& bodyText)
{
    // One curve goes through the four-slot interface: slot 0 points at the model's own vectors and
    // the null slots are skipped. The repeated grey only fills the colour array, and -1 gives the
    // curve the ordinary 2.0 width.
    const std::array<const std::vector<double>*, 4> freqs{&plotModel.powerAmpFreqs, nullptr, nullptr, nullptr};
    const std::array<const std::vector<double>*, 4> mags{&plotModel.powerAmpMags, nullptr, nullptr, nullptr};
    const IColor grey = ThemePalette.greyCurve;
    DrawResponsePlot(g, r, bodyText, "POWER AMP LIN", freqs, mags, {grey, grey, grey, grey}, -1,
                     plot_frame::ShownReference(referenceDatasets, referenceShown, PlotId::PowerAmpLinear));
}
