// The EDIT page's second column: the user-controls script editor and the preview of its controls.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "editor/drawing_primitives.h"
#include "editor/edit_page.h"
#include "editor/edit_page_layout.h"
#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"

namespace {

// Paints the script editor, its status line and, in a second panel below, the user controls.
// DrawScriptColumn first writes this frame's font and geometry into the shared scriptEditor state,
// then has the text wrapped to it, then settles the first visible line, and paints from the
// result; each step reads what the one before it set. A row is built back to front, with the error
// band and selection tint under the text, and the caret is drawn after the rows.
bool HasError(const UserControlScript& script)
{
    return script.errorLine != 0 || !script.error.empty();
}

// The palette has no selection colour: the text colour, faint, marks the selected text in either theme
// and leaves it readable. An empty line shows half a character, so a selected blank line is seen too.
constexpr int kSelectionAlpha = 70;

// Must run before the row's text is drawn, so that the tint lies under the glyphs. It starts at
// textRect.L, which leaves the line number untinted.
void DrawSelectedLine(IGraphics& g, const ScriptEditorState& s, const ScriptLine& line, float y)
{
    float width = 0.5f * s.charWidth;
    // The start check keeps substr from throwing if a line begins beyond the end of the text.
    if (line.length > 0 && line.start < s.text.size())
        width = MeasureTextWidth(g, s.font, s.text.substr(static_cast<std::size_t>(line.start),
                                                           static_cast<std::size_t>(line.length)));
    const float right = std::min(s.textRect.L + width, s.areaRect.R);
    IColor colour = ThemePalette.text;
    colour.A = kSelectionAlpha;
    g.FillRect(colour, IRECT(s.textRect.L, y, right, y + s.lineHeight));
}

} // namespace

