/*
 * Builds the editor's text styles from the current theme, with font sizes proportional to the
 * window scale. MakePageTextStyles reads the palette at each call, so styles made before a theme
 * change keep the old colours.
 */
#include "editor/editor_text_styles.h"

#include "editor/theme_palette.h"

IText MakeEditorText(const char* font, float size, const IColor& colour, EAlign align, EVAlign valign)
{
    // Works on a copy, so the palette entry keeps its own alpha.
    IColor opaque = colour;
    opaque.A = 255;
    return IText(size, opaque, font, align, valign, 0.f, DEFAULT_TEXTENTRY_BGCOLOR, DEFAULT_TEXTENTRY_FGCOLOR);
}

PageTextStyles MakePageTextStyles(float scale)
{
    PageTextStyles s;
    s.labelText = MakeEditorText(kRegularFontName, 13.f * scale, ThemePalette.text, EAlign::Center, EVAlign::Middle);
    s.smallText =
        MakeEditorText(kRegularFontName, 12.f * scale, ThemePalette.secondaryText, EAlign::Near, EVAlign::Middle);
    s.panelTitleText =
        MakeEditorText(kRegularFontName, 14.f * scale, ThemePalette.text, EAlign::Near, EVAlign::Middle);
    s.bodyText = MakeEditorText(kRegularFontName, 14.f * scale, ThemePalette.text, EAlign::Near, EVAlign::Middle);
    return s;
}
