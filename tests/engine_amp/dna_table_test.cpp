/*
 * Checks the DNA parameter table and the decoding of DNA bytes against a second copy of the table
 * written out by hand. The first tests compare rows and label prefixes directly; the later ones
 * pass byte arrays through AmpEngine::DecodeDna and look at the range ends, the curve between them
 * and the independence of the positions. The expected rows are constant and each test builds its
 * own byte arrays, so the tests can run in any order.
 */
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/amp_engine.h"
#include "engine/dna_parameter_table.h"

namespace {

// One expected row, with the limits in the row's own unit. The minimum is the value for byte 0 and
// the maximum the value for byte 255, so the minimum is not always the smaller number: row 62 runs
// from -4.5 down to -600.
struct ExpectedRow {
  int index;
  const char* label;
  double minimum;
  double maximum;
  bool cubic;
  const char* unit;
};

// The descriptor table as the circuit documentation writes it.
const ExpectedRow kExpectedRows[] = {
    {0, "PREAMP 1: AC COUPLING", 2, 2500, true, "Hz"},
    {1, "PREAMP 1: COLOR: f0", 100, 10000, true, "Hz"},
    {2, "PREAMP 1: COLOR: GAIN", -32, 32, false, "dB"},
    {3, "PREAMP 1:  TUBE: GAIN", -12, 52, false, "dB"},
    {4, "PREAMP 1:  TUBE: B+ SUPPLY", 4.5, 600, true, "V"},
    {5, "PREAMP 1:  TUBE: SAT LIMIT", 0, 100, false, "%"},
    {6, "PREAMP 1:  TUBE: BIAS", 0, 100, false, "%"},
    {7, "PREAMP 1:  TUBE: CUT-OFF SHARP", 0, 100, false, "%"},
    {8, "PREAMP 1:  TUBE: SAT SHARP", 0, 100, false, "%"},
    {9, "PREAMP 1:  TUBE: BANDWIDTH", 200, 18000, true, "Hz"},
    {10, "PREAMP 1: GAIN KNOB EFFECT", 0, 100, false, "%"},
    {11, "PREAMP 2: AC COUPLING", 2, 2500, true, "Hz"},
    {12, "PREAMP 2: COLOR: f0", 100, 10000, true, "Hz"},
    {13, "PREAMP 2: COLOR: GAIN", -32, 32, false, "dB"},
    {14, "PREAMP 2:  TUBE: GAIN", -12, 52, false, "dB"},
    {15, "PREAMP 2:  TUBE: B+ SUPPLY", 4.5, 600, true, "V"},
    {16, "PREAMP 2:  TUBE: SAT LIMIT", 0, 100, false, "%"},
    {17, "PREAMP 2:  TUBE: BIAS", 0, 100, false, "%"},
    {18, "PREAMP 2:  TUBE: CUT-OFF SHARP", 0, 100, false, "%"},
    {19, "PREAMP 2:  TUBE: SAT SHARP", 0, 100, false, "%"},
    {20, "PREAMP 2:  TUBE: BANDWIDTH", 200, 18000, true, "Hz"},
    {21, "PREAMP 2: GAIN KNOB EFFECT", 0, 100, false, "%"},
    {22, "PREAMP 3: AC COUPLING", 2, 2500, true, "Hz"},
    {23, "PREAMP 3: COLOR: f0", 100, 10000, true, "Hz"},
    {24, "PREAMP 3: COLOR: GAIN", -32, 32, false, "dB"},
    {25, "PREAMP 3:  TUBE: GAIN", -12, 52, false, "dB"},
    {26, "PREAMP 3:  TUBE: B+ SUPPLY", 4.5, 600, true, "V"},
    {27, "PREAMP 3:  TUBE: SAT LIMIT", 0, 100, false, "%"},
    {28, "PREAMP 3:  TUBE: BIAS", 0, 100, false, "%"},
    {29, "PREAMP 3:  TUBE: CUT-OFF SHARP", 0, 100, false, "%"},
    {30, "PREAMP 3:  TUBE: SAT SHARP", 0, 100, false, "%"},
    {31, "PREAMP 3:  TUBE: BANDWIDTH", 200, 18000, true, "Hz"},
    {32, "PREAMP 3: GAIN KNOB EFFECT", 0, 100, false, "%"},
    {33, "PREAMP 4: AC COUPLING", 2, 2500, true, "Hz"},
    {34, "PREAMP 4: COLOR: f0", 100, 10000, true, "Hz"},
    {35, "PREAMP 4: COLOR: GAIN", -32, 32, false, "dB"},
    {36, "PREAMP 4:  TUBE: GAIN", -12, 52, false, "dB"},
    {37, "PREAMP 4:  TUBE: B+ SUPPLY", 4.5, 600, true, "V"},
    {38, "PREAMP 4:  TUBE: SAT LIMIT", 0, 100, false, "%"},
    {39, "PREAMP 4:  TUBE: BIAS", 0, 100, false, "%"},
    {40, "PREAMP 4:  TUBE: CUT-OFF SHARP", 0, 100, false, "%"},
    {41, "PREAMP 4:  TUBE: SAT SHARP", 0, 100, false, "%"},
    {42, "PREAMP 4:  TUBE: BANDWIDTH", 200, 18000, true, "Hz"},
    {43, "PREAMP 4: GAIN KNOB EFFECT", 0, 100, false, "%"},
    {44, "TONESTACK:    HPF: f0 MIN", 1, 1000, true, "Hz"},
    {45, "TONESTACK:    HPF: f0 MAX", 1, 1000, true, "Hz"},
    {46, "TONESTACK:   BASS: GAIN MIN", -64, 64, false, "dB"},
    {47, "TONESTACK:   BASS: GAIN MAX", -64, 64, false, "dB"},
    {48, "TONESTACK:   BASS: f0 MIN", 10, 1000, true, "Hz"},
    {49, "TONESTACK:   BASS: f0 MAX", 10, 1000, true, "Hz"},
    {50, "TONESTACK:    MID: GAIN MIN", -64, 64, false, "dB"},
    {51, "TONESTACK:    MID: GAIN MAX", -64, 64, false, "dB"},
    {52, "TONESTACK:    MID: Q MIN", 0.1, 10, true, "."},
    {53, "TONESTACK:    MID: Q MAX", 0.1, 10, true, "."},
    {54, "TONESTACK:    MID: f0 MIN", 100, 10000, true, "Hz"},
    {55, "TONESTACK:    MID: f0 MAX", 100, 10000, true, "Hz"},
    {56, "TONESTACK: TREBLE: GAIN MIN", -64, 64, false, "dB"},
    {57, "TONESTACK: TREBLE: GAIN MAX", -64, 64, false, "dB"},
    {58, "TONESTACK: TREBLE: f0 MIN", 500, 15000, true, "Hz"},
    {59, "TONESTACK: TREBLE: f0 MAX", 500, 15000, true, "Hz"},
    {60, "POWERAMP: GAIN", 0, 64, false, "dB"},
    {61, "POWERAMP: RAIL: POSITIVE", 4.5, 600, true, "V"},
    {62, "POWERAMP: RAIL: NEGATIVE", -4.5, -600, true, "V"},
    {63, "POWERAMP: CUT-OFF HARDNESS: POS", 0, 100, false, "%"},
    {64, "POWERAMP: CUT-OFF HARDNESS: NEG", 0, 100, false, "%"},
    {65, "POWERAMP: CROSSOVER: AMOUNT", 0, 100, false, "%"},
    {66, "POWERAMP: CROSSOVER: RANGE", 1, 100, false, "%"},
    {67, "POWERAMP: AC COUPLING", 0.2, 200, true, "Hz"},
    {68, "POWERAMP: BANDWIDTH", 200, 19000, true, "Hz"},
    {69, "POWERAMP: RESONANCE: f0", 30, 500, true, "Hz"},
    {70, "POWERAMP: RESONANCE: GAIN MAX", 0, 12, false, "dB"},
    {71, "POWERAMP:  PRESENCE: f0", 350, 5000, true, "Hz"},
    {72, "POWERAMP:  PRESENCE: GAIN MAX", 0, 12, false, "dB"},
};

TEST(DnaParameterTable, EveryRowMatchesTheCircuitDocumentation) {
  // Equal sizes catch a row missing on either side, and the fatal form stops the test before the
  // loop could index past a shorter table.
  ASSERT_EQ(std::size(kExpectedRows), kDnaParameterTable.size());
  for (const ExpectedRow& row : kExpectedRows) {
    SCOPED_TRACE(row.index);
    const DnaParameterSpec& actual = kDnaParameterTable[row.index];
    // Compares the text, not the pointers, so the padding spaces inside the labels count.
    EXPECT_STREQ(actual.label, row.label);
    EXPECT_EQ(actual.minimum, row.minimum);
    EXPECT_EQ(actual.maximum, row.maximum);
    EXPECT_EQ(actual.cubic != 0, row.cubic);
    EXPECT_STREQ(actual.unit, row.unit);
  }
}

TEST(DnaParameterTable, LabelsCarryTheirBlockPrefix) {
  for (std::size_t i = 0; i < kDnaSize; ++i) {
    SCOPED_TRACE(i);
    std::string prefix;
    // Four stages of 11 rows fill 0 to 43, so i / 11 + 1 is the stage number: 10 gives 1, 11 gives
    // 2 and 43 gives 4.
    if (i < 44) {
      prefix = "PREAMP " + std::to_string(i / 11 + 1) + ": ";
    } else if (i < 60) {
      prefix = "TONESTACK: ";
    } else {
      prefix = "POWERAMP: ";
    }
    // With start position 0, rfind can match only at the very beginning, which makes this a prefix
    // test; a miss gives npos. The prefix ends in one space, so labels with more padding pass too.
    EXPECT_EQ(std::string(kDnaParameterTable[i].label).rfind(prefix, 0), 0u);
  }
}

// A byte is divided by 255, so 0 and 255 give the fractions 0 and 1, which cubing leaves
// unchanged. Both laws must therefore hit the limits exactly, with no rounding left over.
TEST(DecodeDna, EndpointsGiveTheRowLimits) {
  unsigned char zeros[kDnaSize];
  unsigned char full[kDnaSize];
  std::memset(zeros, 0, sizeof zeros);
  std::memset(full, 255, sizeof full);
  const DecodedDna low = AmpEngine::DecodeDna(zeros);
  const DecodedDna high = AmpEngine::DecodeDna(full);
  for (const ExpectedRow& row : kExpectedRows) {
    SCOPED_TRACE(row.index);
    EXPECT_EQ(low[row.index], row.minimum);
    EXPECT_EQ(high[row.index], row.maximum);
  }
  // A few of them by name: stage corners, colour shelves, tube gains, rails.
  EXPECT_EQ(low[0], 2.0);
  EXPECT_EQ(low[1], 100.0);
  EXPECT_EQ(low[2], -32.0);
  EXPECT_EQ(low[3], -12.0);
  EXPECT_EQ(low[61], 4.5);
  EXPECT_EQ(low[62], -4.5);
  EXPECT_EQ(high[62], -600.0);
}

struct TaperCase {
  int index;
  unsigned char byte;
  double expected;
  double tolerance;
};

// The law is minimum + (maximum - minimum) * u with u = byte / 255, cubed on cubic rows. Byte 128
// on row 0 gives 2 + 2498 * 0.126476, about 317.94, where a linear row would give about 1256.
TEST(DecodeDna, TapersFollowCubicOrLinearLaw) {
  const TaperCase cases[] = {
      {0, 128, 317.94, 0.005},                                           // cubic, most of the range near the minimum
      {66, 51, 20.8, 1e-12},                                             // linear: 1 + 99 * 0.2
      {62, 128, -4.5 + (-595.5) * std::pow(128.0 / 255.0, 3), 1e-9},     // cubic, falling
      {2, 51, -32.0 + 64.0 * 0.2, 1e-12},                                // linear, signed
      {52, 85, 0.1 + 9.9 * std::pow(1.0 / 3.0, 3), 1e-12},               // cubic ratio
      {60, 255, 64.0, 0.0},
  };
  for (const TaperCase& c : cases) {
    SCOPED_TRACE(c.index);
    unsigned char dna[kDnaSize] = {};
    dna[c.index] = c.byte;
    const DecodedDna d = AmpEngine::DecodeDna(dna);
    // The array decoder and the single-byte function are held to the same number, so a change to
    // just one of them shows up.
    EXPECT_NEAR(d[c.index], c.expected, c.tolerance);
    EXPECT_NEAR(DecodeDnaByte(c.index, c.byte), c.expected, c.tolerance);
  }
}

TEST(DecodeDna, BytesDecodeIndependently) {
  unsigned char dna[kDnaSize];
  // Since 37 is odd, its multiples modulo 256 do not repeat within 256 steps, so the positions get
  // different bytes; index 7, for example, gets 259 % 256 = 3. A decoder that read a neighbour's
  // byte would then be noticed.
  for (std::size_t i = 0; i < kDnaSize; ++i) dna[i] = static_cast<unsigned char>(i * 37 % 256);
  const DecodedDna d = AmpEngine::DecodeDna(dna);
  for (std::size_t i = 0; i < kDnaSize; ++i) {
    unsigned char single[kDnaSize] = {};
    single[i] = dna[i];
    // Exact equality is fair because the same byte goes through the same arithmetic in both calls;
    // only the surrounding bytes differ.
    EXPECT_EQ(AmpEngine::DecodeDna(single)[i], d[i]) << i;
  }
}

}  // namespace
