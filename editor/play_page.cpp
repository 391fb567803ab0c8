// The PLAY page: the design's player controls between the top bar and the footer, or a line saying there
// are none.

#include <algorithm>

#include "editor/editor_text_styles.h"
#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"

void TubrixGUIControl::DrawPlayPage(IGraphics& g, const IRECT& editorRect, float barHeight, float footerHeight,
                                    float margin, const IText& bodyText)
{
    const float w = editorRect.W();
    const float h = editorRect.H();
    const float scale = std::max(0.1f, std::min(w / 1392.f, h / 783.f));
    if (userControlScript.error.empty() && userControlScript.controls.empty())
    {
        // Nothing is listed, so nothing the list drew last time may still catch a click.
        userControlList.listRect = IRECT();
        userControlList.scrollbarRect = IRECT();
        userControlList.thumbRect = IRECT();
        const IText message =
            MakeEditorText(kRegularFontName, 16.f * scale, ThemePalette.secondaryText, EAlign::Center, EVAlign::Middle);
        const IRECT area(editorRect.L + margin, editorRect.T + barHeight, editorRect.R - margin,
                         editorRect.B - footerHeight);
        g.DrawText(message, "This amp does not have user controls", area);
        return;
    }
    const IRECT list(editorRect.L + 0.18f * w, editorRect.T + barHeight + 0.08f * h, editorRect.R - 0.18f * w,
                     editorRect.B - footerHeight);
    DrawUserControls(g, list, bodyText, 24.f * scale, std::min(0.055f * h, 48.f * scale), 10.f * scale);
}
