// One size limit for a design wherever it is written or read: a design is written only when its file,
// with every number moved to its widest, stays within 1 MiB, so every design that saves reopens.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "design/design_defaults.h"
#include "design/design_file.h"
#include "design/design_json.h"
#include "design/preset_collection.h"
#include "temp_folder.h"

namespace
{
constexpr std::size_t kMiB = 1024 * 1024;

// The widest texts the library writes for a double in each range: 24 characters with a sign, 23 without.
const double kWidestSigned = -std::nextafter(1e-300, 1.0); // -1.0000000000000002e-300
const double kWidestUnsigned = std::nextafter(1e-300, 1.0); // 1.0000000000000002e-300

// The design padded by its description to exactly `bytes` by the limit's measure.
Design PaddedTo(Design d, std::size_t bytes)
{
    d.description.clear();
    const std::size_t bare = DesignFileBytesAtMost(d);
    d.description.assign(bytes - bare, 'x');
    return d;
}

// Every number of the design moved to its widest written form.
Design Widened(Design d)
{
    for (auto& b : d.dna)
        b = 255;
    for (auto& k : d.knobs)
        k = kWidestUnsigned;
    for (auto& g : d.bypassGainDb)
        g = kWidestSigned;
    d.inputGainDb = kWidestSigned;
    d.outputGainDb = kWidestSigned;
    for (auto& v : d.playerControlValues)
        v = kWidestSigned;
    return d;
}

Design WithControls()
{
    Design d = MakeDefaultDesign();
    d.name = "Limit";
    d.script = "slider: \"Gain\"\ngain = x\nslider: \"Volume\"\nmaster = x";
    d.playerControlValues = {50.0, 50.0};
    return d;
}

std::uintmax_t FileSize(const std::string& path)
{
    return std::filesystem::file_size(path);
}
} // namespace

TEST(DesignSizeLimit, ADesignAtTheLimitSavesAndReopensWithEveryNumberAtItsWidest)
{
    ASSERT_EQ(nlohmann::json(kWidestSigned).dump().size(), 24u);
    ASSERT_EQ(nlohmann::json(kWidestUnsigned).dump().size(), 23u);

    TempFolder tmp;
    const Design atLimit = PaddedTo(WithControls(), kMaxDesignFileBytes);
    ASSERT_EQ(kMaxDesignFileBytes, kMiB);
    const Design shapes[] = {atLimit, Widened(atLimit)};
    for (const Design& d : shapes)
    {
        std::string error;
        ASSERT_TRUE(SaveDesignFile(tmp / "limit.tbx", d, error)) << error;
        EXPECT_LE(FileSize(tmp / "limit.tbx"), kMiB);
        Design back;
        ASSERT_TRUE(LoadDesignFile(tmp / "limit.tbx", back, error)) << error;
        EXPECT_EQ(back, d);
    }
    // Widened, the file is the limit but for the sign the knobs cannot carry (0..100): one byte each.
    EXPECT_EQ(FileSize(tmp / "limit.tbx"), kMiB - 7);
}

TEST(DesignSizeLimit, ADesignOverTheLimitIsRefusedAndNothingIsWritten)
{
    TempFolder tmp;
    const std::string target = tmp / "keep.tbx";
    WriteBytes(target, "old content");

    struct Case
    {
        const char* what;
        Design design;
    };
    auto described = [](std::size_t bytes, char c = 'd') {
        Design d = MakeDefaultDesign();
        d.description.assign(bytes, c);
        return d;
    };
    const Case cases[] = {
        {"one byte over", PaddedTo(WithControls(), kMaxDesignFileBytes + 1)},
        {"1 MiB description", described(kMiB)},
        {"1.125 MiB description", described(kMiB + kMiB / 8)},
        {"1.5 MiB description", described(kMiB + kMiB / 2)},
        {"3 MiB description", described(3 * kMiB)},
        // Escapes count as written: 600000 quotes take 1200000 bytes.
        {"escaped description", described(600000, '"')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(SaveDesignFile(target, c.design, error));
        EXPECT_EQ(error, kDesignTooLargeText);
        EXPECT_FALSE(SaveDesignFile(tmp / "new.tbx", c.design, error));
        EXPECT_EQ(ReadBytes(target), "old content");
        EXPECT_FALSE(std::filesystem::exists(tmp / "new.tbx"));
    }
}

TEST(DesignSizeLimit, FilesAndScansTakeOnlyDesignsThatCanBeWrittenBack)
{
    TempFolder tmp;
    std::filesystem::create_directory(tmp / "presets");
    const Design fits = PaddedTo(WithControls(), kMaxDesignFileBytes);
    Design named = WithControls();
    named.name = "Over";
    const Design over = PaddedTo(named, kMaxDesignFileBytes + 1);

    // Written without indentation the over design's file is under 1 MiB, yet saved back it would not be.
    const std::string compact = DesignToJson(over).dump();
    ASSERT_LT(compact.size(), kMiB);
    WriteBytes(tmp / "presets/over.tbx", compact);
    WriteBytes(tmp / "presets/fits.tbx", DesignToJson(fits).dump());

    Design out = MakeDefaultDesign();
    const Design untouched = out;
    std::string error;
    EXPECT_FALSE(LoadDesignFile(tmp / "presets/over.tbx", out, error));
    EXPECT_EQ(error, std::string("Could not read Tubrix design: ") + kDesignTooLargeText);
    EXPECT_EQ(out, untouched);
    ASSERT_TRUE(LoadDesignFile(tmp / "presets/fits.tbx", out, error)) << error;
    EXPECT_EQ(out, fits);

    std::vector<PresetEntry> entries;
    ASSERT_TRUE(ScanPresetCollection(PresetCollection::User, "", tmp / "presets", entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Limit");
}

TEST(DesignSizeLimit, ShorteningIsNeverRefused)
{
    const Design over = PaddedTo(WithControls(), kMaxDesignFileBytes + 10);
    Design shorter = over;
    shorter.description.resize(shorter.description.size() - 5);
    Design longer = over;
    longer.description += "y";
    Design atLimit = over;
    atLimit.description.resize(atLimit.description.size() - 10);

    EXPECT_TRUE(DesignEditFitsFileLimit(over, shorter));
    EXPECT_TRUE(DesignEditFitsFileLimit(over, over));
    EXPECT_FALSE(DesignEditFitsFileLimit(over, longer));
    EXPECT_TRUE(DesignEditFitsFileLimit(longer, atLimit));
    Design oneMore = atLimit;
    oneMore.description += "z";
    EXPECT_FALSE(DesignEditFitsFileLimit(atLimit, oneMore));
}
