// The editor's six pop-up menus, built afresh at every show, and what each choice does: preset choice,
// script actions, DNA block presets, stage cloning, DNA copy and paste, and the plot's dataset actions.

#include <array>
#include <string>
#include <vector>

#include "editor/dna_clipboard.h"
#include "editor/dna_presets.h"
#include "editor/tubrix_gui_control.h"

namespace
{
// Builds the pop-up menus and carries out the choices made in them. A Show method fills a member
// menu, notes what it applies to and opens it; OnPopupMenuSelection later recognises the menu by
// its address and turns the item's position into an action. Positions count headings and
// separators, so the order of the AddItem calls and the numbers in the handler must change
// together. DNA edits share one path: check the range, write designDna, and only if a byte changed
// recompute the effective values and tell the plug-in.
constexpr int kDisabled = IPopupMenu::Item::kDisabled;

void OpenAt(TubrixGUIControl& control, IGraphics& ui, IPopupMenu& menu, float x, float y)
{
    ui.CreatePopupMenu(control, menu, IRECT(x, y, x, y), 0);
}

// Accepts only a range that is exactly one block of the 73 DNA bytes. A preamp stage has 11 bytes,
// so its valid starts are 0, 11, 22 and 33; 12 fails the remainder test and 44 the upper limit.
// The write helpers do no range check of their own and rely on this.
bool ValidBlock(int first, int count, int block)
{
    if (first < 0 || count <= 0 || first + count > 73)
        return false;
    switch (block)
    {
    case kDnaBlockPreampStage:
        return count == kDnaPreampStageBytes && first % kDnaPreampStageBytes == 0 && first < 44;
    case kDnaBlockToneStack:
        return first == kDnaToneStackFirst && count == kDnaToneStackBytes;
    case kDnaBlockPowerAmp:
        return first == kDnaPowerAmpFirst && count == kDnaPowerAmpBytes;
    default:
        return false;
    }
}

// The length is part of the type because the callbacks take arrays of fixed size. The caller must
// make sure that first + N stays within the DNA.
template <std::size_t N>
std::array<std::uint8_t, N> BlockBytes(const DnaBytes& dna, int first)
{
    std::array<std::uint8_t, N> bytes{};
    for (std::size_t k = 0; k < N; ++k)
        bytes[k] = dna[static_cast<std::size_t>(first) + k];
    return bytes;
}

// Writes bytes over the design DNA from first; true when any byte changed.
bool WriteDesignBytes(TubrixGUIControl& c, int first, const std::vector<std::uint8_t>& bytes)
{
    bool changed = false;
    for (std::size_t k = 0; k < bytes.size(); ++k)
    {
        std::uint8_t& b = c.designDna[static_cast<std::size_t>(first) + k];
        // The comparison has to come before the assignment below, which would make the bytes
        // equal.
        changed = changed || b != bytes[k];
        b = bytes[k];
    }
    return changed;
}

// After a block of the design DNA changed: the editor's own values, then the one callback of the block.
void ReportBlock(TubrixGUIControl& c, int first, int block)
{
    // Done before the callback, so the editor's derived values already match the new design when
    // the plug-in hears of it.
    c.RecomputeEffectiveValues();
    switch (block)
    {
    case kDnaBlockPreampStage:
        // The byte offset is turned back into a 0-based stage: 22 / 11 is stage 2.
        if (c.callbacks.setPreampStageDna)
            c.callbacks.setPreampStageDna(first / kDnaPreampStageBytes,
                                          BlockBytes<kDnaPreampStageBytes>(c.designDna, first));
        break;
    case kDnaBlockToneStack:
        if (c.callbacks.setToneStackDna)
            c.callbacks.setToneStackDna(BlockBytes<kDnaToneStackBytes>(c.designDna, first));
        break;
    case kDnaBlockPowerAmp:
        if (c.callbacks.setPowerAmpDna)
            c.callbacks.setPowerAmpDna(BlockBytes<kDnaPowerAmpBytes>(c.designDna, first));
        break;
    default:
        break;
    }
    c.SetDirty(false);
}

// Choosing the preset that the block already holds changes no byte, and so sends no callback.
void ApplyBlockPreset(TubrixGUIControl& c, const DnaBlockPreset& preset, int first)
{
    if (!ValidBlock(first, static_cast<int>(preset.count), preset.block))
        return;
    if (WriteDesignBytes(c, first, DnaBlockPresetBytes(preset)))
        ReportBlock(c, first, preset.block);
}

void NewBlankScript(TubrixGUIControl& c)
{
    ScriptEditorState& s = c.scriptEditor;
    s.text.clear();
    s.caret = 0;
    // Focus moves to the emptied editor, so typing can start at once.
    s.focused = true;
    s.allSelected = false;
    s.firstLine = 0;
    if (c.callbacks.setUserControlsScript)
        c.callbacks.setUserControlsScript(s.text);
    // The display lines still describe the old text; they are wrapped anew before the view is
    // scrolled by them.
    c.LayoutScriptLines();
    c.ScrollScriptToCaret();
    c.SetDirty(false);
}

// Items 0 and 1 return directly, since nothing shown has changed yet. Items 2 and 3 change what
// the plot shows and go on to the invalidation at the end.
void PlotAction(TubrixGUIControl& c, int p, int item)
{
    const auto i = static_cast<std::size_t>(p);
    const PlotId plot = static_cast<PlotId>(p);
    ReferenceDataset& dataset = c.referenceDatasets[i];
    switch (item)
    {
    case 0:
        c.CopyPlotDatasetToClipboard(plot);
        return;
    case 1:
        if (IGraphics* ui = c.GetUI())
        {
            WDL_String fileName;
            WDL_String folder;
            // The handler holds the control by reference, so the control must still exist when the
            // file dialog reports its result. The plot is copied, so opening another plot's menu
            // meanwhile does not redirect the load.
            ui->PromptForFile(fileName, folder, EFileAction::Open, "csv txt tsv",
                              [&c, plot](const WDL_String& chosen, const WDL_String& chosenFolder) {
                                  c.OnReferenceDatasetChosen(plot, chosen, chosenFolder);
                              });
        }
        return;
    case 2:
        if (dataset.x.empty())
            return;
        c.referenceShown[i] = !c.referenceShown[i];
        break;
    case 3:
        if (dataset.x.empty())
            return;
        // Swapping with an empty temporary releases the memory, which clear() would keep as
        // capacity.
        std::vector<double>().swap(dataset.x);
        std::vector<double>().swap(dataset.y);
        // Reset so that a hidden state does not carry over to the next dataset.
        c.referenceShown[i] = true;
        break;
    default:
        return;
    }
    c.InvalidatePlotLayer(plot);
    c.SetDirty(false);
}
} // namespace

