// The user-controls script editor: insertion with its byte cap, word wrapping into display lines, the
// caret's display line, scrolling and caret placement from a click.

#include <algorithm>
#include <cmath>

#include "editor/tubrix_gui_control.h"
#include "editor/utf8_text.h"

void TubrixGUIControl::InsertScriptText(const char* text)
{
    ScriptEditorState& s = scriptEditor;
    // Pasted bytes that are not UTF-8 would leave a script the design file cannot hold.
    std::string t = editor_utf8::Sanitize(text ? std::string(text) : std::string());

    const std::int64_t base = s.allSelected ? 0 : static_cast<std::int64_t>(s.text.size());
    const auto cap = static_cast<std::int64_t>(ScriptEditorState::kMaxTypedBytes);
    if (base + static_cast<std::int64_t>(t.size()) > cap)
    {
        // Signed: a loaded script may already be longer than the cap.
        const auto room = static_cast<std::uint64_t>(std::max<std::int64_t>(cap - base, 0));
        t.resize(editor_utf8::CutLength(t, 0, room));
    }

    const std::string before = s.text;
    const std::uint64_t caretBefore = s.caret;
    const bool allSelectedBefore = s.allSelected;
    if (s.allSelected)
    {
        s.text = t;
        s.caret = s.text.size();
        s.allSelected = false;
    }
    else
    {
        const std::uint64_t c = editor_utf8::SnapBack(s.text, s.caret);
        s.text.insert(c, t);
        s.caret = c + t.size();
    }

    const bool changed = s.text != before;
    if (callbacks.setUserControlsScript)
        callbacks.setUserControlsScript(s.text);
    // The plug-in sets the script back when it would take the design past the file limit.
    if (changed && s.text == before)
    {
        s.caret = editor_utf8::SnapBack(s.text, caretBefore);
        s.allSelected = allSelectedBefore;
        ShowDesignSizeNotice();
    }
    LayoutScriptLines();
    ScrollScriptToCaret();
    SetDirty(false);
}

// Rebuilds the display lines as byte ranges over the text, each with the number of the source line
// it came from. An empty source line still gets a range of length 0, so "ab\n" gives {0, 2, 1} and
// {3, 0, 2}, and the caret has a line to stand on after the final line feed.
void TubrixGUIControl::LayoutScriptLines()
{
    ScriptEditorState& s = scriptEditor;
    const std::string& text = s.text;
    s.lines.clear();

    const double widthInChars =
        std::floor((static_cast<double>(s.textRect.R) - s.textRect.L) / std::max(static_cast<double>(s.charWidth), 1.0));
    // At least one column, even for a text box without width, so that each pass of the wrapping
    // loop can move forward.
    const std::uint64_t w = static_cast<std::uint64_t>(std::max(widthInChars, 1.0));
    const std::uint64_t size = text.size();

    std::uint64_t pos = 0;
    std::uint64_t number = 1;
    while (true)
    {
        const std::size_t feed = text.find('\n', pos);
        const std::uint64_t e = feed == std::string::npos ? size : feed;
        if (pos == e)
        {
            s.lines.push_back({pos, 0, number});
        }
        else
        {
            while (pos < e)
            {
                // Example with w = 8 and "hello big world": the lines become "hello ", "big " and
                // "world", starting at bytes 0, 6 and 10.
                std::uint64_t len = std::min(e - pos, w);
                if (pos + len < e)
                {
                    // The search for a space starts one byte past the width, so a word that fills
                    // the line exactly keeps its space. Such a line is w + 1 bytes long.
                    const std::uint64_t from = std::min(size - 1, pos + len);
                    std::uint64_t space = std::string::npos;
                    for (std::uint64_t i = from + 1; i > pos; --i)
                        if (text[i - 1] == ' ')
                        {
                            space = i - 1;
                            break;
                        }
                    // A space at pos itself does not count as a break, since the line would hold
                    // nothing else.
                    if (space != std::string::npos && space > pos)
                    {
                        len = space - pos + 1;
                    }
                    else
                    {
                        // A hard break lands between characters, never inside one; a character wider
                        // than the whole line still takes a line of its own.
                        len = editor_utf8::CutLength(text, pos, len);
                        if (len == 0)
                            len = editor_utf8::NextStart(text, pos) - pos;
                    }
                }
                s.lines.push_back({pos, len, number});
                pos += len;
            }
        }
        if (e == size)
            break;
        pos = e + 1;
        ++number;
    }
}

