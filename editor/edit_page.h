#pragma once
// The EDIT page's pieces that are not members of the editor control.

#include "editor/edit_page_layout.h"
#include "platform/graphics/igraphics.h"

class TubrixGUIControl;

// Column 2: the script editor (its geometry written into the editor's script state), the status line and
// the user-controls preview.
void DrawScriptColumn(TubrixGUIControl& editor, IGraphics& g, const EditPageLayout& layout,
                      const IText& panelTitleText, const IText& bodyText, const IText& smallText);
