// The footer's version line, right-aligned in the footer band, and a passing notice at its left.

#include <cstdio>

#include "editor/editor_text_styles.h"
#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"

#ifndef TUBRIX_VERSION_TEXT
#define TUBRIX_VERSION_TEXT "0.0.0"
#endif
#ifndef TUBRIX_BUILD_NUMBER
#define TUBRIX_BUILD_NUMBER 0ULL
#endif
#ifndef TUBRIX_BUILD_CONFIG
#define TUBRIX_BUILD_CONFIG "RELEASE"
#endif
#ifndef TUBRIX_BUILD_ARCH
#define TUBRIX_BUILD_ARCH "x86_64"
#endif
#ifndef TUBRIX_BUILD_DATE
#define TUBRIX_BUILD_DATE ""
#endif

// The line and the notice share one font size, so the version line is fitted first and the notice
// follows it.
void TubrixGUIControl::DrawFooter(IGraphics& g, const IRECT& r, float footerHeight, float margin, float scale)
{
    char line[160];
    std::snprintf(line, sizeof line, "v%s.%llu | %s | %s | Built: %s", TUBRIX_VERSION_TEXT,
                  static_cast<unsigned long long>(TUBRIX_BUILD_NUMBER), TUBRIX_BUILD_CONFIG, TUBRIX_BUILD_ARCH,
                  TUBRIX_BUILD_DATE);

    const float w = r.R - r.L;
    // The box takes the right 56 percent of the width less the margin: in a band 1000 wide with
    // margin 20 it runs from 420 to 980.
    const IRECT f(r.R - margin - 0.56f * w, r.B - footerHeight, r.R - margin, r.B);

    IText style = MakeEditorText(kRegularFontName, 2.f * footerHeight, ThemePalette.secondaryText, EAlign::Far,
                                 EVAlign::Middle);
    // Starts too large on purpose and shrinks by a tenth until the line fits both ways. At 5 units
    // times the scale it gives up, so the loop ends even when nothing fits.
    while (style.mSize > 5.f * scale)
    {
        IRECT box;
        const float width = g.MeasureText(style, line, box);
        if (width <= f.W() && box.H() <= footerHeight)
            break;
        style.mSize *= 0.9f;
    }
    g.DrawText(style, line, f);

    if (!footerNotice.empty())
    {
        // Ends one margin before the version line's box, so the two texts have separate areas.
        const IRECT n(r.L + margin, r.B - footerHeight, f.L - margin, r.B);
        const IText noticeStyle = MakeEditorText(kRegularFontName, style.mSize, ThemePalette.text, EAlign::Near,
                                                 EVAlign::Middle);
        g.DrawText(noticeStyle, footerNotice.c_str(), n);
    }
}

void TubrixGUIControl::ShowDesignSizeNotice()
{
    footerNotice = kDesignSizeNoticeText;
    // OnIdle counts this down and clears the text at zero; a repeated notice starts the full time
    // again.
    footerNoticeTicks = kFooterNoticeTicks;
    SetDirty(false);
}
