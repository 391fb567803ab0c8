/*
 * Bridges editor and model, storing the DNA before the computation that reads it.
 */
#include "editor/plot_model.h"
#include "editor/tubrix_gui_control.h"

void ComputePowerAmpTransferCurve(TubrixGUIControl& editor)
{
    editor.PlotDirty(PlotId::PowerAmpNonLinear) = false;
    editor.plotModel.SetDna(editor.effectiveDna);
    editor.plotModel.ComputePowerAmpTransfer();
}
