/*
 * Runs preset lookup against real folders that the tests fill and then drop. A scan replaces the
 * caller's list with the entries of one folder, sorted by name without ASCII case and then by
 * path. A factory scan also adds the embedded design, so it succeeds even with no folder to read,
 * while a user scan without one reports failure. The other tests cover which file serves as the
 * default design and where the factory folder lies relative to the running binary.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "design/design_file.h"
#include "design/preset_collection.h"
#include "design/preset_folders.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Stands in the path field of the embedded design's entry, and is what DefaultDesignPath falls
// back on.
const std::string kAddress = "tubrix-resource://Default.tbx";

// A fatal check leaves only this helper, not the calling test, which then goes on without the
// file.
void SaveNamed(const std::string& path, const std::string& name)
{
    Design d;
    d.name = name;
    std::string error;
    ASSERT_TRUE(SaveDesignFile(path, d, error)) << error;
}

std::vector<std::string> Names(const std::vector<PresetEntry>& entries)
{
    std::vector<std::string> names;
    for (const PresetEntry& e : entries)
        names.push_back(e.name);
    return names;
}

TEST(PresetScan, FactoryFolderListsDesignFilesAndTheEmbeddedDesign)
{
    TempFolder tmp;
    SaveNamed(tmp / "b.tbx", "beta");
    // Counts as a preset because the extension is matched without case, and sorts before beta
    // although it is saved later.
    SaveNamed(tmp / "A.TBX", "Alpha");
    SaveNamed(tmp / "c.txt", "not a preset");
    fs::create_directory(tmp / "d.tbx");
    std::vector<PresetEntry> entries{{"stale", "stale"}};
    EXPECT_TRUE(ScanPresetCollection(PresetCollection::Factory, tmp.path(), "", entries));
    const std::vector<PresetEntry> expected = {
        {tmp / "A.TBX", "Alpha"}, {tmp / "b.tbx", "beta"}, {kAddress, "Tubrix default"}};
    EXPECT_EQ(entries, expected);
}

TEST(PresetScan, SkipsWhatIsNotARegularValidDesignFile)
{
    TempFolder tmp;
    TempFolder elsewhere;
    SaveNamed(tmp / "keep.Tbx", "Kept");
    SaveNamed(elsewhere / "linked.tbx", "Linked");
    // The link points at a valid design, so it is skipped for being a link and not for its
    // content.
    fs::create_symlink(elsewhere / "linked.tbx", tmp / "link.tbx");
    SaveNamed(tmp / "x.tbx.bak", "Backup");
    SaveNamed(tmp / ".tbx", "Dot only");
    WriteBytes(tmp / "broken.tbx", "{");
    WriteBytes(tmp / "empty.tbx", "");
    WriteBytes(tmp / "other.tbx", "[]");
    // The byte 0xFF cannot occur in UTF-8, so this file is left out although its content is valid.
    SaveNamed(tmp / "bad\xFFname.tbx", "Not UTF-8 name");
    std::vector<PresetEntry> entries;
    EXPECT_TRUE(ScanPresetCollection(PresetCollection::User, "", tmp.path(), entries));
    EXPECT_EQ(Names(entries), std::vector<std::string>({"Kept"}));
}

TEST(PresetScan, EmptyDesignNameFallsBackToTheFileName)
{
    TempFolder tmp;
    SaveNamed(tmp / "My Sound.tbx", "");
    std::vector<PresetEntry> entries;
    EXPECT_TRUE(ScanPresetCollection(PresetCollection::User, "", tmp.path(), entries));
    EXPECT_EQ(entries, std::vector<PresetEntry>({{tmp / "My Sound.tbx", "My Sound"}}));
}

// A file with the same name as the embedded design is not treated as a duplicate; both entries
// stay.
TEST(PresetScan, DefaultFileInTheFactoryFolderSitsBesideTheEmbeddedEntry)
{
    TempFolder tmp;
    SaveNamed(tmp / "Default.tbx", "Tubrix default");
    std::vector<PresetEntry> entries;
    EXPECT_TRUE(ScanPresetCollection(PresetCollection::Factory, tmp.path(), "", entries));
    // Equal names are ordered by path: "/" sorts before "t".
    EXPECT_EQ(entries, std::vector<PresetEntry>({{tmp / "Default.tbx", "Tubrix default"},
                                                 {kAddress, "Tubrix default"}}));
}

TEST(PresetScan, ResultTellsWhetherTheFolderWasListed)
{
    TempFolder tmp;
    std::vector<PresetEntry> entries{{"stale", "stale"}};
    // The path given is the factory folder, so the user scan has an empty path and fails. An
    // existing folder with nothing in it succeeds instead, also with an empty list, so only the
    // result tells the two apart.
    EXPECT_FALSE(ScanPresetCollection(PresetCollection::User, tmp.path(), "", entries));
    EXPECT_TRUE(entries.empty());

    EXPECT_TRUE(ScanPresetCollection(PresetCollection::User, "", tmp.path(), entries));
    EXPECT_TRUE(entries.empty());

    EXPECT_FALSE(ScanPresetCollection(PresetCollection::User, "", tmp / "missing", entries));
    EXPECT_TRUE(entries.empty());

    EXPECT_TRUE(ScanPresetCollection(PresetCollection::Factory, tmp / "missing", "", entries));
    EXPECT_EQ(entries, std::vector<PresetEntry>({{kAddress, "Tubrix default"}}));

    // The user collection never lists the factory folder, and the factory one never the user folder.
    SaveNamed(tmp / "u.tbx", "User one");
    EXPECT_TRUE(ScanPresetCollection(PresetCollection::Factory, "", tmp.path(), entries));
    EXPECT_EQ(entries, std::vector<PresetEntry>({{kAddress, "Tubrix default"}}));
}

struct OrderCase
{
    PresetEntry a;
    PresetEntry b;
    bool aFirst;
};

TEST(PresetScan, OrderFoldsAsciiCaseThenComparesPaths)
{
    // Less-than must be strict: the row with two identical entries gives false, as std::sort
    // requires. The row with 0xC3 holds only if bytes compare as unsigned; as a signed char it
    // would be negative and sort before 'z'.
    const OrderCase cases[] = {
        {{"/p/2", "Alpha"}, {"/p/1", "beta"}, true},
        {{"/p/1", "beta"}, {"/p/2", "Alpha"}, false},
        {{"/p/b", "clean"}, {"/p/a", "Clean"}, false}, // folded equal: by path
        {{"/p/a", "Clean"}, {"/p/b", "clean"}, true},
        {{"/p/a", "Clean"}, {"/p/b", "Clean"}, true},
        {{"/p/a", "Clean"}, {"/p/a", "Clean"}, false},
        {{"/p/x", "Clean"}, {"/p/a", "Clean amp"}, true},        // a prefix comes first
        {{"/p/a", "zebra"}, {"/p/b", "\xC3\x84pfel"}, true},     // UTF-8 bytes are above ASCII
        {{"/p/a", "_x"}, {"/p/b", "a"}, true},                   // '_' is 0x5F, 'a' 0x61
        {{"/p/a", "_x"}, {"/p/b", "A"}, true},                   // folded to lower case, not upper: 'A' is 0x61 here
        {{"/P/a", "n"}, {"/p/a", "n"}, true},                    // paths are not folded
    };
    for (const OrderCase& c : cases)
        EXPECT_EQ(PresetEntryLess(c.a, c.b), c.aFirst) << c.a.name << " / " << c.b.name;
}

TEST(PresetScan, EqualNamesInFilesAreOrderedByPath)
{
    TempFolder tmp;
    SaveNamed(tmp / "b.tbx", "Clean");
    SaveNamed(tmp / "a.tbx", "clean");
    SaveNamed(tmp / "c.tbx", "Clean");
    std::vector<PresetEntry> entries;
    ASSERT_TRUE(ScanPresetCollection(PresetCollection::User, "", tmp.path(), entries));
    EXPECT_EQ(entries, std::vector<PresetEntry>(
                           {{tmp / "a.tbx", "clean"}, {tmp / "b.tbx", "Clean"}, {tmp / "c.tbx", "Clean"}}));
}

TEST(DefaultDesignPath, PrefersARegularDefaultFile)
{
    TempFolder tmp;
    EXPECT_EQ(DefaultDesignPath(""), kAddress);
    EXPECT_EQ(DefaultDesignPath(tmp.path()), kAddress);
    EXPECT_EQ(DefaultDesignPath(tmp / "missing"), kAddress);

    // A directory of the right name does not count. It is removed again so that the next step can
    // use the name.
    fs::create_directory(tmp / "Default.tbx");
    EXPECT_EQ(DefaultDesignPath(tmp.path()), kAddress);
    fs::remove(tmp / "Default.tbx");

    TempFolder elsewhere;
    SaveNamed(elsewhere / "Default.tbx", "Linked");
    fs::create_symlink(elsewhere / "Default.tbx", tmp / "Default.tbx");
    EXPECT_EQ(DefaultDesignPath(tmp.path()), kAddress);
    fs::remove(tmp / "Default.tbx");

    SaveNamed(tmp / "Default.tbx", "Mine");
    EXPECT_EQ(DefaultDesignPath(tmp.path()), tmp / "Default.tbx");
}

struct FolderCase
{
    const char* module;
    bool plugin;
    const char* folder;
};

TEST(FactoryPresetDirectory, FollowsTheInstallationLayout)
{
    // For a plugin the path goes up from the binary's folder, Contents/x86_64-linux, to Contents
    // and then down to Resources/Presets. A program uses Resources/Presets beside itself, but if
    // it already sits in a folder called Resources, no second one is added:
    // /opt/Resources/Tubrix-app gives /opt/Resources/Presets. A bare file name has no parent
    // folder, so the answer is empty.
    const FolderCase cases[] = {
        {"/opt/x/Tubrix.vst3/Contents/x86_64-linux/Tubrix.so", true, "/opt/x/Tubrix.vst3/Contents/Resources/Presets"},
        {"/usr/lib/vst3/Tubrix.vst3/Contents/aarch64-linux/Tubrix.so", true,
         "/usr/lib/vst3/Tubrix.vst3/Contents/Resources/Presets"},
        {"/opt/tubrix/Tubrix-app", false, "/opt/tubrix/Resources/Presets"},
        {"/opt/Resources/Tubrix-app", false, "/opt/Resources/Presets"},
        {"", false, ""}, // an unknown module never gives a folder relative to the working folder
        {"", true, ""},
        {"Tubrix-app", false, ""},
    };
    for (const FolderCase& c : cases)
        EXPECT_EQ(FactoryPresetDirectoryFor(c.module, c.plugin), c.folder) << c.module;

    // This test program is a main program: its factory folder sits beside it.
    const fs::path program = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(FactoryPresetDirectory(), (program.parent_path() / "Resources" / "Presets").string());
}

} // namespace
