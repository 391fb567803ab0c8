// Costs of formula evaluation, script compilation and player-control application: the last runs on the
// audio thread whenever a bound MIDI controller moves.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "design/formula.h"
#include "design/player_controls.h"
#include "design/user_control_script.h"

namespace {

// Three controls: a two-position switch, then two sliders with no MIDI binding.
const std::string kFactoryScript = " switch,2:\"How loud?\", \"Medium\", \"Very loud\"\npreamp3 = 1, 1\n"
                                   "preamp4 = 0, 1\n\nslider: \"Gain\"\ngain = x\n\nslider: \"Volume\"\nmaster = x";

// A larger script: eight sliders each driving six DNA bytes with curved formulas, and a 16-position switch.
std::string BigScript()
{
    // Slider c listens to controller 20 + c and drives bytes 6c to 6c + 5, so the eight sliders
    // cover dna0 to dna47 without overlap. The switch drives dna60 to dna63.
    std::string s;
    for (int c = 0; c < 8; ++c) {
        s += "slider: \"Control " + std::to_string(c) + "\"\n[cc" + std::to_string(20 + c) + "]\n";
        for (int m = 0; m < 6; ++m)
            s += "dna" + std::to_string(c * 6 + m) + " = 20 + (x/100)^1.7 * 60 - 0.25*x*(1 - x/100)\n";
    }
    s += "switch,16: \"Voice\"\n";
    for (int t = 0; t < 4; ++t) {
        s += "dna" + std::to_string(60 + t) + " = ";
        // Writes one value per switch position, 0 to 93.75 in steps of 6.25, with no comma before
        // the first.
        for (int p = 0; p < 16; ++p)
            s += (p ? ", " : "") + std::to_string(p * 6.25);
        s += "\n";
    }
    return s;
}

void BM_EvaluateFormula(benchmark::State& state)
{
    const std::string text = "20 + (x/100)^1.7 * 60 - 0.25*x*(1 - x/100)";
    double x = 0.0;
    double result = 0.0;
    std::string message;
    for (auto _ : state) {
        // Built anew in every pass, so its construction is part of the measured time.
        FormulaContext context(text, x, 0, text.size(), true);
        benchmark::DoNotOptimize(EvaluateFormula(context, result, message));
        benchmark::DoNotOptimize(result);
        // x differs from pass to pass: it climbs from 0 by 0.7 to about 100.1, then starts over.
        x = x >= 100.0 ? 0.0 : x + 0.7;
    }
}
BENCHMARK(BM_EvaluateFormula);

void BM_ParseScript(benchmark::State& state, const std::string& text)
{
    UserControlScript script;
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseUserControlScript(text, script));
    // Script length times passes, which the library reports as bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_ParseScript, factory, kFactoryScript);
BENCHMARK_CAPTURE(BM_ParseScript, big, BigScript());

// The script is parsed once before the loop, so only applying the values is timed.
void BM_ApplyPlayerControls(benchmark::State& state, const std::string& text)
{
    UserControlScript script;
    ParseUserControlScript(text, script);
    std::vector<double> values(script.controls.size(), 42.3);
    // A switch value is a position counted from 0, not a 0 to 100 setting, so the factory script's
    // switch starts at its second position.
    if (!values.empty() && script.controls.front().kind == UserControlKind::Switch)
        values.front() = 1;
    const std::array<std::uint8_t, 73> dna{};
    const std::array<double, 7> knobs{50, 50, 50, 50, 50, 50, 50};
    const std::array<bool, 6> sections{true, true, true, true, true, true};
    AmpSettings out;
    std::string message;
    for (auto _ : state) {
        // In the factory script this is the Volume slider: it rises from 42.3 by 0.5 a pass to
        // about 100.3, then restarts at 0.
        values.back() = values.back() >= 100.0 ? 0.0 : values.back() + 0.5;
        benchmark::DoNotOptimize(ApplyPlayerControls(script, values, dna, knobs, sections, out, message));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK_CAPTURE(BM_ApplyPlayerControls, factory, kFactoryScript);
BENCHMARK_CAPTURE(BM_ApplyPlayerControls, big, BigScript());

} // namespace

BENCHMARK_MAIN();
