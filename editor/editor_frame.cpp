// One immediate-mode pass over the whole window: background, top bar, the page, footer.

#include <algorithm>

#include "editor/editor_text_styles.h"
#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"

// Repaints the window from back to front, deriving the sizes of the page and bars from the
// control's rectangle on each pass. The user-control lists are emptied first, so that no row of
// the previous frame survives a page change.
void TubrixGUIControl::Draw(IGraphics& g)
{
    userControlList.rowRects.clear();
    userControlList.valueRects.clear();
    userControlList.controlIndices.clear();

    const IRECT r = GetRECT();
    const float w = r.R - r.L;
    const float h = r.B - r.T;
    // The tighter axis decides: 696 by 783 gives 0.5.
    const float scale = std::max(0.1f, std::min(w / 1392.f, h / 783.f));
    // The height limit matters in flat windows: 1392 by 300 gives 60 instead of 68.5.
    const float barHeight = std::min(0.0492278f * w, 0.2f * h);
    const float margin = 0.008f * w;

    g.FillRect(ThemePalette.windowBackground, r);
    DrawTopBar(g, r, barHeight);

    const PageTextStyles styles = MakePageTextStyles(scale);
    const float footerHeight = 16.f * scale;
    if (!playerView)
        DrawEditPage(g, r, barHeight, footerHeight, margin, styles.panelTitleText, styles.bodyText, styles.smallText,
                     styles.labelText);
    else
        DrawPlayPage(g, r, barHeight, footerHeight, margin, styles.bodyText);

    DrawFooter(g, r, footerHeight, margin, scale);
}
