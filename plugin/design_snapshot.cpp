/*
 * Turns a design into plain values for the engines and trim decibels into factors.
 */
#include "plugin/design_snapshot.h"

#include <cmath>

double TrimGainFromDb(double db)
{
    // 0 dB gives 1, -20 dB gives 0.1.
    return std::pow(10.0, db / 20.0);
}

void DestroyDesignSnapshot(DesignSnapshot* snapshot)
{
    delete snapshot;
}

EngineSettings EngineSettingsFromDesign(const Design& design, std::int32_t oversampling)
{
    // Runs on the audio thread when it takes a snapshot, so only fixed-size fields are copied,
    // without allocating.
    EngineSettings s;
    s.dna = design.dna;
    s.knobs = design.knobs;
    for (std::size_t i = 0; i < s.sectionEnabled.size(); ++i)
        s.sectionEnabled[i] = design.sections[i] ? 1 : 0;
    s.bypassGainDb = design.bypassGainDb;
    s.oversampling = oversampling;
    s.toneStackPosition = design.toneStackPosition;
    return s;
}