void TubrixGUIControl::ShowPresetsMenu(float x, float y)
{
    IGraphics* ui = GetUI();
    if (!ui)
        return;
    presetsMenu.Clear();
    // The heading takes position 0, so the first preset name is at position 1.
    presetsMenu.AddItem(presetBrowser.factoryCollection ? "FACTORY PRESETS" : "USER PRESETS", -1, kDisabled);
    for (const std::string& name : presetBrowser.names)
        presetsMenu.AddItem(name.c_str());
    // Set before opening, so that a choice reported while the call is still running is accepted.
    presetsMenuOpen = true;
    OpenAt(*this, *ui, presetsMenu, x, y);
}

void TubrixGUIControl::ShowScriptMenu(float x, float y)
{
    IGraphics* ui = GetUI();
    if (!ui)
        return;
    scriptMenu.Clear();
    scriptMenu.AddItem("New blank script");
    scriptMenu.AddItem("Copy all");
    scriptMenu.AddItem("Paste");
    scriptMenuOpen = true;
    OpenAt(*this, *ui, scriptMenu, x, y);
}

void TubrixGUIControl::ShowPreampDnaMenu(float x, float y)
{
    IGraphics* ui = GetUI();
    if (!ui)
        return;
    // The pointer refers to a submenu of the previous build, so it is dropped before Clear
    // discards those items.
    preampPresetMenu = nullptr;
    preampDnaMenu.Clear();
    // The stage is fixed at opening: the choice applies to the stage named in the heading even if
    // another is selected by then.
    dnaMenuStage = selectedStage;
    preampDnaMenu.AddItem(("PREAMP STAGE " + std::to_string(dnaMenuStage + 1)).c_str(), -1, kDisabled);
    preampDnaMenu.AddSeparator();
    // With the heading at 0 and a separator at 1, these are positions 2 to 5. The submenu follows
    // at 7, Copy at 9 and Paste at 10.
    for (int s = 1; s <= 4; ++s)
        preampDnaMenu.AddItem(("Clone from Stage " + std::to_string(s)).c_str());
    preampDnaMenu.AddSeparator();
    auto* presets = new IPopupMenu("Set preamp stage to");
    for (const DnaBlockPreset& preset : kPreampStagePresets)
        presets->AddItem(preset.title);
    preampDnaMenu.AddSubmenuItem("Set preamp stage to", presets);
    // Kept because a choice inside the submenu arrives with the submenu's address, not the
    // parent's.
    preampPresetMenu = presets;
    preampDnaMenu.AddSeparator();
    preampDnaMenu.AddItem("Copy DNA");
    preampDnaMenu.AddItem("Paste DNA");
    preampDnaMenuOpen = true;
    OpenAt(*this, *ui, preampDnaMenu, x, y);
}

