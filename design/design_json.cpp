/*
 * Turns a design record into its JSON document and back, and checks the record's ranges. Reading
 * goes from DesignFromJson to ReadDesign, which checks structure and types member by member and
 * ends in ValidateDesign for the numeric ranges. A broken rule is reported by a returned message,
 * while a missing key or a wrong type mostly surfaces as a library exception that DesignFromJson
 * turns into text. Writing checks nothing, so a caller that needs a document which can be read
 * back runs ValidateDesign on the record first.
 */
#include "design/design_json.h"

#include <cmath>
#include <utility>

#include "design/json_integer.h"
#include "design/timestamp.h"
#include "platform/system/message_text.h"

using nlohmann::json;

namespace {

constexpr const char* kDesignFormat = "com.brenvale.tubrix.design";
constexpr const char* kInvalidPrefix = "Invalid Tubrix design: ";

bool Fail(std::string& error, std::string message)
{
    error = std::move(message);
    return false;
}

// Both bounds are inclusive; NaN and the infinities are refused.
bool InRange(double v, double lo, double hi)
{
    return std::isfinite(v) && v >= lo && v <= hi;
}

bool IsDnaByte(const json& value)
{
    return IsJsonIntegerInRange(value, 0, 255);
}

// The body of the reader; the library's exceptions escape to DesignFromJson, which reports them.
bool ReadDesign(const json& doc, Design& scratch, std::string& error)
{
    if (!doc.is_object())
        return Fail(error, "Not a Tubrix design file");
    // A format of another JSON type merely compares unequal and gets this message; a missing key
    // throws instead.
    if (doc.at("format") != kDesignFormat)
        return Fail(error, "Not a Tubrix design file");
    // The version must be stored as an integer: 1.0 is a floating-point value to the library and
    // is refused just as 2 is.
    if (!IsJsonIntegerEqualTo(doc.at("formatVersion"), 1))
        return Fail(error, "Unsupported Tubrix design format version");

    scratch.name = doc.at("name").get<std::string>();
    scratch.author = doc.at("author").get<std::string>();
    scratch.createdAt = doc.at("createdAt").get<std::string>();
    scratch.description = doc.at("description").get<std::string>();
    scratch.script = doc.at("script").get<std::string>();

    // Optional: without the key the list stays as a new record has it. Finiteness is tested here
    // because ValidateDesign does not look at these values.
    if (const auto values = doc.find("playerControlValues"); values != doc.end())
    {
        if (!values->is_array())
            return Fail(error, "playerControlValues must be an array");
        for (const json& element : *values)
        {
            const double v = element.get<double>();
            if (!std::isfinite(v))
                return Fail(error, "Player control values must be finite numbers");
            scratch.playerControlValues.push_back(v);
        }
    }

    const json& amplifier = doc.at("amplifier");
    const json& dna = amplifier.at("dna");
    // The size test has to precede the loop, since indexing a const array past its end is
    // undefined behaviour in the library.
    if (!dna.is_array() || dna.size() != Design::kDnaSize)
        return Fail(error, "amplifier.dna must contain exactly " + std::to_string(Design::kDnaSize) + " byte values");
    for (std::size_t i = 0; i < Design::kDnaSize; ++i)
    {
        if (!IsDnaByte(dna[i]))
            return Fail(error, "amplifier.dna values must be integers from 0 to 255");
        scratch.dna[i] = static_cast<std::uint8_t>(dna[i].get<std::uint64_t>());
    }

    const json& knobs = amplifier.at("knobs");
    // The names from KnobName serve as the document's keys here and in DesignToJson, so renaming
    // one makes existing documents unreadable. The range test waits for ValidateDesign.
    for (std::uint32_t i = 0; i < Design::kKnobCount; ++i)
        scratch.knobs[i] = knobs.at(KnobName(i)).get<double>();

    const json& sections = amplifier.at("sections");
    for (std::uint32_t i = 0; i < Design::kSectionCount; ++i)
        scratch.sections[i] = sections.at(SectionName(i)).get<bool>();

    const json& bypass = amplifier.at("bypassGainDb");
    if (!bypass.is_object())
        return Fail(error, "amplifier.bypassGainDb must be an object");
    for (std::uint32_t i = 0; i < Design::kSectionCount; ++i)
        scratch.bypassGainDb[i] = bypass.at(SectionName(i)).get<double>();

    // Optional too. Saturation matters for the later 1 to 4 test: 4294967298 becomes 2147483647
    // and fails, where plain narrowing would give 2 and pass.
    if (const auto position = amplifier.find("toneStackPosition"); position != amplifier.end())
    {
        if (!position->is_number_integer())
            return Fail(error, "amplifier.toneStackPosition must be an integer from 1 to 4");
        scratch.toneStackPosition = SaturatedJsonInt32(*position);
    }

    const json& trims = doc.at("trims");
    scratch.inputGainDb = trims.at("inputGainDb").get<double>();
    scratch.outputGainDb = trims.at("outputGainDb").get<double>();

    return ValidateDesign(scratch, error);
}

} // namespace

