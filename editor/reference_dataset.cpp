#include "editor/reference_dataset.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <numeric>
#include <sstream>
#include <system_error>

#include "platform/system/c_locale_numbers.h"
#include "platform/system/utf8_path.h"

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

// Hands out the lines of a stream in blocks, so that no line (a file without line breaks, a device that
// never ends) is read further than the size limit allows.
class LineReader
{
public:
    explicit LineReader(std::istream& in) : in(in) {}

    // The next line without its LF; false at the end, on a read error (Failed) or past the limit (TooLarge).
    bool Next(std::string& line)
    {
        line.clear();
        bool any = false;
        for (;;)
        {
            if (pos == end && !Fill())
                return any && !tooLarge && !failed;
            any = true;
            const char* start = buffer + pos;
            const void* lf = std::memchr(start, '\n', end - pos);
            const std::size_t n = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : end - pos;
            line.append(start, n);
            pos += n;
            if (lf)
            {
                ++pos;
                return true;
            }
        }
    }

    bool TooLarge() const { return tooLarge; }
    bool Failed() const { return failed; }

private:
    bool Fill()
    {
        if (tooLarge || failed || !in)
            return false;
        in.read(buffer, sizeof(buffer));
        end = static_cast<std::size_t>(in.gcount());
        pos = 0;
        if (in.bad())
        {
            failed = true;
            return false;
        }
        total += end;
        if (total > kMaxReferenceDatasetBytes)
        {
            tooLarge = true;
            return false;
        }
        return end > 0;
    }

    std::istream& in;
    char buffer[65536];
    std::size_t pos = 0;
    std::size_t end = 0;
    std::uint64_t total = 0;
    bool tooLarge = false;
    bool failed = false;
};

bool ParseLines(std::istream& in, ReferenceDataset& dataset, std::string& error)
{
    std::vector<double> xs;
    std::vector<double> ys;
    bool headerSkipped = false;
    std::uint64_t lineNumber = 0;
    auto reader = std::make_unique<LineReader>(in);
    std::string line;
    while (reader->Next(line))
    {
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
    if (reader->TooLarge())
    {
        error = kTooLarge;
        return false;
    }
    if (reader->Failed())
    {
        error = kOpenFailed;
        return false;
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
    std::error_code ec;
    const std::filesystem::path file = PathFromUtf8(path);
    if (path.empty() || std::filesystem::is_directory(file, ec))
    {
        error = kOpenFailed;
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open())
    {
        error = kOpenFailed;
        return false;
    }
    // A regular file's size is known before anything is read: refuse an oversized one at once.
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > kMaxReferenceDatasetBytes)
    {
        error = kTooLarge;
        return false;
    }
    return ParseLines(in, dataset, error);
}

bool ParseReferenceDatasetText(const std::string& text, ReferenceDataset& dataset, std::string& error)
{
    if (text.size() > kMaxReferenceDatasetBytes)
    {
        error = kTooLarge;
        return false;
    }
    std::istringstream in(text);
    return ParseLines(in, dataset, error);
}
