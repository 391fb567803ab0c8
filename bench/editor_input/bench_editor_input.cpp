// The editor's input-side costs on the UI thread: reading reference datasets, fitting names into their
// rows, drawing the PLAY page.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "editor/gui_control_factory.h"
#include "editor/reference_dataset.h"
#include "editor/user_control_list_text.h"
#include "platform/graphics/igraphics.h"
#include "platform/graphics/recording_backend.h"

namespace
{
std::string DatasetText(std::size_t points)
{
    std::string text = "frequency,dB\n";
    text.reserve(points * 24);
    for (std::size_t i = 0; i < points; ++i)
        text += std::to_string(20.0 + static_cast<double>(points - i) * 0.02) + "," +
                std::to_string(-3.0 + static_cast<double>(i % 100) * 0.01) + "\n";
    return text;
}
} // namespace

static void BM_ParseReferenceDataset(benchmark::State& state)
{
    const std::string text = DatasetText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
    {
        ReferenceDataset d;
        std::string error;
        const bool ok = ParseReferenceDatasetText(text, d, error);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(d.x.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseReferenceDataset)->Arg(1000)->Arg(100000)->Arg(700000)->Unit(benchmark::kMillisecond);

// A name of n characters measured with the real fonts, shortened into a row of the PLAY page.
static void BM_ShortenName(benchmark::State& state)
{
    IGraphics g(1392, 783);
    const IText style(14.f);
    const std::string name(static_cast<std::size_t>(state.range(0)), 'W');
    for (auto _ : state)
    {
        const std::string shown = ShortenNameToWidth(name, 280.f, [&](const std::string& s) {
            IRECT bounds;
            return g.MeasureText(style, s.c_str(), bounds);
        });
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(BM_ShortenName)->Arg(64)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond);

// For comparison: removing one character at a time and measuring the rest each time.
static void BM_ShortenNameOneByOne(benchmark::State& state)
{
    IGraphics g(1392, 783);
    const IText style(14.f);
    const std::string name(static_cast<std::size_t>(state.range(0)), 'W');
    for (auto _ : state)
    {
        std::string rest = name;
        IRECT bounds;
        while (!rest.empty() && g.MeasureText(style, (rest + "...").c_str(), bounds) > 280.f)
            rest.pop_back();
        benchmark::DoNotOptimize(rest.data());
    }
}
BENCHMARK(BM_ShortenNameOneByOne)->Arg(64)->Arg(4096)->Unit(benchmark::kMicrosecond);

// One PLAY frame with n sliders (the list scrolls beyond twelve) into the recording backend.
static void BM_DrawPlayPage(benchmark::State& state)
{
    IGraphics g(1392, 783);
    RecordingBackend rec;
    g.AttachBackend(&rec);
    EditorStartValues v;
    for (int i = 0; i < state.range(0); ++i)
        v.script += "slider: \"Control " + std::to_string(i) + "\"\n[cc" + std::to_string(i % 128) + "]\n";
    v.playerView = true;
    auto control = MakeTubrixGUIControl(IRECT(0, 0, 1392, 783), EditorCallbacks{}, v);
    g.AttachControl(control.release());
    for (auto _ : state)
    {
        rec.Clear();
        g.Draw();
        benchmark::DoNotOptimize(rec.Calls().size());
    }
    g.RemoveAllControls();
    g.AttachBackend(nullptr);
}
BENCHMARK(BM_DrawPlayPage)->Arg(3)->Arg(30)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
