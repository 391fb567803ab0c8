#pragma once
// The clipboard text of one plot's data: a block per curve, "# NAME", then "x,y" lines, then an empty line.

#include <array>
#include <string>

#include "editor/plot_model.h"
#include "editor/reference_dataset.h"

// A number as the export writes it: 12 significant digits, general notation, in any locale.
std::string FormatExportNumber(double value);

// 20 log10 of a linear magnitude, floored at 1e-12 (so 0 and NaN give -240).
double ExportMagnitudeDb(double magnitude);

// The whole export of plot. The stage flags choose the preamp curves; the reference block comes last when
// it is shown and has points.
std::string BuildPlotDatasetExport(const PlotModel& model, PlotId plot, const std::array<bool, 4>& preampLinStages,
                                   const std::array<bool, 4>& preampNonLinStages, const ReferenceDataset& reference,
                                   bool referenceShown);
