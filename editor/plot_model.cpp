#include "editor/plot_model.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "editor/impulse_response.h"
#include "engine/amp_engine.h"
#include "engine/numeric_clamp.h"
#include "engine/tone_stack.h"

namespace {

constexpr int kPreampLinearFlag = PlotCacheIndex(PlotId::PreampLinear);
constexpr int kPreampNonLinearFlag = PlotCacheIndex(PlotId::PreampNonLinear);
constexpr int kToneStackFlag = PlotCacheIndex(PlotId::ToneStack);
constexpr int kPowerAmpLinearFlag = PlotCacheIndex(PlotId::PowerAmpLinear);
constexpr int kPowerAmpNonLinearFlag = PlotCacheIndex(PlotId::PowerAmpNonLinear);

// A scratch engine resting on the DNA: no crossfade runs and every bias and ramp is in place, so its
// clippers and designs are the static curves the audio settles on. It is far too large for the stack.
std::unique_ptr<AmpEngine> RestingEngine(const std::array<std::uint8_t, 73>& dna)
{
    auto engine = std::make_unique<AmpEngine>(dna.data());
    engine->oversamplingActive = 0;
    engine->Reset();
    return engine;
}

void Configure(Biquad& filter, double rate, const BiquadParams& p)
{
    PlotModel::ConfigureFilter(filter, rate, p.freqHz, p.q, p.gainDb, p.type);
}

double DbToGain(double db)
{
    return std::pow(10.0, db / 20.0);
}

} // namespace

PlotModel::PlotModel() = default;
PlotModel::~PlotModel() = default;

void PlotModel::ConfigureFilter(Biquad& filter, double rate, double frequency, double q, double gainDb,
                                BiquadType type)
{
    filter.SetSampleRate(rate);
    filter.Design(BiquadParams{frequency, q, gainDb, 0.0, type}, false);
    filter.enabled = true;
}

void PlotModel::SetDna(const std::array<std::uint8_t, 73>& newDna)
{
    if (newDna == dna)
        return;
    for (std::size_t i = 0; i < newDna.size(); ++i)
    {
        if (newDna[i] == dna[i])
            continue;
        if (i < kDnaToneStackStart)
        {
            const std::size_t offset = i % kDnaStageBytes;
            if (offset <= 3 || offset == 9)
                cacheValid[kPreampLinearFlag] = false;
            if (offset >= 3 && offset <= 8)
                cacheValid[kPreampNonLinearFlag] = false;
        }
        else if (i < kDnaPowerAmpStart)
        {
            cacheValid[kToneStackFlag] = false;
        }
        else if (i == kDnaPowerAmpStart)
        {
            cacheValid[kPowerAmpLinearFlag] = false;
            cacheValid[kPowerAmpNonLinearFlag] = false;
        }
        else if (i <= 66)
        {
            cacheValid[kPowerAmpNonLinearFlag] = false;
        }
        else
        {
            cacheValid[kPowerAmpLinearFlag] = false;
        }
    }
    dna = newDna;
}

void PlotModel::SetKnobs(const std::array<double, 7>& newKnobs)
{
    // Written as "not equal" so that a NaN on either side counts as a change.
    const auto differs = [&](int k) { return !(newKnobs[k] == knobs[k]); };
    bool any = false;
    for (int k = 0; k < 7; ++k)
        any = any || differs(k);
    if (!any)
        return;
    if (differs(1) || differs(2) || differs(3))
        cacheValid[kToneStackFlag] = false;
    if (differs(5) || differs(6))
        cacheValid[kPowerAmpLinearFlag] = false;
    knobs = newKnobs;
}

void PlotModel::ComputePreampResponses()
{
    const std::unique_ptr<AmpEngine> engine = RestingEngine(dna);
    const DecodedDna& d = engine->Decoded();
    for (int s = 0; s < 4; ++s)
    {
        // The stage's own filter designs; the gain knob and the clipper are not part of this plot, so the
        // stage gain is the TUBE: GAIN at the knob's top.
        const PreampStage& stage = engine->Stage(s);
        std::array<Biquad, 3> filters;
        Configure(filters[0], sampleRate, stage.hpf.Params());
        Configure(filters[1], sampleRate, stage.shelf.Params());
        Configure(filters[2], sampleRate, stage.lpf.Params());
        const double amplitude = DbToGain(d[kDnaStageBytes * static_cast<std::size_t>(s) + 3]);
        ImpulseMagnitudeResponse(filters, sampleRate, amplitude, preampFreqs[s], preampMags[s]);
    }
    cacheValid[kPreampLinearFlag] = true;
}

