#pragma once
// The editor's own text editing state: the design name and description fields, the inline number
// entry, the user-controls script editor, and the drawn position of the two-position switches.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/irect.h"
#include "platform/graphics/itext.h"

// The footer notice after text the plug-in refused because the design would no longer fit a design file.
inline constexpr const char* kDesignSizeNoticeText =
    "Text not added: the design would be too large for a design file (at most 1 MiB)";
// How long the notice stays: 5 s of 20 ms idle ticks.
inline constexpr int kFooterNoticeTicks = 250;

// A one-line UTF-8 field of the top bar. The caret always sits at a code-point start within the text.
struct TextField
{
    std::string text;
    std::uint64_t caret = 0;
    bool focused = false;
    IRECT rect;
};

// The inline number entry of the trims (field 0 input, 1 output) and the bypass gains (2..7 for
// sections 0..5); field -1 while none is open.
struct NumberEntry
{
    std::string text;
    std::int32_t field = -1;
};

// One display line of the wrapped script.
struct ScriptLine
{
    std::uint64_t start = 0;
    std::uint64_t length = 0;     // bytes, the line feed not counted
    std::uint64_t lineNumber = 1; // 1-based logical line

    bool operator==(const ScriptLine&) const = default;
};

struct ScriptEditorState
{
    static constexpr std::uint64_t kMaxTypedBytes = 16384;

    std::string text;
    std::uint64_t caret = 0;
    bool focused = true;
    bool allSelected = false;
    IRECT areaRect; // text area including the line-number gutter
    IRECT textRect; // right of the gutter
    float charWidth = 0.f;
    float lineHeight = 18.f;
    std::int32_t firstLine = 0;
    // Set where the caret moved or the text changed; the next draw brings the caret into view once, with
    // the geometry it has just set, and leaves the view where the wheel puts it after that.
    bool scrollToCaretPending = true;
    std::vector<ScriptLine> lines;
    IText font;
};

// Whole display lines the script area holds (at least one).
std::int32_t ScriptVisibleLines(const ScriptEditorState& s);

// The drawn position (0..1) of a two-position switch; its target follows the state it shows.
struct SwitchAnimation
{
    float position = 0.f;
};
