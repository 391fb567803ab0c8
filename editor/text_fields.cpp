// The design name and description fields of the top bar.

#include <algorithm>

#include "editor/drawing_primitives.h"
#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"

// Shared by both fields. Focus is tested first, so a focused field shows its text and caret even
// if placeholderMode is set.
void TubrixGUIControl::DrawTextField(IGraphics& g, TextField& field, const IText& style, float inset,
                                     const char* placeholder, bool placeholderMode)
{
    const IRECT& f = field.rect;
    if (field.focused)
        g.DrawRect(ThemePalette.accent, f, nullptr, 1.f);

    const IRECT inner(f.L + inset, f.T, f.R - inset, f.B);
    // Text wider than the field is cut at the inset edges; the empty rectangle at the end lifts
    // this clip again for later drawing.
    g.PathClipRegion(inner);
    if (field.focused)
    {
        std::uint64_t start = 0;
        float caretX = 0.f;
        // Picks the part of the text to show around the caret and gives the caret's offset within
        // it. Three pixels are held back for the caret line.
        const std::string visible = FitTextToWidth(g, style, field.text, field.caret,
                                                   std::max(inner.R - inner.L - 3.f, 0.f), start, caretX);
        // Aligned to the left whatever the style says, because caretX is counted from the left
        // edge.
        g.DrawText(style.WithAlign(EAlign::Near), visible.c_str(), inner);
        const float x = std::min(inner.L + caretX, inner.R - 2.f);
        g.DrawLine(ThemePalette.text, x, f.T + 3.f, x, f.B - 3.f, nullptr, 1.f);
    }
    else if (placeholderMode)
    {
        g.DrawText(style.WithFGColor(ThemePalette.secondaryText), placeholder, inner);
    }
    else
    {
        g.DrawText(style, field.text.c_str(), inner);
    }
    g.PathClipRegion(IRECT());
}

void TubrixGUIControl::DrawDesignNameField(IGraphics& g, const IText& style, float inset, const char* placeholder)
{
    // The placeholder goes away as soon as the field has focus, before anything is typed.
    const bool placeholderMode = designNameField.text.empty() && !designNameField.focused;
    DrawTextField(g, designNameField, style, inset, placeholder, placeholderMode);
}

void TubrixGUIControl::DrawDesignDescriptionField(IGraphics& g, const IText& style, float inset, bool showPlaceholder)
{
    const bool placeholderMode =
        showPlaceholder && designDescriptionField.text.empty() && !designDescriptionField.focused;
    DrawTextField(g, designDescriptionField, style, inset, "<Design description>", placeholderMode);
}
