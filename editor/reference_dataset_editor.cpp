// The plot menu's dataset actions on the editor: loading a reference curve from the file dialog's answer and
// copying a plot's data to the clipboard.

#include <filesystem>

#include "editor/plot_dataset_export.h"
#include "editor/reference_dataset.h"
#include "editor/tubrix_gui_control.h"
#include "platform/system/utf8_path.h"

// Turns the file dialog's answer into the reference curve of one plot. A plot index out of range
// or an empty file name ends the call with nothing changed.
void TubrixGUIControl::OnReferenceDatasetChosen(PlotId plot, const WDL_String& fileName, const WDL_String& folder)
{
    const int p = PlotIndex(plot);
    if (p < 0 || p >= kPlotCount || fileName.Empty())
        return;
    const std::filesystem::path name = PathFromUtf8(fileName.Str());
    std::string path = fileName.Str();
    // Joined as filesystem paths, not as strings, so a separator goes in where one is needed. An
    // absolute name is used as it is and the folder is ignored.
    if (!name.is_absolute() && !folder.Empty())
        path = Utf8FromPath(PathFromUtf8(folder.Str()) / name);

    // Parsed into a local, so a file that fails leaves the plot's earlier curve and its shown flag
    // in place.
    ReferenceDataset loaded;
    std::string error;
    if (!ParseReferenceDataset(path, loaded, error))
    {
        if (IGraphics* ui = GetUI())
            ui->ShowMessageBox(error.c_str(), "Tubrix plot reference", EMsgBoxType::OK, nullptr);
        return;
    }
    referenceDatasets[static_cast<std::size_t>(p)] = std::move(loaded);
    referenceShown[static_cast<std::size_t>(p)] = true;
    InvalidatePlotLayer(plot);
    SetDirty(false);
}

void TubrixGUIControl::CopyPlotDatasetToClipboard(PlotId plot)
{
    IGraphics* ui = GetUI();
    const int p = PlotIndex(plot);
    // The ui is needed both for the clipboard and for the failure message, and p indexes the two
    // reference arrays below.
    if (!ui || p < 0 || p >= kPlotCount)
        return;
    const auto i = static_cast<std::size_t>(p);
    const std::string text = BuildPlotDatasetExport(plotModel, plot, preampLinStageCurves, preampNonLinStageCurves,
                                                    referenceDatasets[i], referenceShown[i]);
    if (!ui->SetTextInClipboard(text.c_str()))
        ui->ShowMessageBox("Could not copy the plot dataset to the clipboard.", "Tubrix", EMsgBoxType::OK, nullptr);
}
