#pragma once

#include <vector>

#include "design/design.h"
#include "plugin/instance_sync.h"

class TubrixGUIControl;

// The two places where design handling writes into an open editor: the design fields after a
// design was replaced, and the preset browser. Kept apart so the rest of design handling does
// not depend on the editor's declaration.

// Name, description, sections, bypass gains, DNA, knobs, oversampling, tone-stack position,
// trims, then the script with the player values; each setter asks for a repaint.
void RefreshEditorDesign(TubrixGUIControl& editor, const Design& design, int oversampling,
                         const std::vector<double>& playerValues);

// SetPresetBrowserState with the view's values and shown name.
void PushPresetBrowserView(TubrixGUIControl& editor, const PresetBrowserView& view);
