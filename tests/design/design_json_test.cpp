/*
 * Checks the conversion between a Design and its JSON document, and the range rules of
 * ValidateDesign, without touching files. Most reader tests turn SampleDesign() into a document,
 * edit it and pass it to DesignFromJson. Error texts are compared in full, so both the wording and
 * the order in which the reader finds problems are fixed here. Messages starting with kLib come
 * from exceptions of the JSON library, and the others are the reader's own. A refused document
 * must leave the caller's record as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "design/design_json.h"
#include "design_samples.h"

using nlohmann::json;

namespace {

TEST(DesignJson, RoundTripThroughTextKeepsEveryField)
{
    const Design original = SampleDesign();
    // Going through text, and not just through the json object, means that the printed digits must
    // be enough to restore each number.
    const json doc = json::parse(DesignToJson(original).dump());
    Design read;
    std::string error = "stale";
    ASSERT_TRUE(DesignFromJson(doc, read, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(read, original);
}

// Compares the start and the end of the compact text; the dna array in between is covered by its
// size and element type.
TEST(DesignJson, WrittenFormsAndKeyOrder)
{
    Design d;
    d.createdAt = "2024-01-01T00:00:00Z";
    // A whole number held as a double keeps its ".0" in the text, so this must appear as -24.0.
    d.inputGainDb = -24.0;
    const json doc = DesignToJson(d);
    const std::string text = doc.dump();
    const std::string expectedStart =
        "{\"amplifier\":{\"bypassGainDb\":{\"powerAmp\":0.0,\"preamp1\":0.0,\"preamp2\":0.0,\"preamp3\":0.0,"
        "\"preamp4\":0.0,\"toneStack\":0.0},\"dna\":[0,0,";
    EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);
    const std::string expectedEnd =
        "0,0],\"knobs\":{\"bass\":50.0,\"gain\":50.0,\"master\":50.0,\"mid\":50.0,\"presence\":50.0,"
        "\"resonance\":50.0,\"treble\":50.0},\"sections\":{\"powerAmp\":true,\"preamp1\":true,\"preamp2\":true,"
        "\"preamp3\":true,\"preamp4\":true,\"toneStack\":true},\"toneStackPosition\":4},\"author\":\"\","
        "\"createdAt\":\"2024-01-01T00:00:00Z\",\"description\":\"\",\"format\":\"com.brenvale.tubrix.design\","
        "\"formatVersion\":1,\"name\":\"Untitled\",\"playerControlValues\":[],\"script\":\"\","
        "\"trims\":{\"inputGainDb\":-24.0,\"outputGainDb\":0.0}}";
    // Stops the test if the text is too short. Otherwise the unsigned subtraction below would wrap
    // to a huge offset and substr would throw.
    ASSERT_GE(text.size(), expectedEnd.size());
    EXPECT_EQ(text.substr(text.size() - expectedEnd.size()), expectedEnd);
    EXPECT_EQ(doc.at("amplifier").at("dna").size(), 73u);
    // A signed and an unsigned 0 print the same, so the stored type has to be checked on the
    // document itself.
    EXPECT_TRUE(doc.at("amplifier").at("dna")[0].is_number_unsigned());
}

// Two members may be missing: without playerControlValues the list is empty, and without
// toneStackPosition the position is 4. Unknown keys are ignored at the top level and inside
// amplifier and trims.
TEST(DesignJson, OptionalMembersAndExtraKeys)
{
    json doc = DesignToJson(SampleDesign());
    doc.erase("playerControlValues");
    doc.at("amplifier").erase("toneStackPosition");
    doc["comment"] = "ignored";
    // The braces build the JSON array [1, 2], so an ignored member may hold a nested value.
    doc["amplifier"]["comment"] = {1, 2};
    doc["trims"]["extra"] = nullptr;
    doc["amplifier"]["dna"][3] = 7; // a signed integer is a byte too
    Design read;
    std::string error;
    ASSERT_TRUE(DesignFromJson(doc, read, error)) << error;
    EXPECT_TRUE(read.playerControlValues.empty());
    EXPECT_EQ(read.toneStackPosition, 4);
    EXPECT_EQ(read.dna[3], 7);
}

TEST(DesignJson, BoundaryValuesAreAccepted)
{
    // The limits are inclusive, and whole numbers such as 24 or 100 are accepted where the record
    // holds a double. The timestamp check doesn't compare the day with the month, so 30 February
    // passes, as does the year 0000.
    const std::function<void(json&)> accepted[] = {
        [](json& d) { d["trims"]["inputGainDb"] = -24.0; d["trims"]["outputGainDb"] = -120.0; },
        [](json& d) { d["trims"]["inputGainDb"] = 24; d["trims"]["outputGainDb"] = 24; },
        [](json& d) { d["createdAt"] = "2024-02-30T12:00:00Z"; },
        [](json& d) { d["createdAt"] = "0000-01-01T00:00:00Z"; },
        [](json& d) { d["amplifier"]["knobs"]["gain"] = 0; d["amplifier"]["knobs"]["bass"] = 100; },
        [](json& d) { d["amplifier"]["bypassGainDb"]["toneStack"] = -60; d["amplifier"]["bypassGainDb"]["powerAmp"] = 60; },
        [](json& d) { d["amplifier"]["toneStackPosition"] = 1; },
        [](json& d) { d["amplifier"]["dna"][10] = 255; d["amplifier"]["dna"][11] = 0; },
    };
    for (std::size_t i = 0; i < std::size(accepted); ++i)
    {
        // A fresh document for each case keeps an earlier edit from hiding or causing a later
        // failure.
        json doc = DesignToJson(SampleDesign());
        accepted[i](doc);
        Design read;
        std::string error;
        EXPECT_TRUE(DesignFromJson(doc, read, error)) << "case " << i << ": " << error;
    }
}

struct Mutation
{
    const char* what;
    // Edits a copy of a valid document in place. It may replace the whole document, as the cases
    // with an array or null do.
    std::function<void(json&)> apply;
    // Compared in full, so a case passes only if the reader stops at the intended problem.
    std::string message;
};

// Ends right before the exception's kind and number, which each case adds, for example
// "out_of_range.403] key 'name' not found".
const std::string kLib = "Invalid Tubrix design: [json.exception.";

// Each element is 1, a valid byte, so with 72 or 74 elements the length is the one thing left to
// refuse. Starting from json::array() gives an empty array, not null, for a count of 0.
json Dna(std::size_t count)
{
    json a = json::array();
    for (std::size_t i = 0; i < count; ++i)
        a.push_back(1);
    return a;
}

// Problems in the document's structure come before range errors. With a position of 4294967297 and
// no trims, the missing trims are reported; with a position of 4.0 and no trims, the wrong type of
// the position is. The byte range of dna belongs to the first stage, since -1 in dna is reported
// ahead of missing knobs. The ranges that follow go in the order timestamp, position, trims,
// knobs, bypass gains. Moving a check in the reader changes which message wins and breaks the last
// group of cases.
TEST(DesignJson, EachFailureGivesItsMessageAndLeavesTheRecord)
{
    // JSON text has no form for NaN or infinity, so these values can reach the reader only in a
    // document built in memory, as the lambdas below do.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Begins with a space because it is appended directly to a path such as amplifier.knobs.mid.
    const std::string knobMsg = " must be a finite number from 0 to 100";
    // Both trims share one message, so it doesn't tell which of the two is out of range.
    const std::string trimsMsg = "inputGainDb must be from -24 to +24 dB and outputGainDb from -120 to +24 dB";
    // The large integers catch narrowing before the check: 4294967297 is 2^32 + 1 and -4294967295
    // is -2^32 + 1, so both become 1 when cut to 32 bits and would pass as a version or position.
    // A missing key gives exception 403, and at() on something that isn't an object gives 304.
    // Lists of knobs and sections are checked in the record's order, not alphabetically: with mid
    // and master both bad, mid is named, and preamp1 is named ahead of powerAmp.
    const Mutation cases[] = {
        {"not an object", [](json& d) { d = json::array({1}); }, "Not a Tubrix design file"},
        {"null document", [](json& d) { d = nullptr; }, "Not a Tubrix design file"},
        {"format missing", [](json& d) { d.erase("format"); }, kLib + "out_of_range.403] key 'format' not found"},
        {"other format", [](json& d) { d["format"] = "com.brenvale.tubrix.plugin-state"; }, "Not a Tubrix design file"},
        {"format number", [](json& d) { d["format"] = 1; }, "Not a Tubrix design file"},
        {"version missing", [](json& d) { d.erase("formatVersion"); },
         kLib + "out_of_range.403] key 'formatVersion' not found"},
        {"version float", [](json& d) { d["formatVersion"] = 1.0; }, "Unsupported Tubrix design format version"},
        {"version text", [](json& d) { d["formatVersion"] = "1"; }, "Unsupported Tubrix design format version"},
        {"version bool", [](json& d) { d["formatVersion"] = true; }, "Unsupported Tubrix design format version"},
        {"version 2", [](json& d) { d["formatVersion"] = 2; }, "Unsupported Tubrix design format version"},
        {"version wraps to 1", [](json& d) { d["formatVersion"] = 4294967297ull; },
         "Unsupported Tubrix design format version"},
        {"negative version wraps to 1", [](json& d) { d["formatVersion"] = -4294967295ll; },
         "Unsupported Tubrix design format version"},
        {"name missing", [](json& d) { d.erase("name"); }, kLib + "out_of_range.403] key 'name' not found"},
        {"name number", [](json& d) { d["name"] = 5; }, kLib + "type_error.302] type must be string, but is number"},
        {"author null", [](json& d) { d["author"] = nullptr; }, kLib + "type_error.302] type must be string, but is null"},
        {"createdAt array", [](json& d) { d["createdAt"] = json::array(); },
         kLib + "type_error.302] type must be string, but is array"},
        {"description object", [](json& d) { d["description"] = json::object(); },
         kLib + "type_error.302] type must be string, but is object"},
        {"script bool", [](json& d) { d["script"] = true; }, kLib + "type_error.302] type must be string, but is boolean"},
        {"script missing", [](json& d) { d.erase("script"); }, kLib + "out_of_range.403] key 'script' not found"},
        {"values object", [](json& d) { d["playerControlValues"] = json::object(); }, "playerControlValues must be an array"},
        {"values text", [](json& d) { d["playerControlValues"] = "1"; }, "playerControlValues must be an array"},
        {"value text", [](json& d) { d["playerControlValues"] = json::array({1, "2"}); },
         kLib + "type_error.302] type must be number, but is string"},
        {"value bool", [](json& d) { d["playerControlValues"] = json::array({true}); },
         kLib + "type_error.302] type must be number, but is boolean"},
        {"value null", [](json& d) { d["playerControlValues"] = json::array({nullptr}); },
         kLib + "type_error.302] type must be number, but is null"},
        {"value NaN", [nan](json& d) { d["playerControlValues"] = json::array({1.0, nan}); },
         "Player control values must be finite numbers"},
        {"value infinite", [inf](json& d) { d["playerControlValues"] = json::array({-inf}); },
         "Player control values must be finite numbers"},
        {"amplifier missing", [](json& d) { d.erase("amplifier"); }, kLib + "out_of_range.403] key 'amplifier' not found"},
        {"amplifier text", [](json& d) { d["amplifier"] = "x"; }, kLib + "type_error.304] cannot use at() with string"},
        {"amplifier array", [](json& d) { d["amplifier"] = json::array(); }, kLib + "type_error.304] cannot use at() with array"},
        {"dna missing", [](json& d) { d["amplifier"].erase("dna"); }, kLib + "out_of_range.403] key 'dna' not found"},
        {"dna 72", [](json& d) { d["amplifier"]["dna"] = Dna(72); }, "amplifier.dna must contain exactly 73 byte values"},
        {"dna 74", [](json& d) { d["amplifier"]["dna"] = Dna(74); }, "amplifier.dna must contain exactly 73 byte values"},
        {"dna object", [](json& d) { d["amplifier"]["dna"] = json::object(); },
         "amplifier.dna must contain exactly 73 byte values"},
        {"dna 256", [](json& d) { d["amplifier"]["dna"][5] = 256; }, "amplifier.dna values must be integers from 0 to 255"},
        {"dna -1", [](json& d) { d["amplifier"]["dna"][5] = -1; }, "amplifier.dna values must be integers from 0 to 255"},
        {"dna 12.0", [](json& d) { d["amplifier"]["dna"][72] = 12.0; }, "amplifier.dna values must be integers from 0 to 255"},
        {"dna text", [](json& d) { d["amplifier"]["dna"][0] = "1"; }, "amplifier.dna values must be integers from 0 to 255"},
        {"dna wraps to a byte", [](json& d) { d["amplifier"]["dna"][5] = 4294967297ull; },
         "amplifier.dna values must be integers from 0 to 255"},
        {"knobs missing", [](json& d) { d["amplifier"].erase("knobs"); }, kLib + "out_of_range.403] key 'knobs' not found"},
        {"knobs array", [](json& d) { d["amplifier"]["knobs"] = json::array(); },
         kLib + "type_error.304] cannot use at() with array"},
        {"treble missing", [](json& d) { d["amplifier"]["knobs"].erase("treble"); },
         kLib + "out_of_range.403] key 'treble' not found"},
        {"knob bool", [](json& d) { d["amplifier"]["knobs"]["gain"] = true; },
         kLib + "type_error.302] type must be number, but is boolean"},
        {"knob text", [](json& d) { d["amplifier"]["knobs"]["mid"] = "5"; },
         kLib + "type_error.302] type must be number, but is string"},
        {"knob 100.5", [](json& d) { d["amplifier"]["knobs"]["presence"] = 100.5; },
         "amplifier.knobs.presence" + knobMsg},
        {"knob negative", [](json& d) { d["amplifier"]["knobs"]["treble"] = -0.1; }, "amplifier.knobs.treble" + knobMsg},
        {"sections missing", [](json& d) { d["amplifier"].erase("sections"); },
         kLib + "out_of_range.403] key 'sections' not found"},
        {"sections number", [](json& d) { d["amplifier"]["sections"] = 1; },
         kLib + "type_error.304] cannot use at() with number"},
        {"toneStack missing", [](json& d) { d["amplifier"]["sections"].erase("toneStack"); },
         kLib + "out_of_range.403] key 'toneStack' not found"},
        {"section number", [](json& d) { d["amplifier"]["sections"]["powerAmp"] = 1; },
         kLib + "type_error.302] type must be boolean, but is number"},
        {"bypass missing", [](json& d) { d["amplifier"].erase("bypassGainDb"); },
         kLib + "out_of_range.403] key 'bypassGainDb' not found"},
        {"bypass array", [](json& d) { d["amplifier"]["bypassGainDb"] = json::array(); },
         "amplifier.bypassGainDb must be an object"},
        {"bypass preamp3 missing", [](json& d) { d["amplifier"]["bypassGainDb"].erase("preamp3"); },
         kLib + "out_of_range.403] key 'preamp3' not found"},
        {"bypass null", [](json& d) { d["amplifier"]["bypassGainDb"]["preamp1"] = nullptr; },
         kLib + "type_error.302] type must be number, but is null"},
        {"bypass 60.5", [](json& d) { d["amplifier"]["bypassGainDb"]["toneStack"] = 60.5; },
         "amplifier.bypassGainDb.toneStack must be from -60 to +60 dB"},
        {"bypass -61", [](json& d) { d["amplifier"]["bypassGainDb"]["powerAmp"] = -61; },
         "amplifier.bypassGainDb.powerAmp must be from -60 to +60 dB"},
        {"position 4.0", [](json& d) { d["amplifier"]["toneStackPosition"] = 4.0; },
         "amplifier.toneStackPosition must be an integer from 1 to 4"},
        {"position text", [](json& d) { d["amplifier"]["toneStackPosition"] = "2"; },
         "amplifier.toneStackPosition must be an integer from 1 to 4"},
        {"position bool", [](json& d) { d["amplifier"]["toneStackPosition"] = true; },
         "amplifier.toneStackPosition must be an integer from 1 to 4"},
        {"position 5", [](json& d) { d["amplifier"]["toneStackPosition"] = 5; },
         "amplifier.toneStackPosition must be from 1 to 4"},
        {"position 0", [](json& d) { d["amplifier"]["toneStackPosition"] = 0; },
         "amplifier.toneStackPosition must be from 1 to 4"},
        {"position wraps to 1", [](json& d) { d["amplifier"]["toneStackPosition"] = 4294967297ull; },
         "amplifier.toneStackPosition must be from 1 to 4"},
        {"negative position wraps to 1", [](json& d) { d["amplifier"]["toneStackPosition"] = -4294967295ll; },
         "amplifier.toneStackPosition must be from 1 to 4"},
        {"trims missing", [](json& d) { d.erase("trims"); }, kLib + "out_of_range.403] key 'trims' not found"},
        {"trims text", [](json& d) { d["trims"] = "x"; }, kLib + "type_error.304] cannot use at() with string"},
        {"input trim missing", [](json& d) { d["trims"].erase("inputGainDb"); },
         kLib + "out_of_range.403] key 'inputGainDb' not found"},
        {"output trim text", [](json& d) { d["trims"]["outputGainDb"] = "x"; },
         kLib + "type_error.302] type must be number, but is string"},
        {"input trim low", [](json& d) { d["trims"]["inputGainDb"] = -24.000001; }, trimsMsg},
        {"input trim high", [](json& d) { d["trims"]["inputGainDb"] = 24.5; }, trimsMsg},
        {"output trim low", [](json& d) { d["trims"]["outputGainDb"] = -120.5; }, trimsMsg},
        {"output trim high", [](json& d) { d["trims"]["outputGainDb"] = 24.1; }, trimsMsg},
        {"timestamp with space", [](json& d) { d["createdAt"] = "2024-02-30 12:00:00Z"; },
         "createdAt must use UTC timestamp format YYYY-MM-DDTHH:MM:SSZ"},
        {"timestamp empty", [](json& d) { d["createdAt"] = ""; },
         "createdAt must use UTC timestamp format YYYY-MM-DDTHH:MM:SSZ"},
        // The first failure wins, in the reader's order.
        {"name before dna", [](json& d) { d["name"] = 5; d["amplifier"]["dna"] = json::array(); },
         kLib + "type_error.302] type must be string, but is number"},
        {"name before script", [](json& d) { d.erase("script"); d.erase("name"); },
         kLib + "out_of_range.403] key 'name' not found"},
        {"values before amplifier", [](json& d) { d.erase("amplifier"); d["playerControlValues"] = 1; },
         "playerControlValues must be an array"},
        {"dna before knobs", [](json& d) { d["amplifier"]["dna"][0] = -1; d["amplifier"].erase("knobs"); },
         "amplifier.dna values must be integers from 0 to 255"},
        {"knob order, not key order", [](json& d) { d["amplifier"]["knobs"].erase("master"); d["amplifier"]["knobs"].erase("mid"); },
         kLib + "out_of_range.403] key 'mid' not found"},
        {"position type before trims", [](json& d) { d["amplifier"]["toneStackPosition"] = 4.0; d.erase("trims"); },
         "amplifier.toneStackPosition must be an integer from 1 to 4"},
        {"trims before position range", [](json& d) { d["amplifier"]["toneStackPosition"] = 4294967297ull; d.erase("trims"); },
         kLib + "out_of_range.403] key 'trims' not found"},
        {"timestamp before position", [](json& d) { d["createdAt"] = "x"; d["amplifier"]["toneStackPosition"] = 5; },
         "createdAt must use UTC timestamp format YYYY-MM-DDTHH:MM:SSZ"},
        {"position before trims range", [](json& d) { d["amplifier"]["toneStackPosition"] = 5; d["trims"]["inputGainDb"] = 99; },
         "amplifier.toneStackPosition must be from 1 to 4"},
        {"trims before knobs", [](json& d) { d["trims"]["outputGainDb"] = 99; d["amplifier"]["knobs"]["gain"] = 120; }, trimsMsg},
        {"knobs in knob order", [](json& d) { d["amplifier"]["knobs"]["master"] = 120; d["amplifier"]["knobs"]["mid"] = 120; },
         "amplifier.knobs.mid" + knobMsg},
        {"knobs before bypass", [](json& d) { d["amplifier"]["knobs"]["resonance"] = 101; d["amplifier"]["bypassGainDb"]["preamp1"] = 99; },
         "amplifier.knobs.resonance" + knobMsg},
        {"bypass in section order", [](json& d) { d["amplifier"]["bypassGainDb"]["powerAmp"] = 99; d["amplifier"]["bypassGainDb"]["preamp1"] = 99; },
         "amplifier.bypassGainDb.preamp1 must be from -60 to +60 dB"},
    };
    // Built once and copied for each case, so edits never add up.
    const json valid = DesignToJson(SampleDesign());
    for (const Mutation& c : cases)
    {
        json doc = valid;
        c.apply(doc);
        Design out;
        // Name and dna differ from the defaults, so resetting the record would show as well as
        // filling it.
        out.name = "caller's design";
        out.dna[1] = 77;
        // Several cases fail late, for instance on a bypass gain after name and dna have already
        // been read. Comparing with this copy shows that nothing read up to then reaches the
        // caller.
        const Design before = out;
        std::string error;
        EXPECT_FALSE(DesignFromJson(doc, out, error)) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
        EXPECT_EQ(out, before) << c.what;
    }
}

TEST(DesignJson, PluginStateIsNotADesign)
{
    // There is no formatVersion or name here. Getting the format message instead of a missing key
    // error shows that the format is compared before those members are looked up.
    const json state = {{"format", "com.brenvale.tubrix.plugin-state"}, {"stateVersion", 1}};
    Design out;
    std::string error;
    EXPECT_FALSE(DesignFromJson(state, out, error));
    EXPECT_EQ(error, "Not a Tubrix design file");
}

// DesignToJson doesn't refuse a bad number; the loss shows up in the text, and reading that text
// back is what fails.
TEST(DesignJson, NonFiniteValueIsWrittenAsNullAndRefused)
{
    Design d = SampleDesign();
    // Index 3 is the knob stored under the key treble, which the search below relies on.
    d.knobs[3] = std::numeric_limits<double>::quiet_NaN();
    const std::string text = DesignToJson(d).dump();
    // The JSON library prints NaN as null, since JSON has no number for it.
    EXPECT_NE(text.find("\"treble\":null"), std::string::npos);
    Design out;
    std::string error;
    // After parsing, the knob is a real null, so the reader reports a wrong type and not a knob
    // out of range.
    EXPECT_FALSE(DesignFromJson(json::parse(text), out, error));
    EXPECT_EQ(error, kLib + "type_error.302] type must be number, but is null");
}

struct RangeCase
{
    const char* what;
    // Edits the record directly, which allows values that a JSON text couldn't carry, such as NaN.
    std::function<void(Design&)> apply;
    // Empty for a valid record; the expected return value is derived from that.
    std::string message;
};

TEST(ValidateDesign, RangesInTheirOrder)
{
    // NaN compares false with both limits, so a check written as "below the low or above the high"
    // would let it through. The NaN cases for trims, knobs and bypass gains guard against that
    // form.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::string trimsMsg = "inputGainDb must be from -24 to +24 dB and outputGainDb from -120 to +24 dB";
    // The expected names also fix the index order: knobs[0] is gain, knobs[6] is presence and
    // bypassGainDb[4] is toneStack. Month 13 is refused, although 30 February is accepted in the
    // reader test above. An empty name, any script text and dna bytes of 255 pass, because those
    // fields have no range rule.
    const RangeCase cases[] = {
        {"valid", [](Design&) {}, ""},
        {"bad timestamp", [](Design& d) { d.createdAt = "2024-13-01T00:00:00Z"; },
         "createdAt must use UTC timestamp format YYYY-MM-DDTHH:MM:SSZ"},
        {"position -1", [](Design& d) { d.toneStackPosition = -1; }, "amplifier.toneStackPosition must be from 1 to 4"},
        {"input NaN", [nan](Design& d) { d.inputGainDb = nan; }, trimsMsg},
        {"output infinite", [inf](Design& d) { d.outputGainDb = -inf; }, trimsMsg},
        {"knob NaN", [nan](Design& d) { d.knobs[0] = nan; }, "amplifier.knobs.gain must be a finite number from 0 to 100"},
        {"knob infinite", [inf](Design& d) { d.knobs[6] = inf; },
         "amplifier.knobs.presence must be a finite number from 0 to 100"},
        {"bypass NaN", [nan](Design& d) { d.bypassGainDb[4] = nan; },
         "amplifier.bypassGainDb.toneStack must be from -60 to +60 dB"},
        {"dna and texts are not ranged", [](Design& d) { d.dna.fill(255); d.name.clear(); d.script = "@@"; }, ""},
    };
    for (const RangeCase& c : cases)
    {
        // Each case starts from a valid record, so the edit is the sole possible cause of a
        // refusal.
        Design d = SampleDesign();
        c.apply(d);
        // The old text must be gone in both outcomes: cleared for a valid record and replaced by
        // the new message for a refused one.
        std::string error = "stale";
        // The case expects true exactly when its message is empty, so result and message can't
        // disagree.
        EXPECT_EQ(ValidateDesign(d, error), c.message.empty()) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
    }
}

} // namespace
