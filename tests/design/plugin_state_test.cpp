/*
 * Checks that a plugin state survives the trip to JSON and back, and that a damaged document is
 * refused with one exact message while the caller's state stays untouched. The failure path copies
 * one valid document, damages the copy and reads it. Values the reader checks itself get plain
 * messages, while missing keys and library type errors carry the JSON library's exception text
 * behind a prefix. When several things are wrong, the reading order decides which message appears.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "design/design_json.h"
#include "design/plugin_state.h"
#include "design_samples.h"

using nlohmann::json;

namespace {

// Every instance field gets a value other than its default, so one that the writer or the reader
// leaves out makes the round trip comparison fail.
PluginState SampleState()
{
    PluginState s;
    s.design = SampleDesign();
    s.instance.playerControlValues = {0.0, 12.5, 100.0};
    s.instance.oversampling = 4;
    s.instance.amplifierEnabled = false;
    s.instance.playerView = true;
    s.instance.factoryCollection = false;
    s.instance.activePresetFactory = true;
    s.instance.presetModified = true;
    s.instance.activePresetFilename = "Crunch.tbx";
    s.instance.currentDesignPath = "/home/u/Documents/Tubrix/Presets/Crunch.tbx";
    s.instance.hasPresetBaseline = true;
    s.instance.presetBaseline = SampleDesign();
    s.instance.presetBaseline.name = "Crunch before";
    return s;
}

TEST(InstanceState, Defaults)
{
    const InstanceState s;
    EXPECT_TRUE(s.playerControlValues.empty());
    EXPECT_EQ(s.oversampling, 1);
    EXPECT_TRUE(s.amplifierEnabled);
    EXPECT_FALSE(s.playerView);
    EXPECT_TRUE(s.factoryCollection);
    EXPECT_FALSE(s.activePresetFactory);
    EXPECT_FALSE(s.presetModified);
    EXPECT_EQ(s.activePresetFilename, "");
    EXPECT_EQ(s.currentDesignPath, "");
    EXPECT_FALSE(s.hasPresetBaseline);
    // A new Design takes its creation time from the clock, so two of them built a moment apart can
    // differ in that field alone. Copying it over first leaves the rest for an exact comparison.
    Design bare;
    bare.createdAt = s.presetBaseline.createdAt;
    EXPECT_EQ(s.presetBaseline, bare);
}

TEST(PluginStateJson, FullStateRoundTripsThroughText)
{
    const PluginState original = SampleState();
    // Going through dumped text rather than handing the JSON object straight over also tests that
    // numbers such as 12.5 and the strings survive printing and parsing.
    const json doc = json::parse(PluginStateToJson(original).dump());
    PluginState read;
    std::string error = "stale";
    ASSERT_TRUE(PluginStateFromJson(doc, read, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(read, original);
}

TEST(PluginStateJson, DefaultStateWritesNullBaselineAndReadsBack)
{
    PluginState original;
    original.design.createdAt = "2024-01-01T00:00:00Z";
    const std::string text = PluginStateToJson(original).dump();
    // The library keeps object keys sorted and dumps without spaces, so the text around the design
    // is predictable. The prefix stops inside the design and the suffix starts at its closing
    // brace, which leaves the design's own content out of this test.
    const std::string start =
        "{\"activePresetFactory\":false,\"activePresetFilename\":\"\",\"amplifierEnabled\":true,"
        "\"currentDesignPath\":\"\",\"design\":{\"amplifier\":";
    const std::string end =
        "},\"factoryCollection\":true,\"format\":\"com.brenvale.tubrix.plugin-state\",\"hasPresetBaseline\":false,"
        "\"oversampling\":1,\"playerControlValues\":[],\"playerView\":false,\"presetBaseline\":null,"
        "\"presetModified\":false,\"stateVersion\":1}";
    EXPECT_EQ(text.substr(0, start.size()), start);
    // Without this stop a text shorter than the suffix would make the unsigned subtraction below
    // wrap around, and substr would throw instead of reporting a plain failure.
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);

    PluginState read;
    std::string error;
    ASSERT_TRUE(PluginStateFromJson(json::parse(text), read, error)) << error;
    // The unused baseline is a fresh bare record; only its clock reading may differ.
    read.instance.presetBaseline.createdAt = original.instance.presetBaseline.createdAt;
    EXPECT_EQ(read, original);
}

TEST(PluginStateJson, InstanceValuesAreNotTheDesignValues)
{
    PluginState s = SampleState();
    // Design and instance both have a list of this name. Different lengths and values show at once
    // if one is written over the other.
    s.design.playerControlValues = {1.0};
    s.instance.playerControlValues = {2.0, 3.0};
    PluginState read;
    std::string error;
    ASSERT_TRUE(PluginStateFromJson(PluginStateToJson(s), read, error)) << error;
    EXPECT_EQ(read.design.playerControlValues, std::vector<double>({1.0}));
    EXPECT_EQ(read.instance.playerControlValues, std::vector<double>({2.0, 3.0}));
}

TEST(PluginStateJson, EveryOversamplingFactorAndUnknownKeys)
{
    for (int factor : {1, 2, 4, 8})
    {
        json doc = PluginStateToJson(SampleState());
        doc["oversampling"] = factor;
        // A key the reader does not know must be ignored, not refused.
        doc["futureKey"] = {{"a", 1}};
        PluginState read;
        std::string error;
        ASSERT_TRUE(PluginStateFromJson(doc, read, error)) << error;
        EXPECT_EQ(read.instance.oversampling, factor);
    }
}

// One way to damage a valid document. The edit is a std::function because the NaN case captures a
// variable, which a plain function pointer cannot hold; the message is a std::string because many
// are joined from kLib and a tail.
struct Mutation
{
    const char* what;
    std::function<void(json&)> apply;
    std::string message;
};

// Start of the message when the JSON library itself throws. The tails in the table quote the
// library's wording and error numbers, 403 for a missing key and 302 for a wrong type, so they
// depend on that wording.
const std::string kLib = "Invalid Tubrix plugin state: [json.exception.";

TEST(PluginStateJson, EachFailureGivesItsMessageAndLeavesTheState)
{
    // JSON text has no NaN, and dumping one would write null. The value can reach the finite check
    // only because the document stays in memory.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The version and the oversampling factor must be stored as integers, so 1.0 and "1" fail as
    // well as 2. The two huge numbers are 2^32 + 1 and 2^32 + 2: cut to 32 bits they become 1 and
    // 2 and would pass, so the check has to come before any narrowing. Errors found inside the
    // design or the baseline keep the design reader's own message.
    const Mutation cases[] = {
        {"not an object", [](json& d) { d = "state"; }, "Not a Tubrix plugin state"},
        {"a design document", [](json& d) { d = DesignToJson(SampleDesign()); }, "Not a Tubrix plugin state"},
        {"format missing", [](json& d) { d.erase("format"); }, kLib + "out_of_range.403] key 'format' not found"},
        {"format other", [](json& d) { d["format"] = "com.brenvale.tubrix.design"; }, "Not a Tubrix plugin state"},
        {"version missing", [](json& d) { d.erase("stateVersion"); },
         kLib + "out_of_range.403] key 'stateVersion' not found"},
        {"version 2", [](json& d) { d["stateVersion"] = 2; }, "Unsupported Tubrix plugin state version"},
        {"version 1.0", [](json& d) { d["stateVersion"] = 1.0; }, "Unsupported Tubrix plugin state version"},
        {"version text", [](json& d) { d["stateVersion"] = "1"; }, "Unsupported Tubrix plugin state version"},
        {"version wraps to 1", [](json& d) { d["stateVersion"] = 4294967297ull; },
         "Unsupported Tubrix plugin state version"},
        {"design missing", [](json& d) { d.erase("design"); }, kLib + "out_of_range.403] key 'design' not found"},
        {"design version 2", [](json& d) { d["design"]["formatVersion"] = 2; }, "Unsupported Tubrix design format version"},
        {"design name number", [](json& d) { d["design"]["name"] = 5; },
         "Invalid Tubrix design: [json.exception.type_error.302] type must be string, but is number"},
        {"oversampling missing", [](json& d) { d.erase("oversampling"); },
         kLib + "out_of_range.403] key 'oversampling' not found"},
        {"oversampling 3", [](json& d) { d["oversampling"] = 3; }, "oversampling must be 1, 2, 4, or 8"},
        {"oversampling 0", [](json& d) { d["oversampling"] = 0; }, "oversampling must be 1, 2, 4, or 8"},
        {"oversampling 16", [](json& d) { d["oversampling"] = 16; }, "oversampling must be 1, 2, 4, or 8"},
        {"oversampling 2.0", [](json& d) { d["oversampling"] = 2.0; }, "oversampling must be 1, 2, 4, or 8"},
        {"oversampling text", [](json& d) { d["oversampling"] = "2"; }, "oversampling must be 1, 2, 4, or 8"},
        {"oversampling wraps to 2", [](json& d) { d["oversampling"] = 4294967298ull; },
         "oversampling must be 1, 2, 4, or 8"},
        {"values missing", [](json& d) { d.erase("playerControlValues"); },
         kLib + "out_of_range.403] key 'playerControlValues' not found"},
        {"values object", [](json& d) { d["playerControlValues"] = json::object(); }, "playerControlValues must be an array"},
        {"value text", [](json& d) { d["playerControlValues"] = json::array({"a"}); },
         kLib + "type_error.302] type must be number, but is string"},
        {"value NaN", [nan](json& d) { d["playerControlValues"] = json::array({nan}); },
         "Player control state values must be finite numbers"},
        {"amplifierEnabled 1", [](json& d) { d["amplifierEnabled"] = 1; }, "amplifierEnabled must be a boolean"},
        {"playerView missing", [](json& d) { d.erase("playerView"); }, kLib + "out_of_range.403] key 'playerView' not found"},
        {"factoryCollection null", [](json& d) { d["factoryCollection"] = nullptr; }, "factoryCollection must be a boolean"},
        {"activePresetFactory text", [](json& d) { d["activePresetFactory"] = "true"; },
         "activePresetFactory must be a boolean"},
        {"presetModified 0", [](json& d) { d["presetModified"] = 0; }, "presetModified must be a boolean"},
        {"hasPresetBaseline array", [](json& d) { d["hasPresetBaseline"] = json::array(); },
         "hasPresetBaseline must be a boolean"},
        {"filename missing", [](json& d) { d.erase("activePresetFilename"); },
         kLib + "out_of_range.403] key 'activePresetFilename' not found"},
        {"path number", [](json& d) { d["currentDesignPath"] = 5; },
         kLib + "type_error.302] type must be string, but is number"},
        {"baseline missing", [](json& d) { d.erase("presetBaseline"); },
         kLib + "out_of_range.403] key 'presetBaseline' not found"},
        {"baseline without flag", [](json& d) { d["hasPresetBaseline"] = false; },
         "presetBaseline must be null when hasPresetBaseline is false"},
        {"flag without baseline", [](json& d) { d["presetBaseline"] = nullptr; },
         "presetBaseline must be a design when hasPresetBaseline is true"},
        {"baseline knob 120", [](json& d) { d["presetBaseline"]["amplifier"]["knobs"]["gain"] = 120; },
         "amplifier.knobs.gain must be a finite number from 0 to 100"},
        {"baseline not a design", [](json& d) { d["presetBaseline"] = 3; }, "Not a Tubrix design file"},
        // The first failure wins.
        {"design before oversampling", [](json& d) { d["oversampling"] = 3; d["design"]["formatVersion"] = 2; },
         "Unsupported Tubrix design format version"},
        {"flags in their order", [](json& d) { d.erase("playerView"); d["amplifierEnabled"] = 1; },
         "amplifierEnabled must be a boolean"},
        {"flags before texts", [](json& d) { d.erase("currentDesignPath"); d["hasPresetBaseline"] = 1; },
         "hasPresetBaseline must be a boolean"},
    };
    const json valid = PluginStateToJson(SampleState());
    for (const Mutation& c : cases)
    {
        // A fresh copy for each case keeps one edit from leaking into the next.
        json doc = valid;
        c.apply(doc);
        PluginState out;
        // Values unlike the defaults and unlike the sample: a reader that cleared the output, or
        // filled part of it before failing, would no longer match the saved copy.
        out.design.name = "caller's state";
        out.instance.oversampling = 8;
        const PluginState before = out;
        std::string error;
        EXPECT_FALSE(PluginStateFromJson(doc, out, error)) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
        EXPECT_EQ(out, before) << c.what;
    }
}

TEST(PluginStateJson, ReadRequiredBool)
{
    const json doc = {{"on", true}, {"off", false}, {"one", 1}};
    std::string error;
    bool value = false;
    EXPECT_TRUE(ReadRequiredBool(doc, error, "on", value));
    EXPECT_TRUE(value);
    EXPECT_TRUE(ReadRequiredBool(doc, error, "off", value));
    EXPECT_FALSE(value);
    EXPECT_FALSE(ReadRequiredBool(doc, error, "one", value));
    EXPECT_EQ(error, "one must be a boolean");
    // An absent key is not reported through the return value: the library's exception leaves the
    // function, and a direct caller has to be ready for it.
    EXPECT_THROW(ReadRequiredBool(doc, error, "absent", value), json::out_of_range);
}

} // namespace
