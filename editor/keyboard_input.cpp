// Keys reach the editor control under the pointer; the one owner that has the focus takes them: an open
// number entry, the name field, the description field, or the script editor on the EDIT page.

#include <charconv>
#include <cmath>
#include <cstring>

#include "editor/tubrix_gui_control.h"
#include "editor/utf8_text.h"

namespace
{
constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kEnd = 35;
constexpr int kHome = 36;
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;
constexpr int kDelete = 46;

int KeyCode(const IKeyPress& key)
{
    // Keeps the low 15 bits, so a flag in a higher bit does not disturb the comparisons with the
    // key constants.
    return key.VK & 0x7FFF;
}

// Letter keys fold case the ASCII way, so both the virtual-key code and the character code match.
bool IsLetter(int code, char lower)
{
    // Setting bit 32 maps 'V' (86) to 'v' (118) and leaves 'v' as it is.
    return (code | 32) == lower;
}

// The fields take only what the keyboard types as printable ASCII: a first byte below 32, read as a
// signed char, is a control character or part of a multi-byte sequence.
bool TypesNothing(const IKeyPress& key)
{
    return static_cast<signed char>(key.utf8[0]) < 32;
}

// A whole, finite number in the "C" notation, whatever the process locale says.
bool ReadWholeNumber(const std::string& text, double& out)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // A leading plus reads as in strtod, but only before a digit or point.
    if (first != last && *first == '+')
    {
        // from_chars accepts no leading plus, so it is skipped here. The sign check after it keeps
        // "+-5" from being read as -5.
        ++first;
        if (first != last && (*first == '+' || *first == '-'))
            return false;
    }
    if (first == last)
        return false;
    double value = 0.0;
    // The fixed format takes no exponent: "1e3" stops at the 'e' and fails the end test. A lone
    // "-" gives an error, and the finite test is needed because from_chars also reads "inf" and
    // "nan".
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (error != std::errc() || end != last || !std::isfinite(value))
        return false;
    out = value;
    return true;
}
} // namespace

bool TubrixGUIControl::OnKeyDown(float, float, const IKeyPress& key)
{
    // The order decides who gets the key: an open number entry goes before a field that is still
    // marked focused, and the script editor comes last. False tells the caller that nobody took
    // it.
    if (numberEntry.field >= 0)
        return NumberEntryKey(key);
    if (designNameField.focused)
        return TextFieldKey(designNameField, key, callbacks.setDesignName);
    if (designDescriptionField.focused)
        return TextFieldKey(designDescriptionField, key, callbacks.setDesignDescription);
    if (!playerView && scriptEditor.focused)
        return ScriptEditorKey(key);
    return false;
}

// Returns true for every key, so while the entry is open nothing typed reaches the fields or the
// script.
bool TubrixGUIControl::NumberEntryKey(const IKeyPress& key)
{
    std::string& text = numberEntry.text;
    switch (KeyCode(key))
    {
    case kEnter:
        CommitNumberEntry();
        return true;
    case kEscape:
        numberEntry.field = -1;
        text.clear();
        SetDirty(false);
        return true;
    case kBackspace:
        if (!text.empty())
            text.pop_back();
        SetDirty(false);
        return true;
    default:
        break;
    }
    if (key.C || key.A || key.utf8[0] == '\0')
        return true;
    // A sign is taken only as the first character and only one point is allowed: "-12.5" can be
    // typed, while the minus in "1-" is dropped. Unfinished texts such as "-" are possible and are
    // turned down on commit.
    const char c = key.utf8[0];
    bool take = false;
    if (c >= '0' && c <= '9')
        take = true;
    else if (c == '+' || c == '-')
        take = text.empty();
    else if (c == '.')
        take = text.find('.') == std::string::npos;
    if (take)
    {
        text.push_back(c);
        SetDirty(false);
    }
    return true;
}

