// Which restored design paths serve as save targets on Windows: drive and network paths are this
// system's own; a path without a drive (written on Linux) or a relative one counts as no path.
#include <gtest/gtest.h>

#include "plugin/host_state.h"

namespace
{
TEST(SavePathRulesOnWindows, DriveAndNetworkPathsAreUsable)
{
    struct Case
    {
        const char* path;
        bool usable;
    } cases[] = {
        {"C:\\Users\\u\\Documents\\Tubrix\\Presets\\A.tbx", true},
        {"C:/Users/u/Documents/A.tbx", true},
        {"\\\\server\\share\\A.tbx", true},
        {"/home/u/Documents/Tubrix/Presets/A.tbx", false},
        {"\\Users\\u\\A.tbx", false},
        {"C:A.tbx", false},
        {"Presets\\A.tbx", false},
        {"A.tbx", false},
        {"tubrix-resource://Default.tbx", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUsableSavePath(c.path), c.usable) << c.path;
}
} // namespace
