/*
 * Hands design and preset browser values to an open editor through its setters. It takes no lock,
 * so callers pass copies of their own rather than the shared design.
 */
#include "plugin/design_handling_editor.h"

#include "editor/tubrix_gui_control.h"

void RefreshEditorDesign(TubrixGUIControl& editor, const Design& design, int oversampling,
                         const std::vector<double>& playerValues)
{
    editor.SetDesignName(design.name);
    editor.SetDesignDescription(design.description);
    editor.SetSectionsEnabled(design.sections);
    editor.SetSectionBypassGains(design.bypassGainDb);
    editor.SetDna(design.dna);
    editor.SetKnobs(design.knobs);
    editor.SetOversampling(oversampling);
    editor.SetToneStackPosition(design.toneStackPosition);
    editor.SetTrims(design.inputGainDb, design.outputGainDb);
    // Player values come from the separate argument, not from the design: OpenDesign passes the
    // fitted list, NewDesign an empty one.
    editor.SetUserControlsScript(design.script, playerValues);
}

void PushPresetBrowserView(TubrixGUIControl& editor, const PresetBrowserView& view)
{
    // Arguments are positional and must keep the setter's order.
    editor.SetPresetBrowserState(view.names, view.factoryCollection, view.activePresetFactory, view.modified,
                                 view.folderExists, view.selected, view.count, view.shownName);
}
