/*
 * Writes and checks the fixed 20-character UTC time text. Both fallback texts of
 * CurrentUtcTimestamp have the form IsValidUtcTimestamp accepts.
 */
#include "design/timestamp.h"

#include <chrono>
#include <ctime>

std::string CurrentUtcTimestamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds =
        static_cast<std::time_t>(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
    std::tm parts{};
    // gmtime_r fills the local `parts`, so concurrent callers share no static buffer.
    if (gmtime_r(&seconds, &parts) == nullptr)
        return "1970-01-01T00:00:00Z";
    char text[32] = {};
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts) == 0)
        return "1970-01-01T00:00:00Z";
    return text;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Both characters must already be known to be digits, and `at + 1` must lie inside the text.
int TwoDigits(const std::string& text, std::size_t at)
{
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

} // namespace

bool IsValidUtcTimestamp(const std::string& text)
{
    // The exact length makes the fixed offsets below valid.
    if (text.size() != 20)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        switch (i)
        {
        case 4:
        case 7:
            if (text[i] != '-') return false;
            break;
        case 10:
            if (text[i] != 'T') return false;
            break;
        case 13:
        case 16:
            if (text[i] != ':') return false;
            break;
        case 19:
            if (text[i] != 'Z') return false;
            break;
        default:
            if (!IsDigit(text[i])) return false;
        }
    }
    const int month = TwoDigits(text, 5);
    const int day = TwoDigits(text, 8);
    const int hour = TwoDigits(text, 11);
    const int minute = TwoDigits(text, 14);
    const int second = TwoDigits(text, 17);
    // Hour, minute and second need no lower bound because two digits cannot be negative. A leap
    // second written as 60 is refused, and any four-digit year passes.
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 && second <= 59;
}
