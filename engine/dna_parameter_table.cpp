/*
 * Turns stored DNA bytes into circuit values such as hertz, volts, decibels and percentages. A
 * constant table gives each byte position its range, taper and unit, and DecodeDnaByte looks up
 * the row for an index, scales the byte to 0..1, bends it if the row is cubic and maps it onto the
 * range. The function keeps no state, so bytes can be decoded in any order.
 */
#include "engine/dna_parameter_table.h"

#include <algorithm>

// The row position is the DNA index, so moving, adding or removing a row changes what the bytes
// after it mean. The four preamp stages repeat the same eleven rows with equal ranges: parameter p
// of stage s, both from 0, sits at s * 11 + p, so the bias of PREAMP 3 is 2 * 11 + 6 = 28. In the
// tone stack, the MIN and MAX of a pair share one range but decode independently, so MIN may come
// out above MAX.
const std::array<DnaParameterSpec, kDnaSize> kDnaParameterTable = {{
    {"PREAMP 1: AC COUPLING", 2.0, 2500.0, 1, "Hz"},  // 0
    {"PREAMP 1: COLOR: f0", 100.0, 10000.0, 1, "Hz"},  // 1
    {"PREAMP 1: COLOR: GAIN", -32.0, 32.0, 0, "dB"},  // 2
    {"PREAMP 1:  TUBE: GAIN", -12.0, 52.0, 0, "dB"},  // 3
    {"PREAMP 1:  TUBE: B+ SUPPLY", 4.5, 600.0, 1, "V"},  // 4
    {"PREAMP 1:  TUBE: SAT LIMIT", 0.0, 100.0, 0, "%"},  // 5
    {"PREAMP 1:  TUBE: BIAS", 0.0, 100.0, 0, "%"},  // 6
    {"PREAMP 1:  TUBE: CUT-OFF SHARP", 0.0, 100.0, 0, "%"},  // 7
    {"PREAMP 1:  TUBE: SAT SHARP", 0.0, 100.0, 0, "%"},  // 8
    {"PREAMP 1:  TUBE: BANDWIDTH", 200.0, 18000.0, 1, "Hz"},  // 9
    {"PREAMP 1: GAIN KNOB EFFECT", 0.0, 100.0, 0, "%"},  // 10
    {"PREAMP 2: AC COUPLING", 2.0, 2500.0, 1, "Hz"},  // 11
    {"PREAMP 2: COLOR: f0", 100.0, 10000.0, 1, "Hz"},  // 12
    {"PREAMP 2: COLOR: GAIN", -32.0, 32.0, 0, "dB"},  // 13
    {"PREAMP 2:  TUBE: GAIN", -12.0, 52.0, 0, "dB"},  // 14
    {"PREAMP 2:  TUBE: B+ SUPPLY", 4.5, 600.0, 1, "V"},  // 15
    {"PREAMP 2:  TUBE: SAT LIMIT", 0.0, 100.0, 0, "%"},  // 16
    {"PREAMP 2:  TUBE: BIAS", 0.0, 100.0, 0, "%"},  // 17
    {"PREAMP 2:  TUBE: CUT-OFF SHARP", 0.0, 100.0, 0, "%"},  // 18
    {"PREAMP 2:  TUBE: SAT SHARP", 0.0, 100.0, 0, "%"},  // 19
    {"PREAMP 2:  TUBE: BANDWIDTH", 200.0, 18000.0, 1, "Hz"},  // 20
    {"PREAMP 2: GAIN KNOB EFFECT", 0.0, 100.0, 0, "%"},  // 21
    {"PREAMP 3: AC COUPLING", 2.0, 2500.0, 1, "Hz"},  // 22
    {"PREAMP 3: COLOR: f0", 100.0, 10000.0, 1, "Hz"},  // 23
    {"PREAMP 3: COLOR: GAIN", -32.0, 32.0, 0, "dB"},  // 24
    {"PREAMP 3:  TUBE: GAIN", -12.0, 52.0, 0, "dB"},  // 25
    {"PREAMP 3:  TUBE: B+ SUPPLY", 4.5, 600.0, 1, "V"},  // 26
    {"PREAMP 3:  TUBE: SAT LIMIT", 0.0, 100.0, 0, "%"},  // 27
    {"PREAMP 3:  TUBE: BIAS", 0.0, 100.0, 0, "%"},  // 28
    {"PREAMP 3:  TUBE: CUT-OFF SHARP", 0.0, 100.0, 0, "%"},  // 29
    {"PREAMP 3:  TUBE: SAT SHARP", 0.0, 100.0, 0, "%"},  // 30
    {"PREAMP 3:  TUBE: BANDWIDTH", 200.0, 18000.0, 1, "Hz"},  // 31
    {"PREAMP 3: GAIN KNOB EFFECT", 0.0, 100.0, 0, "%"},  // 32
    {"PREAMP 4: AC COUPLING", 2.0, 2500.0, 1, "Hz"},  // 33
    {"PREAMP 4: COLOR: f0", 100.0, 10000.0, 1, "Hz"},  // 34
    {"PREAMP 4: COLOR: GAIN", -32.0, 32.0, 0, "dB"},  // 35
    {"PREAMP 4:  TUBE: GAIN", -12.0, 52.0, 0, "dB"},  // 36
    {"PREAMP 4:  TUBE: B+ SUPPLY", 4.5, 600.0, 1, "V"},  // 37
    {"PREAMP 4:  TUBE: SAT LIMIT", 0.0, 100.0, 0, "%"},  // 38
    {"PREAMP 4:  TUBE: BIAS", 0.0, 100.0, 0, "%"},  // 39
    {"PREAMP 4:  TUBE: CUT-OFF SHARP", 0.0, 100.0, 0, "%"},  // 40
    {"PREAMP 4:  TUBE: SAT SHARP", 0.0, 100.0, 0, "%"},  // 41
    {"PREAMP 4:  TUBE: BANDWIDTH", 200.0, 18000.0, 1, "Hz"},  // 42
    {"PREAMP 4: GAIN KNOB EFFECT", 0.0, 100.0, 0, "%"},  // 43
    {"TONESTACK:    HPF: f0 MIN", 1.0, 1000.0, 1, "Hz"},  // 44
    {"TONESTACK:    HPF: f0 MAX", 1.0, 1000.0, 1, "Hz"},  // 45
    {"TONESTACK:   BASS: GAIN MIN", -64.0, 64.0, 0, "dB"},  // 46
    {"TONESTACK:   BASS: GAIN MAX", -64.0, 64.0, 0, "dB"},  // 47
    {"TONESTACK:   BASS: f0 MIN", 10.0, 1000.0, 1, "Hz"},  // 48
    {"TONESTACK:   BASS: f0 MAX", 10.0, 1000.0, 1, "Hz"},  // 49
    {"TONESTACK:    MID: GAIN MIN", -64.0, 64.0, 0, "dB"},  // 50
    {"TONESTACK:    MID: GAIN MAX", -64.0, 64.0, 0, "dB"},  // 51
    {"TONESTACK:    MID: Q MIN", 0.1, 10.0, 1, "."},  // 52
    {"TONESTACK:    MID: Q MAX", 0.1, 10.0, 1, "."},  // 53
    {"TONESTACK:    MID: f0 MIN", 100.0, 10000.0, 1, "Hz"},  // 54
    {"TONESTACK:    MID: f0 MAX", 100.0, 10000.0, 1, "Hz"},  // 55
    {"TONESTACK: TREBLE: GAIN MIN", -64.0, 64.0, 0, "dB"},  // 56
    {"TONESTACK: TREBLE: GAIN MAX", -64.0, 64.0, 0, "dB"},  // 57
    {"TONESTACK: TREBLE: f0 MIN", 500.0, 15000.0, 1, "Hz"},  // 58
    {"TONESTACK: TREBLE: f0 MAX", 500.0, 15000.0, 1, "Hz"},  // 59
    {"POWERAMP: GAIN", 0.0, 64.0, 0, "dB"},  // 60
    {"POWERAMP: RAIL: POSITIVE", 4.5, 600.0, 1, "V"},  // 61
    {"POWERAMP: RAIL: NEGATIVE", -4.5, -600.0, 1, "V"},  // 62
    {"POWERAMP: CUT-OFF HARDNESS: POS", 0.0, 100.0, 0, "%"},  // 63
    {"POWERAMP: CUT-OFF HARDNESS: NEG", 0.0, 100.0, 0, "%"},  // 64
    {"POWERAMP: CROSSOVER: AMOUNT", 0.0, 100.0, 0, "%"},  // 65
    {"POWERAMP: CROSSOVER: RANGE", 1.0, 100.0, 0, "%"},  // 66
    {"POWERAMP: AC COUPLING", 0.2, 200.0, 1, "Hz"},  // 67
    {"POWERAMP: BANDWIDTH", 200.0, 19000.0, 1, "Hz"},  // 68
    {"POWERAMP: RESONANCE: f0", 30.0, 500.0, 1, "Hz"},  // 69
    {"POWERAMP: RESONANCE: GAIN MAX", 0.0, 12.0, 0, "dB"},  // 70
    {"POWERAMP:  PRESENCE: f0", 350.0, 5000.0, 1, "Hz"},  // 71
    {"POWERAMP:  PRESENCE: GAIN MAX", 0.0, 12.0, 0, "dB"},  // 72
}};

double DecodeDnaByte(std::size_t index, unsigned char byte) {
  // An index past the end uses the last row instead of reading beyond the table: index 100 decodes
  // like 72, 0 to 12 dB.
  const DnaParameterSpec& entry = kDnaParameterTable[std::min(index, kDnaSize - 1)];
  const double u = static_cast<double>(byte) / 255.0;
  // The cube gives low values finer steps: for row 0, 2 to 2500 Hz, going from byte 0 to 1 adds
  // about 0.00015 Hz, from 254 to 255 about 29 Hz.
  const double f = entry.cubic ? u * u * u : u;
  // The span may be negative: row 62 runs from -4.5 to -600 V, and byte 128 gives u = 0.502, f =
  // 0.1265 and -4.5 - 595.5 * 0.1265 = -79.8 V. Sorting the bounds would reverse that rail's
  // direction.
  return entry.minimum + (entry.maximum - entry.minimum) * f;
}