void PlotModel::ComputeToneStackResponses()
{
    const DecodedDna d = AmpEngine::DecodeDna(dna.data());
    ToneStack::RangeValues range;
    std::copy(d.begin() + kDnaToneStackStart, d.begin() + kDnaPowerAmpStart, range.begin());

    // The engine holds its knobs to 0..100 before the tone stack sees them.
    const auto knob = [&](int k) { return NanIgnoringClamp(knobs[k], 0.0, 100.0); };
    const std::array<std::array<double, 3>, 4> settings = {{
        {0.0, 0.0, 0.0},
        {100.0, 100.0, 100.0},
        {50.0, 50.0, 50.0},
        {knob(1), knob(2), knob(3)},
    }};
    for (std::size_t c = 0; c < settings.size(); ++c)
    {
        const ToneStack::Designs designs =
            ToneStack::DesignsFor(range, 0.0, settings[c][0], settings[c][1], settings[c][2]);
        std::array<Biquad, 4> filters;
        Configure(filters[0], sampleRate, designs.hpf);
        Configure(filters[1], sampleRate, designs.bass);
        Configure(filters[2], sampleRate, designs.mid);
        Configure(filters[3], sampleRate, designs.treble);
        ImpulseMagnitudeResponse(filters, sampleRate, 1.0, toneFreqs[c], toneMags[c]);
    }
    cacheValid[kToneStackFlag] = true;
}

void PlotModel::ComputePowerAmpResponse()
{
    const std::unique_ptr<AmpEngine> engine = RestingEngine(dna);
    engine->SetKnobs(knobs[0], knobs[1], knobs[2], knobs[3], knobs[4], knobs[5], knobs[6]);
    const PowerAmp& amp = engine->GetPowerAmp();
    const PowerAmpEq& eq = engine->GetPowerAmpEq();

    // The power amp's coupling and bandwidth filters, then its equaliser; the crossover, the clipper and the
    // master knob are not part of this plot.
    std::array<Biquad, 2 + PowerAmpEq::kFilterCount> filters;
    Configure(filters[0], sampleRate, amp.hpf.Params());
    BiquadParams bandwidth = amp.lpf.Params();
    if (!amp.lpf.enabled)
        bandwidth.type = BiquadType::PassThrough;
    Configure(filters[1], sampleRate, bandwidth);
    for (int k = 0; k < PowerAmpEq::kFilterCount; ++k)
        Configure(filters[static_cast<std::size_t>(2 + k)], sampleRate, eq.filters[k].Params());

    const double amplitude = DbToGain(engine->Decoded()[kDnaPowerAmpStart]);
    ImpulseMagnitudeResponse(filters, sampleRate, amplitude, powerAmpFreqs, powerAmpMags);
    cacheValid[kPowerAmpLinearFlag] = true;
}

void PlotModel::ComputePreampTransferCurves()
{
    const std::unique_ptr<AmpEngine> engine = RestingEngine(dna);
    const DecodedDna& d = engine->Decoded();
    for (std::size_t k = 0; k < kTransferPoints; ++k)
        preampTransferX[k] = -20.0 + 40.0 * static_cast<double>(k) / 1024.0;
    for (int s = 0; s < 4; ++s)
    {
        // The stage inverts; its gain knob and filters are not applied.
        Clipper& clipper = engine->StageClipper(s);
        const double bias = engine->StageBias(s);
        const double gain = DbToGain(d[kDnaStageBytes * static_cast<std::size_t>(s) + 3]);
        for (std::size_t k = 0; k < kTransferPoints; ++k)
            preampTransferY[static_cast<std::size_t>(s)][k] = clipper.Process(bias - gain * preampTransferX[k]);
    }
    cacheValid[kPreampNonLinearFlag] = true;
}

void PlotModel::ComputePowerAmpTransfer()
{
    const std::unique_ptr<AmpEngine> engine = RestingEngine(dna);
    const DecodedDna& d = engine->Decoded();
    const double drive = DbToGain(d[kDnaPowerAmpStart]);
    double r = drive > 1e-12 ? 1.5 * std::max(std::fabs(d[61]), std::fabs(d[62])) / drive : 20.0;
    if (!std::isfinite(r) || !(r > 0.0))
        r = 20.0;
    r = NanIgnoringClamp(r, 1.0, 1e6);
    powerAmpTransferRange = {-r, r};

    // The ramps rest after the reset, so stepping them per point leaves the curve static.
    PowerAmp& amp = engine->GetPowerAmp();
    for (std::size_t k = 0; k < kTransferPoints; ++k)
    {
        powerAmpTransferX[k] = -r + 2.0 * r * static_cast<double>(k) / 1024.0;
        powerAmpTransferY[k] = amp.Process(powerAmpTransferX[k]);
    }
    cacheValid[kPowerAmpNonLinearFlag] = true;
}
