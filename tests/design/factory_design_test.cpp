/*
 * Checks the factory design that is embedded in the program: its exact values, the form of its raw
 * bytes and the way loading fails when those bytes are unusable. The failure test registers other
 * text under the resource's name through a scoped helper, so the loader and the factory preset
 * scan run their normal path on bad input. The registry is shared by the whole process, so each
 * swap has to end before the real design can be loaded again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "design/design_file.h"
#include "design/preset_collection.h"
#include "platform/system/embedded_resources.h"

namespace {

TEST(FactoryDesign, EmbeddedDesignHoldsTheFactoryValues)
{
    Design d;
    // Starting with text in the error proves that a successful load clears it.
    std::string error = "stale";
    ASSERT_TRUE(LoadFactoryDefaultDesign(d, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(d.name, "Tubrix default");
    EXPECT_EQ(d.description, "A raw demonstration of loudness.");
    EXPECT_EQ(d.createdAt, "2026-10-21T11:39:23Z");
    // The rows add up to the full record: 4 stages of 11 bytes, 16 for the tone stack and 13 for
    // the power amp make 73.
    const std::uint8_t dna[73] = {
        47, 76, 152, 144, 208, 0, 112, 0, 191, 187, 85,                        // stage 1
        45, 96, 160, 152, 177, 58, 76, 0, 191, 160, 0,                         // stage 2
        49, 108, 145, 152, 162, 32, 87, 0, 119, 151, 0,                        // stage 3
        0, 128, 148, 123, 136, 0, 95, 0, 0, 224, 0,                            // stage 4
        96, 64, 96, 129, 144, 144, 73, 103, 85, 64, 112, 96, 79, 126, 96, 135, // tone stack
        0, 255, 255, 128, 128, 0, 0, 128, 208, 128, 144, 144, 160,             // power amp
    };
    for (std::size_t i = 0; i < 73; ++i)
        EXPECT_EQ(d.dna[i], dna[i]) << i;
    // The comparison has no tolerance, so these literals need all their digits to name the same
    // doubles as the file.
    const double knobs[7] = {100.0, 53.320735692977905, 52.03678607940674, 50.86475610733032,
                             42.66363978385925, 50.0, 50.0};
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(d.knobs[i], knobs[i]) << i;
    for (bool on : d.sections)
        EXPECT_TRUE(on);
    const double bypass[6] = {27.0, 26.0, 17.0, 1.0, -20.0, 0.0};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(d.bypassGainDb[i], bypass[i]) << i;
    EXPECT_EQ(d.toneStackPosition, 1);
    EXPECT_EQ(d.inputGainDb, 10.0);
    EXPECT_EQ(d.outputGainDb, -50.0);
    EXPECT_EQ(d.playerControlValues, std::vector<double>({1.0, 75.0, 35.0}));
    EXPECT_EQ(d.script, " switch,2:\"How loud?\", \"Medium\", \"Very loud\"\n"
                        "preamp3 = 1, 1\n"
                        "preamp4 = 0, 1\n"
                        "\n"
                        "slider: \"Gain\"\n"
                        "gain = x\n"
                        "\n"
                        "slider: \"Volume\"\n"
                        "master = x");
}

TEST(FactoryDesign, ResourceIsADesignFileWithoutByteOrderMark)
{
    const EmbeddedResource resource = FindEmbeddedResource("TUBRIX_DEFAULT_PRESET");
    ASSERT_TRUE(resource);
    const std::string text(reinterpret_cast<const char*>(resource.data), resource.size);
    // The text must open with a brace and a bare line feed, which rules out both a byte order mark
    // and Windows line ends at this point.
    EXPECT_EQ(text.substr(0, 2), "{\n");
    EXPECT_EQ(text.substr(text.size() - 3), "\n}\n");
    EXPECT_EQ(resource.data[resource.size], 0); // the embedding adds one terminating zero
    EXPECT_FALSE(FindEmbeddedResource("TUBRIX_NO_SUCH_RESOURCE"));
}

// Swaps the factory resource for the length of one test.
class ReplacedFactoryResource
{
public:
    // The registry keeps the pointer and does not copy the bytes, so the text must outlive this
    // object. The string literals used below do. The length leaves out the terminating zero.
    explicit ReplacedFactoryResource(const char* text)
    {
        RegisterEmbeddedResource("TUBRIX_DEFAULT_PRESET", reinterpret_cast<const unsigned char*>(text),
                                 std::strlen(text));
    }
    // Unregistering uncovers the built-in resource again. As a destructor it also runs when a test
    // leaves its scope early.
    ~ReplacedFactoryResource() { UnregisterEmbeddedResource("TUBRIX_DEFAULT_PRESET"); }
};

struct ResourceCase
{
    const char* what;
    const char* text;
    std::string message;
    // Set where the message goes on with parser details, such as the column, that the test does
    // not pin down.
    bool prefixOnly;
};

TEST(FactoryDesign, BrokenResourceFailsWithoutPrefixAndLeavesTheRecord)
{
    // The second text is 7 bytes long, one short of the minimum of 8. The last is valid JSON but
    // an array, so it passes the parser and is turned down as a design.
    const ResourceCase cases[] = {
        {"missing", "", "factory preset resource is unavailable", false},
        {"shorter than 8 bytes", "{}     ", "factory preset resource is unavailable", false},
        {"not JSON", "not a design at all", "[json.exception.parse_error.101] parse error at line 1, column ", true},
        {"trailing text", "{\"format\": 1} extra", "[json.exception.parse_error.101] parse error at line 1, column ", true},
        {"not a design", "[1, 2, 3, 4]", "Not a Tubrix design file", false},
    };
    for (const ResourceCase& c : cases)
    {
        ReplacedFactoryResource swap(c.text);
        Design out;
        // A name that differs from the default would reveal a loader that resets the record before
        // it fails.
        out.name = "caller's design";
        const Design before = out;
        std::string error;
        EXPECT_FALSE(LoadFactoryDefaultDesign(out, error)) << c.what;
        if (c.prefixOnly)
            EXPECT_EQ(error.substr(0, c.message.size()), c.message) << c.what << ": " << error;
        else
            EXPECT_EQ(error, c.message) << c.what;
        EXPECT_EQ(out, before) << c.what;

        // A factory list without a readable embedded design simply lacks its entry.
        std::vector<PresetEntry> entries;
        // Both folder arguments are empty, so no preset files can add entries and hide the missing
        // design.
        EXPECT_FALSE(ScanPresetCollection(PresetCollection::Factory, "", "", entries)) << c.what;
        EXPECT_TRUE(entries.empty()) << c.what;
    }
    // The last swap has ended with the loop, so this load shows that the real resource is back for
    // later tests.
    Design restored;
    std::string error;
    EXPECT_TRUE(LoadFactoryDefaultDesign(restored, error)) << error;
}

} // namespace
