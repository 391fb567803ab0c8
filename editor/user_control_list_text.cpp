#include "editor/user_control_list_text.h"

#include <cstdint>
#include <vector>

#include "editor/utf8_text.h"

std::string ShortenNameToWidth(const std::string& name, float room,
                               const std::function<float(const std::string&)>& measure)
{
    if (measure(name) <= room)
        return name;
    // Prefix lengths that end on a character boundary, shortest first; starts[0] is the empty prefix.
    std::vector<std::uint64_t> starts;
    for (std::uint64_t p = 0; p < name.size(); p = editor_utf8::NextStart(name, p))
        starts.push_back(p);
    static const std::string kEllipsis = "...";
    // The largest j in 1..m-1 whose prefix plus "..." fits.
    std::size_t lo = 1;
    std::size_t hi = starts.size();
    std::size_t best = 0;
    while (lo < hi)
    {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (measure(name.substr(0, starts[mid]) + kEllipsis) <= room)
        {
            best = mid;
            lo = mid + 1;
        }
        else
        {
            hi = mid;
        }
    }
    if (best > 0)
        return name.substr(0, starts[best]) + kEllipsis;
    return measure(kEllipsis) <= room ? kEllipsis : std::string();
}