void TubrixGUIControl::CommitNumberEntry()
{
    if (numberEntry.field < 0)
        return;
    double number = 0.0;
    // An empty or unreadable text leaves the value as it was; the entry closes either way.
    if (!numberEntry.text.empty() && ReadWholeNumber(numberEntry.text, number))
    {
        const int field = numberEntry.field;
        if (field == 0 || field == 1)
        {
            SetTrim(field == 0, number);
        }
        else if (field >= 2 && field <= 7)
        {
            // Fields 2..7 map to sections 0..5, so field 5 sets section 3.
            const int section = field - 2;
            const double g = std::fmin(std::fmax(number, -60.0), 60.0);
            double& stored = sectionBypassGains[static_cast<std::size_t>(section)];
            // Compared after clamping: typing 75 while 60 is stored changes nothing and makes no
            // callback.
            if (g != stored)
            {
                stored = g;
                if (callbacks.setSectionBypassGain)
                    callbacks.setSectionBypassGain(section, g);
                SetDirty(false);
            }
        }
    }
    numberEntry.field = -1;
    numberEntry.text.clear();
    SetDirty(false);
}

void TubrixGUIControl::SetTrim(bool isInput, double db)
{
    // The two trims share the upper limit but not the lower: -40 becomes -24 for the input and
    // stays -40 for the output.
    const double v = isInput ? std::fmin(std::fmax(db, -24.0), 24.0) : std::fmin(std::fmax(db, -120.0), 24.0);
    double& stored = isInput ? inputTrimDb : outputTrimDb;
    if (v == stored)
        return;
    stored = v;
    if (callbacks.setTrim)
        callbacks.setTrim(isInput, v);
    SetDirty(false);
}

bool TubrixGUIControl::TextFieldKey(TextField& field, const IKeyPress& key,
                                    const EditorCallbacks::TextFunction& onChange)
{
    std::string& text = field.text;
    // Works on a local caret moved to a code-point start, so no edit below can cut a UTF-8
    // sequence; changed() writes it back.
    std::uint64_t c = editor_utf8::SnapBack(text, field.caret);
    auto changed = [&] {
        // The caret is stored before the callback because the callback may alter the text, and the
        // caller may then correct the caret.
        field.caret = c;
        if (onChange)
            onChange(text);
        SetDirty(false);
    };

    switch (KeyCode(key))
    {
    case kEnter:
    case kEscape:
        field.focused = false;
        SetDirty(false);
        return true;
    case kBackspace:
        if (c > 0)
        {
            // Removes the whole code point, so a two-byte character goes with one key press.
            const std::uint64_t start = editor_utf8::PreviousStart(text, c);
            text.erase(start, c - start);
            c = start;
            changed();
        }
        else
        {
            field.caret = 0;
        }
        return true;
    case kDelete:
        if (c < text.size())
            text.erase(c, editor_utf8::NextStart(text, c) - c);
        changed();
        return true;
    case kLeft:
        field.caret = editor_utf8::PreviousStart(text, c);
        SetDirty(false);
        return true;
    case kRight:
        field.caret = editor_utf8::NextStart(text, c);
        SetDirty(false);
        return true;
    default:
        break;
    }
    if (key.C || key.A || TypesNothing(key))
        return true;
    const std::size_t n = std::strlen(key.utf8);
    // The copy must be made before the insertion; comparing with it after the callback is how a
    // refusal is noticed.
    const std::string before = text;
    const std::uint64_t at = c;
    text.insert(c, key.utf8, n);
    c += n;
    changed();
    // The plug-in sets the text back when the insertion would take the design past the file limit.
    if (text == before)
    {
        field.caret = at;
        ShowDesignSizeNotice();
    }
    return true;
}