json DesignToJson(const Design& design)
{
    json knobs = json::object();
    for (std::uint32_t i = 0; i < Design::kKnobCount; ++i)
        knobs[KnobName(i)] = design.knobs[i];
    json sections = json::object();
    json bypass = json::object();
    for (std::uint32_t i = 0; i < Design::kSectionCount; ++i)
    {
        sections[SectionName(i)] = design.sections[i];
        bypass[SectionName(i)] = design.bypassGainDb[i];
    }
    json dna = json::array();
    for (const std::uint8_t byte : design.dna)
        dna.push_back(static_cast<std::uint64_t>(byte));
    json values = json::array();
    for (const double v : design.playerControlValues)
        values.push_back(v);

    json doc = json::object();
    doc["format"] = kDesignFormat;
    doc["formatVersion"] = 1;
    doc["name"] = design.name;
    doc["author"] = design.author;
    doc["createdAt"] = design.createdAt;
    doc["description"] = design.description;
    // Each inner pair starts with a string, so the library builds an object from the braces rather
    // than an array. The moved-from locals are not used again.
    doc["amplifier"] = json{{"dna", std::move(dna)},
                            {"knobs", std::move(knobs)},
                            {"sections", std::move(sections)},
                            {"bypassGainDb", std::move(bypass)},
                            {"toneStackPosition", design.toneStackPosition}};
    doc["trims"] = json{{"inputGainDb", design.inputGainDb}, {"outputGainDb", design.outputGainDb}};
    doc["script"] = design.script;
    doc["playerControlValues"] = std::move(values);
    return doc;
}

bool DesignFromJson(const json& doc, Design& out, std::string& error)
{
    try
    {
        // Reading fills this local record, so a failure or an exception halfway leaves the
        // caller's record as it was.
        Design scratch;
        if (!ReadDesign(doc, scratch, error))
            return false;
        out = std::move(scratch);
        error.clear();
        return true;
    }
    catch (const json::exception& e)
    {
        // The prefix marks messages that come from library exceptions; those set through Fail
        // arrive without it. Exceptions of other types pass on to the caller.
        error = std::string(kInvalidPrefix) + LibraryMessageText(e.what());
        return false;
    }
}

// Stops at the first broken rule, so the message names one problem even when several values are
// out of range.
bool ValidateDesign(const Design& design, std::string& error)
{
    if (!IsValidUtcTimestamp(design.createdAt))
        return Fail(error, "createdAt must use UTC timestamp format YYYY-MM-DDTHH:MM:SSZ");
    if (design.toneStackPosition < 1 || design.toneStackPosition > 4)
        return Fail(error, "amplifier.toneStackPosition must be from 1 to 4");
    if (!InRange(design.inputGainDb, -24.0, 24.0) || !InRange(design.outputGainDb, -120.0, 24.0))
        return Fail(error, "inputGainDb must be from -24 to +24 dB and outputGainDb from -120 to +24 dB");
    for (std::uint32_t i = 0; i < Design::kKnobCount; ++i)
        if (!InRange(design.knobs[i], 0.0, 100.0))
            return Fail(error, std::string("amplifier.knobs.") + KnobName(i) + " must be a finite number from 0 to 100");
    for (std::uint32_t i = 0; i < Design::kSectionCount; ++i)
        if (!InRange(design.bypassGainDb[i], -60.0, 60.0))
            return Fail(error, std::string("amplifier.bypassGainDb.") + SectionName(i) + " must be from -60 to +60 dB");
    error.clear();
    return true;
}
