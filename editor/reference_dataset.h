#pragma once
// A reference curve loaded from a text file, shown on one plot; never saved.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ReferenceDataset
{
    std::vector<double> x;
    std::vector<double> y;
};

// A dataset file is read on the UI thread; these bound the work and the memory a wrong choice in the
// file dialog (a recording, a disk image) can cost.
inline constexpr std::uint64_t kMaxReferenceDatasetBytes = 16ull * 1024ull * 1024ull;
inline constexpr std::size_t kMaxReferenceDatasetPoints = 1000000;

// Reads a csv, tsv, txt or space-separated file of x, y rows (UTF-8 path). On success the points are
// sorted stably by x; on failure error holds the reason and dataset is left as it was.
bool ParseReferenceDataset(const std::string& path, ReferenceDataset& dataset, std::string& error);

// The same over text already in memory (the file's whole content).
bool ParseReferenceDatasetText(const std::string& text, ReferenceDataset& dataset, std::string& error);
