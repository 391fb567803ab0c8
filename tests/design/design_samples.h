#pragma once

#include "design/design.h"

// A valid design in which every field differs from the bare record, with doubles that need all their digits.
inline Design SampleDesign()
{
    Design d;
    d.name = "Crunch \"Lead\" \\ Träne ✓";
    d.author = "Ann\tB";
    d.createdAt = "2024-02-29T23:59:58Z";
    d.description = "line one\nline two\x01";
    for (std::size_t i = 0; i < Design::kDnaSize; ++i)
        d.dna[i] = static_cast<std::uint8_t>((i * 37 + 11) % 256);
    d.dna[0] = 0;
    d.dna[72] = 255;
    d.knobs = {100.0, 0.0, 33.333333333333336, 1e-05, 99.99999999999999, 50.5, 0.1};
    d.sections = {true, false, true, false, false, true};
    d.bypassGainDb = {-60.0, 60.0, 0.30000000000000004, -12.25, 1.0, -0.5};
    d.toneStackPosition = 2;
    d.inputGainDb = -24.0;
    d.outputGainDb = -120.0;
    d.script = "slider: \"Gain\"\ngain = x";
    d.playerControlValues = {42.0, 1e+16, -3.5e-12};
    return d;
}
