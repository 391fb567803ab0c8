// A reference dataset chosen where no regular file stands (a FIFO, a device, a folder): the load comes back
// at once with the dataset's open message and leaves the plot's dataset alone.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "editor/reference_dataset.h"

namespace
{
const std::string kOpen = "Could not open the selected reference dataset.";

struct Outcome
{
    bool ok = true;
    std::string error;
    std::size_t points = 0;
};

TEST(ReferenceDatasetSpecialFiles, WhatIsNotARegularFileIsRefusedAtOnce)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tubrix-special-dataset-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string fifo = (dir / "pipe.csv").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = (dir / "zero.csv").string();
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::string folder = (dir / "folder.csv").string();
    std::filesystem::create_directory(folder);

    for (const std::string& path : {fifo, zero, folder})
    {
        SCOPED_TRACE(path);
        auto load = std::async(std::launch::async, [path] {
            ReferenceDataset kept;
            kept.x = {1.0};
            kept.y = {2.0};
            Outcome out;
            out.ok = ParseReferenceDataset(path, kept, out.error);
            out.points = kept.x.size();
            return out;
        });
        const bool returned = load.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        if (!returned)
        {
            // A reader blocked in the FIFO's open is let go by a writer that comes and goes.
            const int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (w >= 0)
                ::close(w);
        }
        const Outcome out = load.get();
        EXPECT_TRUE(returned) << "the load did not come back within 5 s";
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.error, kOpen);
        EXPECT_EQ(out.points, 1u);
    }
    std::filesystem::remove_all(dir);
}
} // namespace