std::uint64_t TubrixGUIControl::FindCaretLine() const
{
    const std::vector<ScriptLine>& lines = scriptEditor.lines;
    const std::uint64_t c = scriptEditor.caret;
    std::uint64_t remembered = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        // A caret at a wrap point belongs to the line that starts there.
        if (i + 1 < lines.size() && c == lines[i + 1].start)
            return i + 1;
        if (lines[i].start <= c && c <= lines[i].start + lines[i].length)
            return i;
        // Keeps the last line that ends before the caret, the answer for a caret beyond the whole
        // layout.
        if (c > lines[i].start + lines[i].length)
            remembered = i;
    }
    return remembered;
}

// Counts whole lines only: an area 100 high with lines of 15 shows 6. The result is at least 1,
// and a line height that is not positive is taken as 1.
std::int32_t ScriptVisibleLines(const ScriptEditorState& s)
{
    const double h = s.lineHeight > 0.f ? s.lineHeight : 1.0;
    return static_cast<std::int32_t>(std::max(std::floor((static_cast<double>(s.areaRect.B) - s.areaRect.T) / h), 1.0));
}

void TubrixGUIControl::ScrollScriptToCaret()
{
    ScriptEditorState& s = scriptEditor;
    if (s.lines.empty())
        LayoutScriptLines();
    const std::int32_t visible = ScriptVisibleLines(s);
    const auto k = static_cast<std::int32_t>(FindCaretLine());
    if (k < s.firstLine)
        s.firstLine = k;
    if (k >= s.firstLine + visible)
        s.firstLine = k - visible + 1;
    // Never negative, which keeps the bounds of the clamp in order. After a deletion the clamp
    // also pulls the view back to the end of the shorter text.
    const std::int32_t last = std::max(static_cast<std::int32_t>(s.lines.size()) - visible, 0);
    s.firstLine = std::clamp(s.firstLine, 0, last);
    s.scrollToCaretPending = true;
}

void TubrixGUIControl::PlaceScriptCaretAt(float x, float y)
{
    ScriptEditorState& s = scriptEditor;
    s.focused = true;
    if (s.lines.empty())
        LayoutScriptLines();
    const double h = s.lineHeight > 0.f ? s.lineHeight : 1.0;
    // A click above the area counts as its first row.
    const double row = std::max(std::floor((static_cast<double>(y) - s.areaRect.T) / h), 0.0);
    s.allSelected = false;
    if (s.lines.empty())
    {
        s.caret = 0;
    }
    else
    {
        const double lastLine = static_cast<double>(s.lines.size() - 1);
        // The minimum is taken in double, before the cast, so a click far below the text gives the
        // last line and not an index out of range.
        const auto line = static_cast<std::size_t>(std::min(std::max(s.firstLine, 0) + row, lastLine));
        const double column =
            s.charWidth > 0.f ? std::max(std::floor((static_cast<double>(x) - s.textRect.L) / s.charWidth), 0.0) : 0.0;
        const ScriptLine& l = s.lines[line];
        const double caret = std::min(static_cast<double>(l.start) + column, static_cast<double>(l.start + l.length));
        // Columns count bytes: step back to the character the click fell into, and never past the text.
        s.caret = editor_utf8::SnapBack(s.text, static_cast<std::uint64_t>(caret));
    }
    ScrollScriptToCaret();
    SetDirty(false);
}
