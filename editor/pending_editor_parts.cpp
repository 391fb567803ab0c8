// Minimal definitions of the editor operations that are still being written elsewhere: mouse input, the
// EDIT page and its plots, the PLAY page and user-controls list, the menus, the plot model and the
// reference datasets. Each does the least that keeps the editor consistent; they go away one by one as the
// real definitions land.

#include "editor/plot_model.h"
#include "editor/tubrix_gui_control.h"

// ----- Mouse input -----
void TubrixGUIControl::OnMouseDown(float, float, const IMouseMod&) {}

void TubrixGUIControl::OnMouseUp(float, float, const IMouseMod&)
{
    dnaDragRow = -1;
    knobDragRow = -1;
    userControlDragControl = -1;
    userControlList.scrollDragging = false;
}

void TubrixGUIControl::OnMouseDrag(float, float, float, float, const IMouseMod&) {}
void TubrixGUIControl::OnMouseWheel(float, float, const IMouseMod&, float) {}

void TubrixGUIControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
    IControl::OnMouseOver(x, y, mod);
}

void TubrixGUIControl::OnMouseOut()
{
    IControl::OnMouseOut();
}

// ----- EDIT page -----
void TubrixGUIControl::DrawEditPage(IGraphics&, const IRECT&, float, float, float, const IText&, const IText&,
                                    const IText&, const IText&)
{
}
void TubrixGUIControl::DrawDnaRow(IGraphics&, const IRECT&, int, const IText&) {}
void TubrixGUIControl::DrawKnobRow(IGraphics&, const IRECT&, const char*, int, const IText&) {}

// ----- Plots -----
void TubrixGUIControl::DrawPreampResponsePlot(IGraphics&, const IRECT&, const IText&) {}
void TubrixGUIControl::DrawPreampTransferPlot(IGraphics&, const IRECT&, const IText&) {}
void TubrixGUIControl::DrawResponsePlot(IGraphics&, const IRECT&, const IText&, const char*,
                                        const std::array<const std::vector<double>*, 4>&,
                                        const std::array<const std::vector<double>*, 4>&,
                                        const std::array<IColor, 4>&, int, const ReferenceDataset*)
{
}
void TubrixGUIControl::DrawPowerAmpResponsePlot(IGraphics&, const IRECT&, const IText&) {}
void TubrixGUIControl::DrawPowerAmpTransferPlot(IGraphics&, const IRECT&, const IText&) {}

// ----- PLAY page and user-controls list -----
void TubrixGUIControl::DrawPlayPage(IGraphics&, const IRECT&, float, float, float, const IText&) {}
void TubrixGUIControl::DrawUserControls(IGraphics&, const IRECT& listRect, const IText&, float, float, float)
{
    userControlList.listRect = listRect;
    userControlList.scrollbarRect = IRECT();
    userControlList.thumbRect = IRECT();
}
void TubrixGUIControl::ScrollUserControlsTo(float) {}
void TubrixGUIControl::SetUserControlFromPosition(int, float) {}
void TubrixGUIControl::SetPlayerControlValue(int, double) {}
void TubrixGUIControl::PollMidiControllers() {}

// ----- Plot model -----
PlotModel::PlotModel() = default;
PlotModel::~PlotModel() = default;

void PlotModel::SetDna(const std::array<std::uint8_t, 73>& newDna)
{
    if (newDna == dna)
        return;
    dna = newDna;
    cacheValid.fill(false);
}

void PlotModel::SetKnobs(const std::array<double, 7>& newKnobs)
{
    knobs = newKnobs;
    cacheValid[static_cast<std::size_t>(PlotCacheIndex(PlotId::ToneStack))] = false;
    cacheValid[static_cast<std::size_t>(PlotCacheIndex(PlotId::PowerAmpLinear))] = false;
}

void PlotModel::ComputePreampResponses()
{
    cacheValid[static_cast<std::size_t>(PlotCacheIndex(PlotId::PreampLinear))] = true;
}

void PlotModel::ComputeToneStackResponses()
{
    cacheValid[static_cast<std::size_t>(PlotCacheIndex(PlotId::ToneStack))] = true;
}

void PlotModel::ComputePowerAmpResponse()
{
    cacheValid[static_cast<std::size_t>(PlotCacheIndex(PlotId::PowerAmpLinear))] = true;
}

void PlotModel::ComputePreampTransferCurves()
{
    cacheValid[static_cast<std::size_t>(PlotCacheIndex(PlotId::PreampNonLinear))] = true;
}

void PlotModel::ConfigureFilter(Biquad&, double, double, double, double, BiquadType) {}

void ComputePowerAmpTransferCurve(TubrixGUIControl& editor)
{
    editor.PlotDirty(PlotId::PowerAmpNonLinear) = false;
    editor.plotModel.SetDna(editor.effectiveDna);
    editor.plotModel.cacheValid[static_cast<std::size_t>(PlotCacheIndex(PlotId::PowerAmpNonLinear))] = true;
}
