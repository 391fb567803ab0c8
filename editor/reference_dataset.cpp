#include "editor/reference_dataset.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <string_view>
#include <system_error>

#include "platform/system/c_locale_numbers.h"
#include "platform/system/regular_file.h"

namespace
{
constexpr const char* kOpenFailed = "Could not open the selected reference dataset.";
constexpr const char* kNotFinite = "Reference dataset values must be finite numbers.";
constexpr const char* kTooFew = "A reference dataset must contain at least two numeric x,y points.";
constexpr const char* kTooLarge = "Reference dataset is too large";

std::string RowMessage(std::uint64_t line)
{
    return "Invalid reference dataset row " + std::to_string(line) + ". Expected two numeric columns: x, y.";
}

bool IsBlankChar(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// White space between the numbers of a row, once the separators became spaces.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// strtod in the "C" locale, for the one case from_chars leaves open: a number too large or too small
// for a double, which still has a value (infinity or a denormal/zero) that the finiteness rule judges.
double OutOfRangeValue(const char* begin, const char* end)
{
    const std::string token(begin, end);
    return CLocaleStrtod(token.c_str(), nullptr);
}

// Reads one number in decimal notation (optional sign, digits with an optional point, optional exponent;
// "inf" and "nan" count as numbers) after optional white space. Locale-independent.
bool ReadNumber(const char*& p, const char* end, double& value)
{
    while (p < end && IsSpace(*p))
        ++p;
    const char* start = p;
    if (start < end && *start == '+')
    {
        ++start;
        if (start < end && (*start == '+' || *start == '-'))
            return false;
    }
    if (start >= end)
        return false;
    double v = 0.0;
    const auto result = std::from_chars(start, end, v, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        v = OutOfRangeValue(p, result.ptr);
    else if (result.ec != std::errc())
        return false;
    value = v;
    p = result.ptr;
    return true;
}

bool ParseRow(std::string& line, double& x, double& y)
{
    for (char& c : line)
        if (c == ',' || c == ';' || c == '\t')
            c = ' ';
    const char* p = line.data();
    const char* end = p + line.size();
    return ReadNumber(p, end, x) && ReadNumber(p, end, y);
}

bool ParseLines(std::string_view text, ReferenceDataset& dataset, std::string& error)
{
    std::vector<double> xs;
    std::vector<double> ys;
    bool headerSkipped = false;
    std::uint64_t lineNumber = 0;
    std::string line;
    std::size_t pos = 0;
    while (pos < text.size())
    {
        const std::size_t lf = text.find('\n', pos);
        const std::size_t lineEnd = lf == std::string_view::npos ? text.size() : lf;
        line.assign(text.data() + pos, lineEnd - pos);
        pos = lf == std::string_view::npos ? text.size() : lf + 1;
        ++lineNumber;
        // Spreadsheets often start their CSV exports with a UTF-8 byte order mark; it is no part of x.
        if (lineNumber == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        const auto first = std::find_if_not(line.begin(), line.end(), IsBlankChar);
        if (first == line.end() || *first == '#')
            continue;
        double x = 0.0;
        double y = 0.0;
        if (!ParseRow(line, x, y))
        {
            if (xs.empty() && !headerSkipped)
            {
                headerSkipped = true;
                continue;
            }
            error = RowMessage(lineNumber);
            return false;
        }
        if (!std::isfinite(x) || !std::isfinite(y))
        {
            error = kNotFinite;
            return false;
        }
        if (xs.size() >= kMaxReferenceDatasetPoints)
        {
            error = kTooLarge;
            return false;
        }
        xs.push_back(x);
        ys.push_back(y);
    }
    if (xs.size() < 2)
    {
        error = kTooFew;
        return false;
    }

    std::vector<std::size_t> order(xs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return xs[a] < xs[b]; });
    ReferenceDataset sorted;
    sorted.x.reserve(order.size());
    sorted.y.reserve(order.size());
    for (const std::size_t i : order)
    {
        sorted.x.push_back(xs[i]);
        sorted.y.push_back(ys[i]);
    }
    dataset = std::move(sorted);
    return true;
}
} // namespace

bool ParseReferenceDataset(const std::string& path, ReferenceDataset& dataset, std::string& error)
{
    // Only a regular file is read, opened without blocking: a FIFO, a device or a folder chosen in the
    // dialog would otherwise hold the UI thread (and a host's with it) until something wrote to it.
    std::string bytes;
    switch (path.empty() ? RegularFileRead::Missing : ReadRegularFile(path, static_cast<std::size_t>(kMaxReferenceDatasetBytes), bytes))
    {
    case RegularFileRead::Read:
        return ParseLines(bytes, dataset, error);
    case RegularFileRead::TooLarge:
        error = kTooLarge;
        return false;
    case RegularFileRead::Missing:
    case RegularFileRead::Unreadable:
    case RegularFileRead::NotAFile:
        break;
    }
    error = kOpenFailed;
    return false;
}

bool ParseReferenceDatasetText(const std::string& text, ReferenceDataset& dataset, std::string& error)
{
    if (text.size() > kMaxReferenceDatasetBytes)
    {
        error = kTooLarge;
        return false;
    }
    return ParseLines(text, dataset, error);
}
