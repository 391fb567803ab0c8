/*
 * Text helpers of the script compiler: one trims a line or a part of it, the other reads quoted
 * names.
 */
#include "design/user_control_script.h"

namespace {

bool IsTrimmed(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

bool IsSpace(char ch)
{
    return IsTrimmed(ch) || ch == '\v' || ch == '\f';
}

} // namespace

// For text that is all whitespace `first` meets `last` and the result is empty.
std::string TrimWhitespace(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsTrimmed(text[first]))
        ++first;
    while (last > first && IsTrimmed(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// On failure `position` may have advanced and `out` may hold partial text, so neither should be
// used then.
bool ReadQuotedString(const std::string& text, std::uint64_t& position, std::string& out)
{
    out.clear();
    while (position < text.size() && IsSpace(text[position]))
        ++position;
    if (position >= text.size() || text[position] != '"')
        return false;
    ++position;
    for (;;) {
        if (position >= text.size())
            return false;
        const char ch = text[position++];
        if (ch == '"')
            break;
        if (ch != '\\') {
            out += ch;
            continue;
        }
        if (position >= text.size()) {
            // A backslash that ends the text is kept as it is; the string is still unclosed.
            out += ch;
            return false;
        }
        const char escaped = text[position++];
        // Only \n has a special meaning; other escapes yield the character itself, which is how a
        // quote or a backslash gets into a name.
        out += escaped == 'n' ? '\n' : escaped;
    }
    // Runs after the escapes are resolved, so a string holding just \n counts as blank.
    for (const char ch : out) {
        if (!IsTrimmed(ch))
            return true;
    }
    return false;
}
