#include "design/design_defaults.h"

#include <memory>

#include "engine/amp_engine.h"

namespace {

// Per preamp stage: byte 7 is the cut-off sharpness, byte 8 the saturation sharpness.
constexpr std::size_t kStageBytes = 11;
constexpr std::size_t kCutoffSharpness = 7;
constexpr std::size_t kSaturationSharpness = 8;
constexpr std::uint8_t kDefaultSaturationSharpness = 191;

// The default chain amplifies an instrument by about 30 dB (a plucked riff peaking at -12 dBFS comes out
// near +19 dB RMS, its attacks near +46 dBFS), so a new design with unity trims would pin every host at
// full scale. The input stays as the instrument gives it; the output comes down to the level the factory
// default plays at (about -43 dB RMS on that riff), with the attacks well clear of full scale.
constexpr double kDefaultInputGainDb = 0.0;
constexpr double kDefaultOutputGainDb = -60.0;

} // namespace

Design MakeDefaultDesign()
{
    Design design;
    // The engine is the one owner of the built-in DNA; a scratch engine (on the heap, it is large) hands it over.
    const auto scratch = std::make_unique<AmpEngine>();
    static_assert(std::tuple_size_v<decltype(scratch->builtInDna)> == Design::kDnaSize);
    for (std::size_t i = 0; i < Design::kDnaSize; ++i)
        design.dna[i] = scratch->builtInDna[i];
    for (std::size_t stage = 0; stage < 4; ++stage)
    {
        design.dna[stage * kStageBytes + kCutoffSharpness] = 0;
        design.dna[stage * kStageBytes + kSaturationSharpness] = kDefaultSaturationSharpness;
    }
    design.inputGainDb = kDefaultInputGainDb;
    design.outputGainDb = kDefaultOutputGainDb;
    return design;
}
