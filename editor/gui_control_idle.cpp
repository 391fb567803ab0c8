// The editor's idle tick: MIDI polling, the switch animations, following the host's sample rate and one
// plot recomputation per tick, the plots taking turns.

#include <cmath>

#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"

namespace
{
// One step toward target; true while the switch still moves (and so needs a repaint).
bool Animate(SwitchAnimation& animation, float target)
{
    const float d = target - animation.position;
    if (std::fabs(d) > 0.002f)
    {
        // A step is at most 0.14, so a full swing from 0 to 1 takes seven steps to 0.98 and an
        // eighth for the rest; the next call lands exactly on target and reports rest.
        animation.position += std::fmin(std::fmax(d, -0.14f), 0.14f);
        return true;
    }
    animation.position = target;
    return false;
}

bool UsableRate(double r)
{
    return std::isfinite(r) && r > 0.0;
}

constexpr PlotId kFrequencyPlots[] = {PlotId::PreampLinear, PlotId::ToneStack, PlotId::PowerAmpLinear};
} // namespace

void TubrixGUIControl::OnIdle()
{
    PollMidiControllers();

    bool moved = Animate(themeSwitch, darkTheme ? 1.f : 0.f);
    // Animate stands left of the || so that it runs even when an earlier switch has already moved;
    // the other way round, short-circuiting would hold this switch still.
    moved = Animate(pageSwitch, playerView ? 0.f : 1.f) || moved;
    moved = Animate(powerSwitch, amplifierEnabled ? 1.f : 0.f) || moved;
    if (moved)
        SetDirty(false);

    // The count rests at zero, so the notice is cleared and repainted once, on the tick that takes
    // it from 1 to 0.
    if (footerNoticeTicks > 0 && --footerNoticeTicks == 0)
    {
        footerNotice.clear();
        SetDirty(false);
    }

    // The model's rate follows the editor's: a change invalidates the three frequency responses.
    auto takeOverRate = [this](double r) {
        if (!UsableRate(r) || r == plotModel.sampleRate)
            return;
        plotModel.sampleRate = r;
        for (PlotId p : kFrequencyPlots)
            plotModel.cacheValid[static_cast<std::size_t>(PlotCacheIndex(p))] = false;
    };

    // Without a getter the editor's own rate is compared with itself and nothing changes.
    const double r = callbacks.getHostSampleRate ? callbacks.getHostSampleRate() : plotSampleRate;
    if (UsableRate(r) && r != plotSampleRate)
    {
        plotSampleRate = r;
        takeOverRate(r);
        for (PlotId p : kFrequencyPlots)
            PlotDirty(p) = true;
    }

    // Dirty flags set while PLAY shows are kept, and the plots are computed once EDIT returns.
    if (playerView)
        return;

    for (int n = 0; n < kPlotCount; ++n)
    {
        // The search starts after the plot computed last, so a plot that turns dirty on every
        // tick, as during a slider drag, cannot starve the others.
        const auto plot = static_cast<PlotId>((plotRoundRobin + n) % kPlotCount);
        const auto p = static_cast<std::size_t>(PlotIndex(plot));
        if (!plotVisible[p] || !PlotDirty(plot))
            continue;

        switch (plot)
        {
        case PlotId::PreampLinear:
            PlotDirty(plot) = false;
            plotModel.SetDna(effectiveDna);
            plotModel.SetKnobs(effectiveKnobs);
            // Repeated here because the model can still hold another rate although the host's has
            // not changed.
            takeOverRate(plotSampleRate);
            plotModel.ComputePreampResponses();
            break;
        case PlotId::PreampNonLinear:
            PlotDirty(plot) = false;
            plotModel.SetDna(effectiveDna);
            // The transfer curves are computed without handing over knobs or rate.
            plotModel.ComputePreampTransferCurves();
            break;
        case PlotId::ToneStack:
            PlotDirty(plot) = false;
            plotModel.SetDna(effectiveDna);
            plotModel.SetKnobs(effectiveKnobs);
            takeOverRate(plotSampleRate);
            plotModel.ComputeToneStackResponses();
            break;
        case PlotId::PowerAmpLinear:
            PlotDirty(plot) = false;
            plotModel.SetDna(effectiveDna);
            plotModel.SetKnobs(effectiveKnobs);
            takeOverRate(plotSampleRate);
            plotModel.ComputePowerAmpResponse();
            break;
        case PlotId::PowerAmpNonLinear:
            ComputePowerAmpTransferCurve(*this);
            break;
        }

        plotRoundRobin = (PlotIndex(plot) + 1) % kPlotCount;
        InvalidatePlotLayer(plot);
        SetDirty(false);
        // Leaves after one plot, which bounds the work of a tick; other dirty plots wait for the
        // next ones.
        return;
    }
}
