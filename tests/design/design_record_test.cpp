/*
 * Pins down the Design record: the values a bare one holds, what MakeDefaultDesign changes, the
 * knob and section names by index, and copying and moving. Whole records are compared with ==, so
 * a difference in a field that no line mentions can still fail a test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "design/design.h"
#include "design/design_defaults.h"
#include "design/timestamp.h"
#include "engine/amp_engine.h"

namespace {

TEST(DesignRecord, BareRecordHoldsTheDocumentedDefaults)
{
    const Design d;
    EXPECT_EQ(d.name, "Untitled");
    EXPECT_EQ(d.author, "");
    EXPECT_EQ(d.description, "");
    // The creation time comes from the clock, so only its form can be checked.
    EXPECT_TRUE(IsValidUtcTimestamp(d.createdAt)) << d.createdAt;
    for (std::uint8_t byte : d.dna)
        EXPECT_EQ(byte, 0);
    for (double knob : d.knobs)
        EXPECT_EQ(knob, 50.0);
    for (bool on : d.sections)
        EXPECT_TRUE(on);
    for (double gain : d.bypassGainDb)
        EXPECT_EQ(gain, 0.0);
    EXPECT_EQ(d.toneStackPosition, 4);
    EXPECT_EQ(d.inputGainDb, 0.0);
    EXPECT_EQ(d.outputGainDb, 0.0);
    EXPECT_EQ(d.script, "");
    EXPECT_TRUE(d.playerControlValues.empty());
}

TEST(DesignRecord, DefaultDesignTakesTheEngineDnaWithStageSharpnessSet)
{
    // The expected bytes are read from an engine, so this test follows a change to its built-in
    // DNA, except at the eight positions set apart below.
    const auto engine = std::make_unique<AmpEngine>();
    const Design bare;
    const Design d = MakeDefaultDesign();
    for (std::size_t i = 0; i < Design::kDnaSize; ++i)
    {
        SCOPED_TRACE(i);
        // The replaced bytes come in pairs 11 apart: 7 and 8, 18 and 19, 29 and 30, 40 and 41. The
        // first of each pair is 0, the second 191.
        if (i == 7 || i == 18 || i == 29 || i == 40)
            EXPECT_EQ(d.dna[i], 0);
        else if (i == 8 || i == 19 || i == 30 || i == 41)
            EXPECT_EQ(d.dna[i], 191);
        else
            EXPECT_EQ(d.dna[i], engine->builtInDna[i]);
    }
    // It plays at a usable level: the input as the instrument gives it, the output brought down by 60 dB.
    EXPECT_EQ(d.inputGainDb, 0.0);
    EXPECT_EQ(d.outputGainDb, -60.0);
    // Apart from the DNA and the trims (and the clock) it is the bare record.
    Design same = d;
    // Fields known to differ are reset to the bare values, so the final comparison covers all the
    // rest. The time is among them because the two records may be made in different seconds.
    same.dna = bare.dna;
    same.createdAt = bare.createdAt;
    same.inputGainDb = bare.inputGainDb;
    same.outputGainDb = bare.outputGainDb;
    EXPECT_EQ(same, bare);
}

TEST(DesignRecord, NamesFollowTheFixedOrders)
{
    const char* knobs[] = {"gain", "bass", "mid", "treble", "master", "resonance", "presence"};
    for (std::uint32_t i = 0; i < 7; ++i)
        EXPECT_STREQ(KnobName(i), knobs[i]);
    const char* sections[] = {"preamp1", "preamp2", "preamp3", "preamp4", "toneStack", "powerAmp"};
    for (std::uint32_t i = 0; i < 6; ++i)
        EXPECT_STREQ(SectionName(i), sections[i]);

    // 7 is the first index past the knobs. A bad index must give an empty text, not null, so a
    // caller can print the result unchecked.
    for (std::uint32_t bad : {7u, 8u, 0xFFFFFFFFu})
    {
        ASSERT_NE(KnobName(bad), nullptr);
        EXPECT_STREQ(KnobName(bad), "");
    }
    for (std::uint32_t bad : {6u, 100u, 0xFFFFFFFFu})
    {
        ASSERT_NE(SectionName(bad), nullptr);
        EXPECT_STREQ(SectionName(bad), "");
    }
}

TEST(DesignRecord, CopyAndMoveKeepEveryField)
{
    Design d;
    d.name = "Lead";
    // Index 72, like knob 6 and section 5 below, is the last of its array, so a copy that stops
    // short is noticed.
    d.dna[72] = 9;
    d.knobs[6] = 12.5;
    d.sections[5] = false;
    d.script = "slider: \"A\"";
    d.playerControlValues = {1.0, 2.0};

    Design copy;
    copy = d;
    EXPECT_EQ(copy, d);

    // Assigning a record to itself must not lose the strings and the vector it owns.
    Design& alias = copy;
    copy = alias;
    EXPECT_EQ(copy, d);

    Design moved;
    // From here on copy holds unspecified contents, so the result is compared with d, which was
    // never moved from.
    moved = std::move(copy);
    EXPECT_EQ(moved, d);
}

} // namespace
