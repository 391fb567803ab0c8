/*
 * Builds the sorted preset list of one collection. ScanPresetCollection empties the caller's list
 * and has ListFolder append an entry for each file that passes the type, extension, UTF-8 and load
 * checks. For the factory collection it then adds the embedded design if it is not listed yet, and
 * finally sorts with PresetEntryLess. Nothing is kept between calls, so a scan loads each
 * candidate design again to learn whether it is valid and what it is called.
 */
#include "design/preset_collection.h"

#include <algorithm>
#include <filesystem>

#include "design/design_file.h"
#include "platform/system/utf8_path.h"

namespace fs = std::filesystem;

PresetEntry::PresetEntry() = default;
PresetEntry::PresetEntry(std::string entryPath, std::string entryName)
    : path(std::move(entryPath)), name(std::move(entryName))
{
}
PresetEntry::~PresetEntry() = default;
PresetEntry::PresetEntry(const PresetEntry&) = default;
PresetEntry::PresetEntry(PresetEntry&&) noexcept = default;
PresetEntry& PresetEntry::operator=(const PresetEntry&) = default;
PresetEntry& PresetEntry::operator=(PresetEntry&&) noexcept = default;

namespace {

// Paths end up in the host's state document, whose writer refuses text that is not UTF-8.
bool IsValidUtf8(const std::string& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end)
    {
        const unsigned char c = *p;
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (c < 0x80)
        {
            ++p;
            continue;
        }
        // Lead bytes start at 0xC2 because 0xC0 and 0xC1 could only encode values below 0x80,
        // which belong in a single byte. That is why the range check below has no case for length
        // 2.
        if (c >= 0xC2 && c <= 0xDF)
        {
            length = 2;
            code = c & 0x1Fu;
        }
        else if (c >= 0xE0 && c <= 0xEF)
        {
            length = 3;
            code = c & 0x0Fu;
        }
        else if (c >= 0xF0 && c <= 0xF4)
        {
            length = 4;
            code = c & 0x07u;
        }
        else
            return false;
        // Must come before the loop, which reads p[1] up to p[length - 1]; a sequence cut off by
        // the end of the text fails here.
        if (static_cast<std::size_t>(end - p) < length)
            return false;
        for (std::size_t i = 1; i < length; ++i)
        {
            if ((p[i] & 0xC0u) != 0x80u)
                return false;
            code = (code << 6) | (p[i] & 0x3Fu);
        }
        // Rejects overlong forms, surrogates and values past the Unicode range. E0 80 80 decodes
        // to 0, below 0x800, and ED A0 80 decodes to 0xD800, so both fail although their bytes
        // have the right shape.
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        p += length;
    }
    return true;
}

std::string LowerAsciiExtension(const fs::path& fileName)
{
    std::string extension = Utf8FromPath(fileName.extension());
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

unsigned char FoldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// -1, 0 or 1 for a before, equal to or after b, byte-wise unsigned, optionally folding ASCII letters.
int CompareBytes(const std::string& a, const std::string& b, bool fold)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
    {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (fold)
        {
            x = FoldAscii(x);
            y = FoldAscii(y);
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one text is a prefix of the other the shorter sorts first, so "Amp" comes before "Amp
    // 2".
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

void ListFolder(const std::string& folder, std::vector<PresetEntry>& entries, bool& opened)
{
    std::error_code ec;
    // With the error_code overload a missing or unreadable folder returns with `opened` unchanged
    // instead of throwing.
    fs::directory_iterator it(PathFromUtf8(folder), ec);
    if (ec)
        return;
    opened = true;
    // An error while advancing ends the listing; what was found so far stays.
    for (; it != fs::directory_iterator(); it.increment(ec))
    {
        if (ec)
            break;
        const fs::directory_entry& entry = *it;
        std::error_code typeError;
        // symlink_status does not follow links, so a link to a design file is skipped like a
        // folder is.
        const fs::file_status status = entry.symlink_status(typeError);
        if (typeError || !fs::is_regular_file(status))
            continue;
        const fs::path fileName = entry.path().filename();
        if (LowerAsciiExtension(fileName) != ".tbx")
            continue;
        const std::string path = Utf8FromPath(entry.path());
        if (!IsValidUtf8(path))
            continue;
        Design design;
        std::string error;
        if (!LoadDesignFile(path, design, error))
            continue;
        // A design without a name is shown under its file name without the extension, so
        // "Lead.tbx" becomes "Lead".
        entries.emplace_back(path, design.name.empty() ? Utf8FromPath(fileName.stem()) : design.name);
    }
}

} // namespace

bool PresetEntryLess(const PresetEntry& a, const PresetEntry& b)
{
    // "lead" and "Lead" tie here, as do two files holding the same design name. The path then
    // decides, which keeps the order independent of how the folder happened to be enumerated,
    // since std::sort is not stable.
    const int byName = CompareBytes(a.name, b.name, true);
    if (byName != 0)
        return byName < 0;
    return CompareBytes(a.path, b.path, false) < 0;
}

bool ScanPresetCollection(PresetCollection collection, const std::string& factoryFolder,
                          const std::string& userFolder, std::vector<PresetEntry>& entries)
{
    entries.clear();
    const std::string& folder = collection == PresetCollection::User ? userFolder : factoryFolder;
    bool opened = false;
    if (!folder.empty())
        ListFolder(folder, entries, opened);

    // The address check keeps the embedded design from appearing twice. If it cannot be loaded,
    // the list simply goes without it.
    if (collection == PresetCollection::Factory)
    {
        const bool listed = std::any_of(entries.begin(), entries.end(),
                                        [](const PresetEntry& e) { return e.path == kFactoryDefaultAddress; });
        if (!listed)
        {
            Design design;
            std::string error;
            if (LoadFactoryDefaultDesign(design, error))
                entries.emplace_back(kFactoryDefaultAddress, design.name);
        }
    }
    std::sort(entries.begin(), entries.end(), PresetEntryLess);
    // An empty folder that opened still counts as success, and a factory scan without a folder
    // succeeds through the embedded design alone.
    return opened || !entries.empty();
}
