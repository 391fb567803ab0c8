#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

// A new, empty folder below the system's temporary folder whose name starts with `prefix`: the same on
// every system (mkdtemp is POSIX only). Throws when none can be made.
inline std::filesystem::path MakeScratchFolder(const std::string& prefix)
{
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    const auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const std::filesystem::path candidate =
            base / (prefix + std::to_string(stamp % 1000000007ULL) + "-" + std::to_string(counter.fetch_add(1)));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec) && !ec)
            return candidate;
    }
    throw std::runtime_error("no scratch folder could be made for " + prefix);
}
