/*
 * Builds a DesignSnapshot from the working design and hands it to the audio thread through the
 * atomic pendingSnapshot, so that thread need not lock pluginState. The publisher copies the
 * design under designMutex, parses its script, lays the player controls over it and swaps the
 * result in. Snapshots the audio thread is done with come back through the retiredSnapshots ring
 * and are freed here, under publishMutex. On the audio side, controller messages change the
 * applied snapshot's control values, and ApplyEngineSettings passes on the differences to both
 * engines.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "design/player_controls.h"
#include "design/user_control_script.h"
#include "plugin/tubrix.h"

namespace
{
// A NaN on either side counts as a difference, so a NaN held in a control's value is replaced by
// the next controller value.
bool Differs(double a, double b)
{
    return a != b || std::isnan(a) || std::isnan(b);
}
} // namespace

void Tubrix::PublishDesignSnapshot(int justEditedDna, int justEditedKnob, bool structuralChange)
{
    // Must come before the lock below: DrainRetiredSnapshots takes publishMutex itself, and a
    // std::mutex cannot be locked twice by one thread.
    DrainRetiredSnapshots();
    std::lock_guard<std::mutex> publishLock(publishMutex);

    auto* snapshot = new DesignSnapshot;
    {
        // Held just for the copying; parsing and applying the script then work on the snapshot's
        // own data and do not keep others from pluginState.
        std::lock_guard<std::mutex> designLock(designMutex);
        snapshot->rawDesign = pluginState.design;
        snapshot->oversampling = pluginState.instance.oversampling;
        snapshot->playerControlValues = pluginState.instance.playerControlValues;
    }
    const Design& raw = snapshot->rawDesign;
    Design& effective = snapshot->effectiveDesign;
    effective = raw;
    snapshot->inputTrimGain = TrimGainFromDb(raw.inputGainDb);
    snapshot->outputTrimGain = TrimGainFromDb(raw.outputGainDb);

    UserControlScript& script = snapshot->compiledScript;
    ParseUserControlScript(effective.script, script);

    // A reference into the snapshot, so the folded controller values travel with it while
    // pluginState keeps its own.
    std::vector<double>& values = snapshot->playerControlValues;
    FoldHeldControllerValues(script, midiCC, values);

    AmpSettings applied;
    std::string message;
    // On failure the effective design stays equal to the raw one.
    if (ApplyPlayerControls(script, values, effective.dna, effective.knobs, effective.sections, applied, message))
    {
        effective.dna = applied.dna;
        effective.knobs = applied.knobs;
        effective.sections = applied.sections;
    }

    // A byte or knob the user is editing keeps its raw value even when a player control has just
    // written it, so the edit is heard. With justEditedDna 12, effective.dna[12] is copied back
    // from raw.dna[12]; -1 fails the range test and restores nothing.
    if (justEditedDna >= 0 && justEditedDna < 73)
        effective.dna[static_cast<std::size_t>(justEditedDna)] = raw.dna[static_cast<std::size_t>(justEditedDna)];
    if (justEditedKnob >= 0 && justEditedKnob < 7)
        effective.knobs[static_cast<std::size_t>(justEditedKnob)] =
            raw.knobs[static_cast<std::size_t>(justEditedKnob)];

    // A structural change replaced before the audio thread took it still needs its mute. The previous
    // snapshot cannot be freed meanwhile: only holders of publishMutex free snapshots.
    DesignSnapshot* previous = pendingSnapshot.load();
    do
    {
        // Worked out again on every turn, because a failed exchange reloads previous. If the audio
        // thread empties the slot meanwhile, previous becomes null and the flag falls back to the
        // caller's own structuralChange.
        snapshot->structuralChange = structuralChange || (previous && previous->structuralChange);
    } while (!pendingSnapshot.compare_exchange_weak(previous, snapshot));
    if (previous)
        DestroyDesignSnapshot(previous);
}

void Tubrix::DrainRetiredSnapshots()
{
    std::lock_guard<std::mutex> lock(publishMutex);
    const std::uint64_t written = retiredSnapshots.writeCount.load(std::memory_order_acquire);
    // The counters run on and the modulo picks the slot: with readCount 5 and writeCount 7,
    // entries 5 and 6 (modulo kCapacity) are freed and readCount becomes 7.
    for (std::uint64_t k = retiredSnapshots.readCount.load(std::memory_order_relaxed); k < written; ++k)
    {
        DesignSnapshot*& entry = retiredSnapshots.entries[k % RetiredSnapshotRing::kCapacity];
        if (entry)
        {
            DestroyDesignSnapshot(entry);
            entry = nullptr;
        }
    }
    // Stored after the slots are cleared, with release order, so a thread that acquires the new
    // count also sees them empty.
    retiredSnapshots.readCount.store(written, std::memory_order_release);
}

void Tubrix::ApplyEngineSettings(const EngineSettings& s)
{
    // A reference, not a copy: appliedSettings may be overwritten only after the loop, or the
    // second engine would find no differences and miss the change.
    const EngineSettings& a = appliedSettings;
    const bool dnaChanged = s.dna != a.dna;
    bool knobsChanged = false;
    for (std::size_t i = 0; i < s.knobs.size(); ++i)
        knobsChanged = knobsChanged || s.knobs[i] != a.knobs[i];
    bool bypassChanged = false;
    for (std::size_t i = 0; i < s.bypassGainDb.size(); ++i)
        bypassChanged = bypassChanged || s.bypassGainDb[i] != a.bypassGainDb[i];

    if (engines)
    {
        for (auto& engine : engines->engine)
        {
            if (!engine)
                continue;
            if (s.oversampling != a.oversampling)
            {
                // A factor of 1 gives 0, a factor of 4 gives 1.
                engine->oversamplingActive = s.oversampling > 1 ? 1 : 0;
                engine->SetOversampling(s.oversampling);
                // That cleared every history, which the chain would leave by settling from zero onto its
                // operating points, loudly; it starts at rest at the new rate instead (also on a restore,
                // which plays unmuted).
                engine->ResetToRest();
            }
            if (s.toneStackPosition != a.toneStackPosition)
                engine->toneStackPosition = std::clamp(s.toneStackPosition, 1, 4);
            if (dnaChanged)
                engine->ApplyDna(s.dna.data());
            if (knobsChanged)
                engine->SetKnobs(s.knobs[0], s.knobs[1], s.knobs[2], s.knobs[3], s.knobs[4], s.knobs[5], s.knobs[6]);
            for (int i = 0; i < 6; ++i)
            {
                const auto si = static_cast<std::size_t>(i);
                if (s.sectionEnabled[si] != a.sectionEnabled[si])
                    engine->sectionEnabled[si] = s.sectionEnabled[si];
                // One changed gain sends all six again, whereas a section switch is written just
                // where it differs.
                if (bypassChanged)
                    engine->SetBypassGainDb(i, s.bypassGainDb[si]);
            }
        }
    }
    appliedSettings = s;
}

// Takes each controller slot that changed since the last call, updates the controls bound to it,
// and recomputes the engine settings once at the end however many controllers moved.
void Tubrix::ApplyMidiCCToUserControls()
{
    DesignSnapshot* snapshot = appliedSnapshot;
    if (!snapshot || !engines)
        return;
    const UserControlScript& script = snapshot->compiledScript;
    std::vector<double>& values = snapshot->playerControlValues;
    bool changed = false;
    for (int m = 0; m < MidiCCTable::kControllers; ++m)
    {
        const std::uint64_t w = midiCC.slots[static_cast<std::size_t>(m)].load(std::memory_order_acquire);
        std::uint64_t& seen = midiCC.lastSeen[static_cast<std::size_t>(m)];
        if (w == seen)
            continue;
        // Marked as seen before the tests below, so a word that is skipped is not looked at again
        // until it changes.
        seen = w;
        if (w < 256 || !script.error.empty())
            continue;
        bool matched = false;
        // No break on a match: several controls may share one controller. The second bound covers
        // a value list shorter than the script's controls.
        for (std::size_t j = 0; j < script.controls.size() && j < values.size(); ++j)
        {
            const UserControl& control = script.controls[j];
            if (!control.hasMidiCc || control.midiCc != m)
                continue;
            matched = true;
            // The low seven bits carry the value: a word of 356 gives 356 & 127 = 100.
            const double value = ControlValueFromCC(control, w & 127u);
            if (Differs(value, values[j]))
            {
                values[j] = value;
                changed = true;
            }
        }
        // Also reached when the value did not move, since a match alone counts as received.
        if (matched)
        {
            midiCC.SetReceived(m);
            // From now on the controller's value is saved: the UI thread looks again.
            NoteStateMayHaveChanged();
        }
    }
    if (!changed)
        return;

    const Design& raw = snapshot->rawDesign;
    AmpSettings result;
    std::string message;
    // Starts from the raw design, not the effective one, so control effects do not pile up from
    // message to message. On failure the engines keep their settings, while the new values stay in
    // the snapshot for the next attempt.
    if (!ApplyPlayerControls(script, values, raw.dna, raw.knobs, raw.sections, result, message))
        return;
    EngineSettings s;
    s.dna = result.dna;
    s.knobs = result.knobs;
    for (std::size_t i = 0; i < s.sectionEnabled.size(); ++i)
        s.sectionEnabled[i] = result.sections[i] ? 1 : 0;
    // The controls do not yield these three, so they come from the snapshot unchanged.
    s.bypassGainDb = raw.bypassGainDb;
    s.toneStackPosition = raw.toneStackPosition;
    s.oversampling = snapshot->oversampling;
    ApplyEngineSettings(s);
}

std::unique_ptr<AmpEnginePair> Tubrix::CreateEngines(const Design& design, int oversampling, double hostRate)
{
    auto pair = std::make_unique<AmpEnginePair>();
    std::array<std::uint8_t, 73> dna = design.dna;
    for (auto& slot : pair->engine)
    {
        slot = std::make_unique<AmpEngine>(dna.data());
        AmpEngine& engine = *slot;
        engine.oversamplingActive = oversampling > 1 ? 1 : 0;
        engine.SetOversampling(oversampling);
        engine.toneStackPosition = std::clamp(design.toneStackPosition, 1, 4);
        engine.hostRate = hostRate > 0.0 ? hostRate : kFallbackSampleRate;
        // Repeated now that hostRate is set, which the first call ran without.
        engine.SetOversampling(engine.OversamplingFactor());
        engine.Prepare();
        engine.ApplyDna(dna.data());
        engine.SetKnobs(design.knobs[0], design.knobs[1], design.knobs[2], design.knobs[3], design.knobs[4],
                        design.knobs[5], design.knobs[6]);
        for (int i = 0; i < 6; ++i)
        {
            const auto si = static_cast<std::size_t>(i);
            engine.sectionEnabled[si] = design.sections[si] ? 1 : 0;
            engine.SetBypassGainDb(i, design.bypassGainDb[si]);
        }
        engine.Reset();
    }
    return pair;
}
