#include "design/design_file.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <ios>
#include <sstream>

#include <nlohmann/json.hpp>

#include "design/design_json.h"
#include "platform/system/embedded_resources.h"
#include "platform/system/file_replace.h"
#include "platform/system/message_text.h"
#include "platform/system/utf8_path.h"

using nlohmann::json;

namespace {

constexpr const char* kReadPrefix = "Could not read Tubrix design: ";

// The library we build against predates this text for an empty input; users see the same message either way.
constexpr const char* kEmptyInputText =
    "[json.exception.parse_error.101] parse error at line 1, column 1: attempting to parse an empty input; "
    "check that your input string or stream contains the expected JSON";

bool Fail(std::string& error, std::string message)
{
    error = std::move(message);
    return false;
}

// The longest text the library writes for a finite double: sign, 17 digits, point, "e-" and three
// exponent digits (-1.2345678901234567e-308).
constexpr std::size_t kWidestDoubleText = 24;
constexpr std::size_t kWidestDnaByteText = 3;

std::size_t NumberTextLength(double value)
{
    return json(value).dump().size();
}

std::size_t DnaByteTextLength(std::uint8_t value)
{
    return value >= 100 ? 3 : value >= 10 ? 2 : 1;
}

} // namespace

bool LoadDesignFile(const std::string& path, Design& out, std::string& error)
{
    namespace fs = std::filesystem;
    // Only regular files: a folder would throw from inside the parser and a FIFO would block the caller.
    std::error_code ec;
    const fs::file_status status = fs::status(PathFromUtf8(path), ec);
    if (ec || !fs::is_regular_file(status))
        return Fail(error, "Could not open design file");

    std::ifstream stream(PathFromUtf8(path), std::ios::binary);
    if (stream.fail())
        return Fail(error, "Could not open design file");

    try
    {
        // Reading stops once past the limit, so a file that grows meanwhile is refused too.
        std::string bytes;
        char chunk[65536];
        while (bytes.size() <= kMaxDesignFileBytes)
        {
            stream.read(chunk, sizeof chunk);
            bytes.append(chunk, static_cast<std::size_t>(stream.gcount()));
            if (stream.bad())
                return Fail(error, std::string(kReadPrefix) + "input/output error");
            if (stream.eof())
                break;
        }
        if (bytes.size() > kMaxDesignFileBytes)
            return Fail(error, std::string(kReadPrefix) + "file is too large");
        if (bytes.empty())
            return Fail(error, std::string(kReadPrefix) + kEmptyInputText);

        // One value is read; text after it is left alone, as the stream extraction does.
        std::istringstream text(std::move(bytes));
        json doc;
        text >> doc;
        // A file within the limit may still hold a design that, written back with its numbers moved,
        // would not be: such a design is refused here rather than held and then not saved.
        Design read;
        if (!DesignFromJson(doc, read, error))
            return false;
        if (!DesignFitsFileLimit(read, error))
            return Fail(error, std::string(kReadPrefix) + error);
        out = std::move(read);
        return true;
    }
    catch (const json::exception& e)
    {
        return Fail(error, std::string(kReadPrefix) + LibraryMessageText(e.what()));
    }
    catch (const std::ios_base::failure& e)
    {
        return Fail(error, std::string(kReadPrefix) + LibraryMessageText(e.what()));
    }
}

std::string DesignFileText(const Design& design)
{
    return DesignToJson(design).dump(2, ' ', false, json::error_handler_t::strict) + "\n";
}

std::size_t DesignFileBytesAtMost(const Design& design)
{
    std::size_t bytes = DesignToJson(design).dump(2, ' ', false, json::error_handler_t::replace).size() + 1;
    for (const std::uint8_t b : design.dna)
        bytes += kWidestDnaByteText - DnaByteTextLength(b);
    auto widen = [&bytes](double value) {
        const std::size_t written = NumberTextLength(value);
        if (written < kWidestDoubleText)
            bytes += kWidestDoubleText - written;
    };
    for (const double v : design.knobs)
        widen(v);
    for (const double v : design.bypassGainDb)
        widen(v);
    widen(design.inputGainDb);
    widen(design.outputGainDb);
    for (const double v : design.playerControlValues)
        widen(v);
    return bytes;
}

bool DesignFitsFileLimit(const Design& design, std::string& error)
{
    if (DesignFileBytesAtMost(design) > kMaxDesignFileBytes)
        return Fail(error, kDesignTooLargeText);
    error.clear();
    return true;
}

bool DesignEditFitsFileLimit(const Design& before, const Design& after)
{
    const std::size_t grown = DesignFileBytesAtMost(after);
    return grown <= kMaxDesignFileBytes || grown <= DesignFileBytesAtMost(before);
}

bool SaveDesignFile(const std::string& path, const Design& design, std::string& error)
{
    if (!ValidateDesign(design, error))
        return false;
    // Nothing is written that could not be read back.
    if (!DesignFitsFileLimit(design, error))
        return false;
    std::string text;
    try
    {
        text = DesignFileText(design);
    }
    catch (const json::exception& e)
    {
        return Fail(error, std::string("Could not serialize Tubrix design: ") + LibraryMessageText(e.what()));
    }
    switch (AtomicReplaceFile(path, text))
    {
    case FileReplaceResult::Replaced:
        error.clear();
        return true;
    case FileReplaceResult::CreateFailed:
        return Fail(error, "Could not create design file");
    case FileReplaceResult::WriteFailed:
        break;
    }
    return Fail(error, "Could not write design file");
}

bool LoadFactoryDefaultDesign(Design& out, std::string& error)
{
    const EmbeddedResource resource = FindEmbeddedResource("TUBRIX_DEFAULT_PRESET");
    // Anything shorter than 8 bytes cannot be a design and counts as missing.
    if (!resource || resource.size < 8)
        return Fail(error, "factory preset resource is unavailable");
    try
    {
        const char* first = reinterpret_cast<const char*>(resource.data);
        const json doc = json::parse(first, first + resource.size);
        return DesignFromJson(doc, out, error);
    }
    catch (const std::exception& e)
    {
        return Fail(error, LibraryMessageText(e.what()));
    }
}

bool LoadDesignAt(const std::string& path, Design& out, std::string& error)
{
    return path == kFactoryDefaultAddress ? LoadFactoryDefaultDesign(out, error) : LoadDesignFile(path, out, error);
}
