// Cost of the EDIT page's plots: one recomputation of each plot's curves from the built-in DNA, and one
// EDIT frame drawn off-screen with every plot layer redrawn or with all of them taken from the cache.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/editor_text_styles.h"
#include "editor/gui_control_factory.h"
#include "editor/plot_model.h"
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

} // namespace

BENCHMARK_MAIN();
