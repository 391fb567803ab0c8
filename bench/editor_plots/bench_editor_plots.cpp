// Cost of the EDIT page's plots: one recomputation of each plot's curves from the built-in DNA, and one
// EDIT frame drawn off-screen with every plot layer redrawn or with all of them taken from the cache.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor_text_styles.h"
#include "editor/gui_control_factory.h"
#include "editor/plot_drawing_axes.h"
#include "editor/plot_model.h"
#include "editor/reference_dataset.h"
#include "editor/tubrix_gui_control.h"
#include "engine/amp_engine.h"
#include "platform/graphics/graphics_resources.h"
#include "platform/graphics/igraphics.h"
#include "platform/graphics/offscreen.h"

namespace {

// Copies the built-in bytes out of a temporary engine, which is freed on return. Both benchmarks
// below start from these bytes.
std::array<std::uint8_t, 73> BuiltInDna()
{
    const auto engine = std::make_unique<AmpEngine>();
    std::array<std::uint8_t, 73> dna{};
    for (std::size_t i = 0; i < dna.size(); ++i)
        dna[i] = engine->builtInDna[i];
    return dna;
}

// The argument is cast to PlotId and picks one compute method, so each registered number times a
// single plot. DNA and knobs are set once before the loop and stay out of the time.
void BM_ComputePlot(benchmark::State& state)
{
    PlotModel model;
    model.SetDna(BuiltInDna());
    model.SetKnobs({50, 50, 50, 50, 50, 50, 50});
    const auto plot = static_cast<PlotId>(state.range(0));
    for (auto _ : state)
    {
        switch (plot)
        {
        case PlotId::PreampLinear:
            model.ComputePreampResponses();
            break;
        case PlotId::PreampNonLinear:
            model.ComputePreampTransferCurves();
            break;
        case PlotId::ToneStack:
            model.ComputeToneStackResponses();
            break;
        case PlotId::PowerAmpLinear:
            model.ComputePowerAmpResponse();
            break;
        case PlotId::PowerAmpNonLinear:
            model.ComputePowerAmpTransfer();
            break;
        }
        // Makes the compiler treat the curves in memory as read, so it cannot drop the
        // computation.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComputePlot)->ArgName("plot")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// An editor on the EDIT page with every plot computed, in an off-screen context.
struct EditFrame
{
    // Declared before graphics and so destroyed after it, as members go in reverse order.
    std::unique_ptr<OffscreenContext> context;
    std::unique_ptr<IGraphics> graphics;
    // Non-owning: Make releases the control from its smart pointer and attaches it to graphics.
    // Null until then.
    TubrixGUIControl* editor = nullptr;
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;

    bool Make(std::string& error)
    {
        context = OffscreenContext::Create(&error);
        if (!context)
            return false;
        graphics = std::make_unique<IGraphics>(1392, 783, 1.f);
        graphics->LoadFont(kRegularFontName, kRegularFontResource);
        graphics->LoadFont(kBoldFontName, kBoldFontResource);
        EditorStartValues values;
        values.playerView = false;
        values.dna = BuiltInDna();
        editor = MakeTubrixGUIControl(graphics->GetBounds(), EditorCallbacks{}, values).release();
        graphics->AttachControl(editor);
        // The inputs go in first because the compute methods take no arguments. All five curves
        // exist before the first frame.
        PlotModel& m = editor->plotModel;
        m.SetDna(editor->effectiveDna);
        m.SetKnobs(editor->effectiveKnobs);
        m.ComputePreampResponses();
        m.ComputePreampTransferCurves();
        m.ComputeToneStackResponses();
        m.ComputePowerAmpResponse();
        m.ComputePowerAmpTransfer();
        // The first frame is drawn here, ahead of the timed loop, so with fresh_layers at 0 the
        // loop starts after one complete draw.
        return Render();
    }
    bool Render() { return context->Render(*graphics, rgba, w, h); }
    // This body runs before the members are destroyed, so the controls go while context still
    // exists. graphics is null if Make failed to get a context.
    ~EditFrame()
    {
        if (graphics)
            graphics->RemoveAllControls();
    }
};

void BM_EditFrame(benchmark::State& state)
{
    const bool fresh = state.range(0) != 0;
    EditFrame frame;
    std::string error;
    if (!frame.Make(error))
    {
        state.SkipWithError(("no off-screen context: " + error).c_str());
        return;
    }
    for (auto _ : state)
    {
        if (fresh)
        {
            // Done inside the timed loop before each frame, so every plot layer has to be drawn
            // again.
            for (int p = 0; p < kPlotCount; ++p)
                frame.editor->InvalidatePlotLayer(static_cast<PlotId>(p));
        }
        // The picture is read back, so the time includes the GPU's work on the frame.
        if (!frame.Render())
        {
            // SkipWithError does not leave the loop by itself, hence the return.
            state.SkipWithError("render failed");
            return;
        }
    }
}
BENCHMARK(BM_EditFrame)->ArgName("fresh_layers")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A measured curve as a dataset at the point limit would hold it: increasing x over 20 Hz..20 kHz and a
// response with a ripple and a narrow peak every few thousand points, in dB.
ReferenceDataset MeasuredDataset(std::size_t points)
{
    ReferenceDataset d;
    d.x.resize(points);
    d.y.resize(points);
    for (std::size_t i = 0; i < points; ++i)
    {
        const double t = static_cast<double>(i) / static_cast<double>(points - 1);
        d.x[i] = 20.0 * std::pow(1000.0, t);
        d.y[i] = -6.0 + 4.0 * std::sin(40.0 * t) + 0.5 * std::sin(static_cast<double>(i)) +
                 (i % 4099 == 0 ? 12.0 : 0.0);
    }
    return d;
}

// The resident and the peak resident memory of this process in MB (Linux; 0 elsewhere).
double ProcStatusMb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
    {
        if (word == key)
        {
            double kb = 0.0;
            status >> kb;
            return kb / 1024.0;
        }
    }
    return 0.0;
}

// The reference path of the preamp response plot's area at the reference size, without any drawing.
void BM_ReferencePath(benchmark::State& state)
{
    const ReferenceDataset d = MeasuredDataset(static_cast<std::size_t>(state.range(0)));
    const PlotMapping mapping{IRECT(43.f, 100.f, 690.f, 260.f), 20.0, 20000.0, true, -20.0, 20.0};
    std::size_t points = 0;
    for (auto _ : state)
    {
        const std::vector<PlotPoint> path = ReferencePath(d, mapping);
        points = path.size();
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["path_points"] = static_cast<double>(points);
}
BENCHMARK(BM_ReferencePath)->ArgName("points")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The EDIT frame with a dataset over the preamp response plot: the first draw, then the redraw each DNA
// drag causes (that plot's layer invalidated). Memory is the process's growth over the frame without the
// dataset, whose own vectors (16 bytes a point) are counted apart.
void BM_EditFrameWithReference(benchmark::State& state)
{
    const auto points = static_cast<std::size_t>(state.range(0));
    EditFrame frame;
    std::string error;
    if (!frame.Make(error))
    {
        state.SkipWithError(("no off-screen context: " + error).c_str());
        return;
    }
    const double rssBefore = ProcStatusMb("VmRSS:");
    const auto p = static_cast<std::size_t>(PlotIndex(PlotId::PreampLinear));
    frame.editor->referenceDatasets[p] = MeasuredDataset(points);
    frame.editor->referenceShown[p] = true;
    frame.editor->InvalidatePlotLayer(PlotId::PreampLinear);
    const auto start = std::chrono::steady_clock::now();
    if (!frame.Render())
    {
        state.SkipWithError("render failed");
        return;
    }
    const std::chrono::duration<double, std::milli> first = std::chrono::steady_clock::now() - start;
    for (auto _ : state)
    {
        frame.editor->InvalidatePlotLayer(PlotId::PreampLinear);
        if (!frame.Render())
        {
            state.SkipWithError("render failed");
            return;
        }
    }
    state.counters["first_draw_ms"] = first.count();
    state.counters["dataset_MB"] = static_cast<double>(points) * 16.0 / (1024.0 * 1024.0);
    state.counters["rss_growth_MB"] = ProcStatusMb("VmRSS:") - rssBefore;
    state.counters["peak_rss_MB"] = ProcStatusMb("VmHWM:");
}
BENCHMARK(BM_EditFrameWithReference)
    ->ArgName("points")
    ->Arg(2)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace

BENCHMARK_MAIN();
