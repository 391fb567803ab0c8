#pragma once

#include <string>
#include <vector>

// One design file, or the embedded design under its resource address, as a preset list shows it.
struct PresetEntry
{
    std::string path;
    std::string name;

    PresetEntry();
    PresetEntry(std::string path, std::string name);
    ~PresetEntry();
    PresetEntry(const PresetEntry&);
    PresetEntry(PresetEntry&&) noexcept;
    PresetEntry& operator=(const PresetEntry&);
    PresetEntry& operator=(PresetEntry&&) noexcept;

    bool operator==(const PresetEntry&) const = default;
};

enum class PresetCollection : int
{
    Factory = 0, // the factory folder plus the embedded design
    User = 1,    // the user folder
};

// Rebuilds `entries` from the collection's folder: every regular ".tbx" file (any letter case) that reads as
// a valid design, plus the embedded design for the factory collection, sorted by PresetEntryLess. Files that
// fail are left out silently. True when the folder could be listed, else whether anything was found.
bool ScanPresetCollection(PresetCollection collection, const std::string& factoryFolder,
                          const std::string& userFolder, std::vector<PresetEntry>& entries);

// By name with ASCII letters folded to lower case, then by path; both compared byte-wise unsigned.
bool PresetEntryLess(const PresetEntry& a, const PresetEntry& b);
