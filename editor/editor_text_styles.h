#pragma once
// The four text styles of the pages, built from the editor scale on every repaint.

#include "platform/graphics/itext.h"

struct PageTextStyles
{
    IText panelTitleText;
    IText bodyText;
    IText smallText;
    IText labelText;
};

// A style in one of the editor's fonts with opaque colour and the platform's text-entry colours.
IText MakeEditorText(const char* font, float size, const IColor& colour, EAlign align, EVAlign valign);

PageTextStyles MakePageTextStyles(float scale);

inline constexpr const char* kRegularFontName = "MonoFont_Large";
inline constexpr const char* kBoldFontName = "MonoFont_Bold";