void TubrixGUIControl::ShowToneStackDnaMenu(float x, float y)
{
    IGraphics* ui = GetUI();
    if (!ui)
        return;
    toneStackPresetMenu = nullptr;
    toneStackDnaMenu.Clear();
    auto* presets = new IPopupMenu("Set Tone Stack to");
    for (const DnaBlockPreset& preset : kToneStackPresets)
        presets->AddItem(preset.title);
    // The submenu is position 0 and the separator 1, which puts Copy at 2 and Paste at 3.
    toneStackDnaMenu.AddSubmenuItem("Set Tone Stack to", presets);
    toneStackPresetMenu = presets;
    toneStackDnaMenu.AddSeparator();
    toneStackDnaMenu.AddItem("Copy DNA");
    toneStackDnaMenu.AddItem("Paste DNA");
    toneStackDnaMenuOpen = true;
    OpenAt(*this, *ui, toneStackDnaMenu, x, y);
}

void TubrixGUIControl::ShowPowerAmpDnaMenu(float x, float y)
{
    IGraphics* ui = GetUI();
    if (!ui)
        return;
    powerAmpPresetMenu = nullptr;
    powerAmpDnaMenu.Clear();
    auto* presets = new IPopupMenu("Set Power Amp to");
    for (const DnaBlockPreset& preset : kPowerAmpPresets)
        presets->AddItem(preset.title);
    powerAmpDnaMenu.AddSubmenuItem("Set Power Amp to", presets);
    powerAmpPresetMenu = presets;
    powerAmpDnaMenu.AddSeparator();
    powerAmpDnaMenu.AddItem("Copy DNA");
    powerAmpDnaMenu.AddItem("Paste DNA");
    powerAmpDnaMenuOpen = true;
    OpenAt(*this, *ui, powerAmpDnaMenu, x, y);
}

void TubrixGUIControl::ShowPlotMenu(PlotId plot, float x, float y)
{
    IGraphics* ui = GetUI();
    const int p = PlotIndex(plot);
    if (!ui || p < 0 || p >= kPlotCount)
        return;
    plotMenu.Clear();
    // Remembers the plot for the handler, which has no other way to know whose menu this was.
    plotMenuPlot = p;
    plotMenu.AddItem("Copy dataset to clipboard");
    plotMenu.AddItem("Load reference dataset");
    // The last two items exist only with a loaded dataset, so positions 0 and 1 mean the same in
    // both forms.
    if (!referenceDatasets[static_cast<std::size_t>(p)].x.empty())
    {
        plotMenu.AddItem(referenceShown[static_cast<std::size_t>(p)] ? "Hide reference dataset"
                                                                     : "Show reference dataset");
        plotMenu.AddItem("Remove reference dataset");
    }
    OpenAt(*this, *ui, plotMenu, x, y);
}