bool TubrixGUIControl::ScriptEditorKey(const IKeyPress& key)
{
    ScriptEditorState& s = scriptEditor;
    const int code = KeyCode(key);

    if (key.C)
    {
        if (IsLetter(code, 'a'))
        {
            // A selection is the whole text or nothing, so one flag describes it, and copy and cut
            // do nothing without it.
            s.allSelected = true;
            s.caret = s.text.size();
            ScrollScriptToCaret();
            SetDirty(false);
            return true;
        }
        if (IsLetter(code, 'c'))
        {
            if (s.allSelected && GetUI())
                GetUI()->SetTextInClipboard(s.text.c_str());
            return true;
        }
        if (IsLetter(code, 'x'))
        {
            if (s.allSelected)
            {
                if (GetUI())
                    GetUI()->SetTextInClipboard(s.text.c_str());
                InsertScriptText("");
            }
            return true;
        }
        if (IsLetter(code, 'v'))
        {
            WDL_String clip;
            if (GetUI() && GetUI()->GetTextFromClipboard(clip))
                InsertScriptText(clip.Get());
            return true;
        }
    }

    std::string& text = s.text;
    const std::uint64_t n = text.size();
    std::uint64_t c = editor_utf8::SnapBack(text, s.caret);

    // Logical lines: bytes between line feeds, ignoring the wrapping.
    auto lastFeedBefore = [&](std::uint64_t end, std::uint64_t& at) {
        // Looks only at bytes before end: a caret standing on a line feed belongs to the line
        // which that feed closes.
        for (std::uint64_t i = end; i > 0; --i)
            if (text[i - 1] == '\n')
            {
                at = i - 1;
                return true;
            }
        return false;
    };
    auto firstFeedFrom = [&](std::uint64_t from, std::uint64_t& at) {
        // Includes the byte at from, so End pressed on a line feed leaves the caret in place.
        const std::size_t f = text.find('\n', from);
        if (f == std::string::npos)
            return false;
        at = f;
        return true;
    };

    switch (code)
    {
    case kEnter:
        InsertScriptText("\n");
        break;
    case kBackspace:
    case kDelete:
        if (s.allSelected)
        {
            InsertScriptText("");
        }
        else if (code == kBackspace ? c > 0 : c < n)
        {
            const std::uint64_t from = code == kBackspace ? editor_utf8::PreviousStart(text, c) : c;
            const std::uint64_t to = code == kBackspace ? c : editor_utf8::NextStart(text, c);
            const std::string before = text;
            text.erase(from, to - from);
            // Set before the callback, as in the text fields; a refusal below puts back the old
            // caret.
            s.caret = from;
            if (callbacks.setUserControlsScript)
                callbacks.setUserControlsScript(text);
            // Removing a comment mark can declare a control whose value would not fit: set back.
            if (text == before)
            {
                s.caret = c;
                ShowDesignSizeNotice();
            }
            // The display lines hold byte offsets into the text, so they are rebuilt after the
            // callback, from the text that was finally kept.
            LayoutScriptLines();
        }
        break;
    case kLeft:
        s.allSelected = false;
        s.caret = editor_utf8::PreviousStart(text, c);
        break;
    case kRight:
        s.allSelected = false;
        s.caret = editor_utf8::NextStart(text, c);
        break;
    case kUp:
    case kDown:
    {
        s.allSelected = false;
        std::uint64_t p = 0;
        const bool hasP = lastFeedBefore(c, p);
        const std::uint64_t lineStart = hasP ? p + 1 : 0;
        // Takes "abcd", a feed and "xyz" as example. Up from offset 7 is column 2 of a line
        // starting at 5 and goes to offset 2. Down from offset 4 would be 5 + 4 = 9 and is held to
        // the text's end, 8.
        const std::uint64_t column = c - lineStart;
        std::uint64_t target = c;
        if (code == kUp)
        {
            // On the first line Up leaves the caret where it is, as Down does on the last.
            if (hasP)
            {
                std::uint64_t q = 0;
                const std::uint64_t previousStart = lastFeedBefore(p, q) ? q + 1 : 0;
                // p is the feed that ends the previous line, so a shorter line puts the caret at
                // its end.
                target = std::min(p, previousStart + column);
            }
        }
        else
        {
            std::uint64_t q = 0;
            if (c < n && firstFeedFrom(c, q))
            {
                std::uint64_t r = 0;
                // When the feed is the last byte, the line after it is empty and the caret goes to
                // the end of the text.
                const bool hasR = q + 1 < n && firstFeedFrom(q + 1, r);
                target = std::min(hasR ? r : n, q + 1 + column);
            }
        }
        // Columns count bytes: the same column may fall inside a character of the other line.
        s.caret = editor_utf8::SnapBack(text, target);
        break;
    }
    case kHome:
    {
        s.allSelected = false;
        std::uint64_t p = 0;
        s.caret = lastFeedBefore(c, p) ? p + 1 : 0;
        break;
    }
    case kEnd:
    {
        s.allSelected = false;
        std::uint64_t q = 0;
        s.caret = firstFeedFrom(c, q) ? q : n;
        break;
    }
    default:
        // Returning here skips the scroll and redraw and leaves the key to the caller; control
        // combinations not handled above end up here too.
        if (key.C || key.A || TypesNothing(key))
            return false;
        InsertScriptText(key.utf8);
        break;
    }
    // Reached by the keys that moved the caret or edited the text, after their case has settled
    // the caret.
    ScrollScriptToCaret();
    SetDirty(false);
    return true;
}