void DrawScriptColumn(TubrixGUIControl& editor, IGraphics& g, const EditPageLayout& l, const IText& panelTitleText,
                      const IText& bodyText, const IText& smallText)
{
    ScriptEditorState& s = editor.scriptEditor;
    const float sB = l.scriptBottom;
    const float k = l.scale;
    DrawTitledPanel(g, IRECT(l.x2, l.top, l.x3, sB), "USER CONTROLS SCRIPT", panelTitleText, k);

    // The old area and character width are kept before being overwritten: a difference after
    // layout means a resize or a new scale, which brings the caret back into view.
    const IRECT previousArea = s.areaRect;
    const float previousCharWidth = s.charWidth;
    s.areaRect = IRECT(l.x2 + 10.f * k, l.top + 39.f * k, l.x3 - 10.f * k, sB - 34.f * k);
    s.font = bodyText.WithAlign(EAlign::Near).WithVAlign(EVAlign::Top);
    IRECT box;
    // Everything horizontal below is counted in this width, so it has to be measured before the
    // gutter is sized. The box is only scratch space.
    s.charWidth = g.MeasureText(s.font, "M", box);
    s.lineHeight = std::max(1.f, 1.3f * s.font.mSize);
    const int digits = ScriptGutterDigits(s.text);
    s.textRect = s.areaRect;
    // One character more than the digits separates numbers from text: with 3 digits and a width of
    // 8, the text starts 32 to the right of the area's edge.
    s.textRect.L = s.areaRect.L + (digits + 1) * s.charWidth;

    // Wrapping follows the geometry just set. The view follows the caret only after the caret or the text
    // moved, or the lines were wrapped anew; otherwise it stays where the wheel left it.
    editor.LayoutScriptLines();
    // Without a scroll to the caret, firstLine is still clamped, because the text may have become
    // shorter: 40 lines with 12 visible allow 0 to 28. The inner max keeps the upper bound from
    // going below 0, which std::clamp requires.
    if (s.scrollToCaretPending || s.areaRect != previousArea || s.charWidth != previousCharWidth)
        editor.ScrollScriptToCaret();
    else
        s.firstLine = std::clamp(s.firstLine, 0,
                                 std::max(static_cast<std::int32_t>(s.lines.size()) - ScriptVisibleLines(s), 0));
    s.scrollToCaretPending = false;

    const IRECT& area = s.areaRect;
    const float textL = s.textRect.L;
    // At least one row is painted even when the area is lower than a line.
    const int visible = std::max(1, static_cast<int>(std::floor((area.B - area.T) / s.lineHeight)));
    const UserControlScript& script = editor.userControlScript;
    if (s.text.empty())
    {
        g.DrawText(smallText.WithAlign(EAlign::Near).WithVAlign(EVAlign::Top), "TYPE SCRIPT HERE", s.textRect);
    }
    else
    {
        const IText gutter = s.font.WithFGColor(ThemePalette.secondaryText).WithAlign(EAlign::Far);
        const bool error = HasError(script);
        const std::size_t first = s.firstLine > 0 ? static_cast<std::size_t>(s.firstLine) : 0;
        for (int v = 0; v < visible; ++v)
        {
            const std::size_t j = first + static_cast<std::size_t>(v);
            if (j >= s.lines.size())
                break;
            const ScriptLine& line = s.lines[j];
            const float y = area.T + v * s.lineHeight;
            // An error without a line number has errorLine 0, which matches no 1-based line, so it
            // tints nothing here.
            if (error && line.lineNumber == script.errorLine)
                g.FillRect(ThemePalette.scriptErrorLine, IRECT(textL, y, area.R, y + s.lineHeight));
            if (s.allSelected)
                DrawSelectedLine(g, s, line, y);
            // A wrapped line carries its number on its first display row. The comparison looks at
            // the row before in the whole list, not in the view, so a view that begins in the
            // middle of a wrapped line shows no number at its top.
            if (j == 0 || s.lines[j - 1].lineNumber != line.lineNumber)
            {
                // The largest 64-bit number has 20 digits, so it fits with its terminator.
                char number[24];
                std::snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>(line.lineNumber));
                g.DrawText(gutter, number, IRECT(area.L, y, textL - 0.8f * s.charWidth, y + s.lineHeight));
            }
            if (line.start < s.text.size())
            {
                const std::string bytes = s.text.substr(static_cast<std::size_t>(line.start),
                                                        static_cast<std::size_t>(line.length));
                g.DrawText(s.font, bytes.c_str(), IRECT(textL, y, area.R, y + s.lineHeight));
            }
        }
    }

    if (s.focused)
    {
        const std::uint64_t c = editor.FindCaretLine();
        std::uint64_t start = 0, length = 0;
        if (c < s.lines.size())
        {
            start = s.lines[static_cast<std::size_t>(c)].start;
            length = s.lines[static_cast<std::size_t>(c)].length;
        }
        // The caret is held within its display line and the text. With no lines at all, start and
        // length stay 0 and it lands at the left edge.
        const std::uint64_t end = std::min<std::uint64_t>(std::min(s.caret, start + length), s.text.size());
        std::string before = start < end ? s.text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start))
                                         : std::string();
        std::size_t trailing = 0;
        // Trailing spaces are counted at charWidth instead of measured, so the caret advances for
        // each one even if MeasureText ignores them: "ab" and two spaces gives the width of "ab"
        // plus 2 * charWidth.
        while (!before.empty() && before.back() == ' ')
        {
            before.pop_back();
            ++trailing;
        }
        const float width = before.empty() ? 0.f : g.MeasureText(s.font, before.c_str(), box);
        const float caretX = std::min(textL + width + static_cast<float>(trailing) * s.charWidth, area.R - 2.f);
        const auto firstLine = static_cast<std::int64_t>(s.firstLine);
        const auto line = static_cast<std::int64_t>(c);
        // The wheel can move the view away from the caret; it is then not drawn.
        if (firstLine <= line && line < firstLine + visible)
        {
            // The lower limit takes effect only when the area is lower than the caret itself.
            const float caretY =
                std::min(area.T + static_cast<float>(line - firstLine) * s.lineHeight, area.B - s.font.mSize);
            g.DrawLine(ThemePalette.text, caretX, caretY, caretX, caretY + s.font.mSize, nullptr, 1.f);
        }
    }

    g.DrawText(smallText, ScriptStatusText(script).c_str(),
               IRECT(l.x2 + 8.f * k, sB - 24.f * k, l.x3 - 8.f * k, sB - 5.f * k));

    DrawTitledPanel(g, IRECT(l.x2, sB + l.gap, l.x3, l.bottom), "USER CONTROLS", panelTitleText, k);
    editor.DrawUserControls(g, IRECT(l.x2 + 8.f * k, sB + l.gap + 38.f * k, l.x3 - 8.f * k, l.bottom - 5.f * k), bodyText,
                            18.f * k, 28.f * k, 4.f * k);
}