void TubrixGUIControl::OnPopupMenuSelection(IPopupMenu* selectedMenu, int)
{
    // Also keeps a null menu from matching a preset submenu pointer that is still null.
    if (!selectedMenu)
        return;
    const int i = selectedMenu->GetChosenItemIdx();
    const int stageFirst = dnaMenuStage * kDnaPreampStageBytes;

    if (selectedMenu == &presetsMenu && presetsMenuOpen)
    {
        presetsMenuOpen = false;
        // With three names, positions 1 to 3 become indices 0 to 2; the heading and an
        // out-of-range position request nothing.
        if (i >= 1 && i <= static_cast<int>(presetBrowser.names.size()) && callbacks.requestPresetByIndex)
            callbacks.requestPresetByIndex(i - 1);
    }
    else if (selectedMenu == &scriptMenu && scriptMenuOpen)
    {
        scriptMenuOpen = false;
        IGraphics* ui = GetUI();
        if (i == 0)
            NewBlankScript(*this);
        else if (i == 1 && ui)
            ui->SetTextInClipboard(scriptEditor.text.c_str());
        else if (i == 2 && ui)
        {
            WDL_String text;
            if (ui->GetTextFromClipboard(text))
                InsertScriptText(text.Get());
        }
    }
    else if (selectedMenu == &preampDnaMenu && preampDnaMenuOpen)
    {
        // The submenu's branch clears the same flag, so one opening leads to at most one action,
        // whichever of the two menus reports first.
        preampDnaMenuOpen = false;
        // Position 4 is "Clone from Stage 3", source index 2. The menu offers the stage itself
        // too; ClonePreampStage ignores that.
        if (i >= 2 && i <= 5)
            ClonePreampStage(dnaMenuStage, i - 2);
        else if (i == 9)
            CopyDnaBlock(stageFirst, kDnaPreampStageBytes);
        else if (i == 10)
            PasteDnaBlock(stageFirst, kDnaPreampStageBytes, kDnaBlockPreampStage);
    }
    else if (selectedMenu == preampPresetMenu && preampDnaMenuOpen)
    {
        preampDnaMenuOpen = false;
        if (i >= 0 && i < static_cast<int>(kPreampStagePresets.size()) && dnaMenuStage >= 0 && dnaMenuStage <= 3)
            ApplyBlockPreset(*this, kPreampStagePresets[static_cast<std::size_t>(i)], stageFirst);
    }
    else if (selectedMenu == toneStackPresetMenu && toneStackDnaMenuOpen)
    {
        toneStackDnaMenuOpen = false;
        if (i >= 0 && i < static_cast<int>(kToneStackPresets.size()))
            ApplyBlockPreset(*this, kToneStackPresets[static_cast<std::size_t>(i)], kDnaToneStackFirst);
    }
    else if (selectedMenu == &toneStackDnaMenu && toneStackDnaMenuOpen)
    {
        toneStackDnaMenuOpen = false;
        if (i == 2)
            CopyDnaBlock(kDnaToneStackFirst, kDnaToneStackBytes);
        else if (i == 3)
            PasteDnaBlock(kDnaToneStackFirst, kDnaToneStackBytes, kDnaBlockToneStack);
    }
    else if (selectedMenu == &powerAmpDnaMenu && powerAmpDnaMenuOpen)
    {
        powerAmpDnaMenuOpen = false;
        if (i == 2)
            CopyDnaBlock(kDnaPowerAmpFirst, kDnaPowerAmpBytes);
        else if (i == 3)
            PasteDnaBlock(kDnaPowerAmpFirst, kDnaPowerAmpBytes, kDnaBlockPowerAmp);
    }
    else if (selectedMenu == powerAmpPresetMenu && powerAmpDnaMenuOpen)
    {
        powerAmpDnaMenuOpen = false;
        if (i >= 0 && i < static_cast<int>(kPowerAmpPresets.size()))
            ApplyBlockPreset(*this, kPowerAmpPresets[static_cast<std::size_t>(i)], kDnaPowerAmpFirst);
    }
    else if (selectedMenu == &plotMenu && plotMenuPlot >= 0 && plotMenuPlot < kPlotCount)
    {
        PlotAction(*this, plotMenuPlot, i);
    }
}

// Reports through copyPreampStage instead of ReportBlock, so the plug-in learns the two stages and
// not the bytes. A source equal to the destination, or one with identical bytes, reports nothing.
void TubrixGUIControl::ClonePreampStage(int destination, int source)
{
    if (destination < 0 || destination > 3 || source < 0 || source > 3 || destination == source)
        return;
    const auto from = static_cast<std::size_t>(source * kDnaPreampStageBytes);
    const std::vector<std::uint8_t> bytes(designDna.begin() + static_cast<std::ptrdiff_t>(from),
                                          designDna.begin() + static_cast<std::ptrdiff_t>(from + kDnaPreampStageBytes));
    if (!WriteDesignBytes(*this, destination * kDnaPreampStageBytes, bytes))
        return;
    RecomputeEffectiveValues();
    if (callbacks.copyPreampStage)
        callbacks.copyPreampStage(destination, source);
    SetDirty(false);
}

void TubrixGUIControl::CopyDnaBlock(int first, int count)
{
    IGraphics* ui = GetUI();
    if (!ui || first < 0 || count <= 0 || first + count > 73)
        return;
    // Copies the effective bytes, whereas pasting writes the design bytes. Where the two differ,
    // pasting a block onto itself makes the effective values the design's own.
    const std::string text = DnaClipboardText(effectiveDna.data() + first, static_cast<std::size_t>(count));
    ui->SetTextInClipboard(text.c_str());
}

void TubrixGUIControl::PasteDnaBlock(int first, int count, int block)
{
    IGraphics* ui = GetUI();
    if (!ui || !ValidBlock(first, count, block))
        return;
    WDL_String text;
    if (!ui->GetTextFromClipboard(text))
        return;
    std::vector<std::uint8_t> bytes;
    // The text is parsed completely before anything is written, so a failed parse leaves the
    // design as it was.
    if (!ParseDnaClipboardText(text.Str(), static_cast<std::size_t>(count), bytes))
        return;
    if (WriteDesignBytes(*this, first, bytes))
        ReportBlock(*this, first, block);
}
