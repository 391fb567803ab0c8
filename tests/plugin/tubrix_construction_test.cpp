/*
 * Checks what a Tubrix instance holds straight after construction and how it answers rate, editor
 * and resize calls. The constructor reads the embedded start design, or falls back to the default
 * design, builds the engines on the design as stored and leaves one snapshot, with the player
 * controls applied, for the first block. Tests that need another start design register it before
 * they build the instance. No audio block runs here, so changes that wait for one, such as a new
 * engine rate, stay pending and can be read.
 */
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "design/design_defaults.h"
#include "platform/system/embedded_resources.h"
#include "plugin/tubrix.h"

#ifndef TUBRIX_SOURCE_DIR
#error "TUBRIX_SOURCE_DIR must name the repository root"
#endif

namespace
{
constexpr const char* kResource = "tubrix-resource://Default.tbx";

std::unique_ptr<Tubrix> MakePlug(double rate = 48000.0)
{
    return std::make_unique<Tubrix>(InstanceInfo{EIdleTimerMode::kHostDriven, rate});
}

// Read as binary so that line ends arrive unchanged. A missing file gives an empty string, which
// the JSON parser rejects with an exception.
std::string FactoryDesignText()
{
    std::ifstream in(std::string(TUBRIX_SOURCE_DIR) + "/resources/presets/Default.tbx", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the embedded design for one test.
class EmbeddedDesignOverride
{
public:
    explicit EmbeddedDesignOverride(std::string text) : mText(std::move(text))
    {
        // The registration gets a pointer and a size, so the bytes must stay in place while
        // registered; the text is therefore moved into the member first.
        RegisterEmbeddedResource("TUBRIX_DEFAULT_PRESET", reinterpret_cast<const unsigned char*>(mText.data()),
                                 mText.size());
    }
    // Runs before mText is destroyed, so the registration ends while its bytes still exist.
    ~EmbeddedDesignOverride() { UnregisterEmbeddedResource("TUBRIX_DEFAULT_PRESET"); }

private:
    std::string mText;
};

TEST(TubrixConfiguration, RecordForThePlatform)
{
    const IPlugConfig c = MakeTubrixConfig();
    EXPECT_EQ(c.nParams, 0);
    EXPECT_EQ(c.nPresets, 1);
    EXPECT_STREQ(c.channelIOStr, "1-2 1-1");
    EXPECT_STREQ(c.pluginName, "Tubrix");
    EXPECT_STREQ(c.productName, "Tubrix");
    EXPECT_STREQ(c.mfrName, "Brenvale");
    // Split as 0x0001, 0x00 and 0x03 this is 1.0.3, the version text an instance reports.
    EXPECT_EQ(c.vendorVersion, 0x00010003);
    EXPECT_EQ(c.uniqueID, ('T' << 24) | ('b' << 16) | ('r' << 8) | 'x');
    EXPECT_EQ(c.mfrID, ('B' << 24) | ('n' << 16) | ('v' << 8) | 'l');
    EXPECT_EQ(c.latency, 0);
    EXPECT_TRUE(c.plugDoesMidiIn);
    EXPECT_FALSE(c.plugDoesMidiOut);
    EXPECT_FALSE(c.plugDoesMPE);
    EXPECT_TRUE(c.plugDoesChunks);
    EXPECT_EQ(c.plugType, 0);
    EXPECT_TRUE(c.plugHasUI);
    EXPECT_EQ(c.plugWidth, 1392);
    EXPECT_EQ(c.plugHeight, 783);
    // The limits are a third and three times the default size: 1392 / 3 = 464 and 783 * 3 = 2349.
    // Width and height scale alike, so the 16:9 shape holds at both ends.
    EXPECT_EQ(c.plugMinWidth, 464);
    EXPECT_EQ(c.plugMaxWidth, 4176);
    EXPECT_EQ(c.plugMinHeight, 261);
    EXPECT_EQ(c.plugMaxHeight, 2349);
    EXPECT_TRUE(c.plugHostResize);
}

TEST(TubrixConstruction, StartsFromTheEmbeddedDesignWithoutAFactoryFile)
{
    auto plug = MakePlug();
    EXPECT_EQ(plug->GetPluginVersionStr(), "1.0.3");
    EXPECT_TRUE(plug->LegalIO(1, 2));
    EXPECT_TRUE(plug->LegalIO(1, 1));

    EXPECT_EQ(plug->pluginState.design.name, "Tubrix default");
    EXPECT_EQ(plug->currentDesignPath, kResource);
    EXPECT_EQ(plug->activePresetPath, kResource);
    EXPECT_TRUE(plug->activePresetIsFactory);
    EXPECT_TRUE(plug->hasBaseline);
    EXPECT_FALSE(plug->dirty);
    EXPECT_EQ(plug->baselineDesign, plug->pluginState.design);
    ASSERT_LT(plug->presetIndex, plug->presetEntries.size());
    EXPECT_EQ(plug->presetEntries[plug->presetIndex].path, kResource);
    EXPECT_EQ(plug->presetCollection, PresetCollection::Factory);
    EXPECT_TRUE(plug->pluginState.instance.playerView);

    // The factory design's switch, "Gain" and "Volume" values.
    EXPECT_EQ(plug->pluginState.instance.playerControlValues, (std::vector<double>{1.0, 75.0, 35.0}));
    EXPECT_EQ(plug->pluginState.design.playerControlValues, (std::vector<double>{1.0, 75.0, 35.0}));

    // Trims of +10 dB and -50 dB.
    EXPECT_DOUBLE_EQ(plug->inputTrimGain.load(), std::pow(10.0, 10.0 / 20.0));
    // The gains are linear factors: +10 dB is about 3.162 and -50 dB about 0.00316.
    EXPECT_DOUBLE_EQ(plug->outputTrimGain.load(), std::pow(10.0, -50.0 / 20.0));

    // The engines start on the design as stored, player controls not applied.
    const Design& d = plug->pluginState.design;
    EXPECT_EQ(plug->appliedSettings.dna, d.dna);
    EXPECT_EQ(plug->appliedSettings.knobs, d.knobs);
    EXPECT_EQ(plug->appliedSettings.toneStackPosition, 1);
    EXPECT_EQ(plug->appliedSettings.oversampling, 1);
    ASSERT_TRUE(plug->engines);
    for (const auto& engine : plug->engines->engine)
    {
        ASSERT_TRUE(engine);
        EXPECT_EQ(engine->toneStackPosition, 1);
        EXPECT_EQ(engine->hostRate, 48000.0);
        EXPECT_EQ(engine->Dna(), d.dna);
    }

    EXPECT_EQ(plug->engineSampleRate, 48000.0);
    EXPECT_EQ(plug->requestedSampleRate.load(), 48000.0);
    EXPECT_EQ(plug->hostSampleRate.load(), 48000.0);
    EXPECT_EQ(plug->inputMeterDb.load(), -120.0f);
    EXPECT_EQ(plug->outputMeterDb.load(), -120.0f);
    EXPECT_EQ(plug->muteFade.state, OutputMuteFade::Idle);
    // Arm sets a count of at least 1, so -1 shows that the settle has not been armed yet.
    EXPECT_EQ(plug->startupSettle.initialCount, -1);
    EXPECT_EQ(plug->editor, nullptr);
    EXPECT_TRUE(plug->GetMakeGraphicsFunction());
    EXPECT_TRUE(plug->GetLayoutFunction());

    // One snapshot waits for the first block, with the player controls applied.
    DesignSnapshot* pending = plug->pendingSnapshot.load();
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->rawDesign, d);
    EXPECT_TRUE(pending->compiledScript.error.empty());
    EXPECT_EQ(pending->compiledScript.controls.size(), 3u);
    EXPECT_EQ(pending->effectiveDesign.knobs[0], 75.0); // "Gain" maps x onto the gain knob
    EXPECT_EQ(pending->effectiveDesign.knobs[4], 35.0); // "Volume" onto master
    // The engines were built from this same design, so the first snapshot asks for no structural
    // change.
    EXPECT_FALSE(pending->structuralChange);
}

TEST(TubrixConstruction, StartDesignWithoutStoredValuesGetsItsControlsFitted)
{
    nlohmann::json doc = nlohmann::json::parse(FactoryDesignText());
    doc.erase("playerControlValues");
    // Must come before MakePlug, because the constructor reads the design. Locals are destroyed in
    // reverse order, so it also outlives the instance.
    EmbeddedDesignOverride override(doc.dump(2));
    auto plug = MakePlug();
    ASSERT_EQ(plug->currentDesignPath, kResource);
    // A new switch gets 0, new sliders 50.
    EXPECT_EQ(plug->pluginState.instance.playerControlValues, (std::vector<double>{0.0, 50.0, 50.0}));
    EXPECT_EQ(plug->pluginState.design.playerControlValues, (std::vector<double>{0.0, 50.0, 50.0}));
    DesignSnapshot* pending = plug->pendingSnapshot.load();
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->effectiveDesign.knobs[0], 50.0);
}

// Text that does not parse leaves the instance on the default design with no path and no baseline,
// yet not dirty. The trims are 0 and -60 dB, hence gains of 1.0 and 1e-3, and the tone stack
// position is 4 where the embedded design has 1.
TEST(TubrixConstruction, WithoutAnyStartDesignTheDefaultDesignPlays)
{
    EmbeddedDesignOverride override("not a design");
    auto plug = MakePlug();
    const Design expected = MakeDefaultDesign();
    EXPECT_EQ(plug->pluginState.design.dna, expected.dna);
    EXPECT_EQ(plug->pluginState.design.name, "Untitled");
    EXPECT_TRUE(plug->currentDesignPath.empty());
    EXPECT_TRUE(plug->activePresetPath.empty());
    EXPECT_FALSE(plug->hasBaseline);
    EXPECT_FALSE(plug->activePresetIsFactory);
    EXPECT_FALSE(plug->dirty);
    EXPECT_EQ(plug->inputTrimGain.load(), 1.0);
    EXPECT_DOUBLE_EQ(plug->outputTrimGain.load(), 1e-3);
    EXPECT_EQ(plug->appliedSettings.toneStackPosition, 4);
}

// The fallback reaches the requested rate as well as the engines; were the two different, the
// first block would have to prepare the engines again.
TEST(TubrixConstruction, NonPositivePlatformRateFallsBackTo48000)
{
    for (double rate : {0.0, -44100.0})
    {
        auto plug = MakePlug(rate);
        EXPECT_EQ(plug->engineSampleRate, 48000.0);
        EXPECT_EQ(plug->requestedSampleRate.load(), 48000.0);
        for (const auto& engine : plug->engines->engine)
            EXPECT_EQ(engine->hostRate, 48000.0);
    }
}

TEST(TubrixConstruction, OnResetRecordsOnlyARateChange)
{
    auto plug = MakePlug();
    plug->HostReset(96000.0, 256);
    EXPECT_EQ(plug->hostSampleRate.load(), 96000.0);
    EXPECT_EQ(plug->requestedSampleRate.load(), 96000.0);
    EXPECT_EQ(plug->engineSampleRate, 48000.0); // the next block re-prepares the engines
    // A marker value: had the second reset stored its rate again, 96000 would replace it.
    plug->requestedSampleRate.store(12345.0);
    plug->HostReset(96000.0, 256); // same rate again: nothing requested
    EXPECT_EQ(plug->requestedSampleRate.load(), 12345.0);
}

TEST(TubrixConstruction, UIClosureClearsTheEditorPointers)
{
    auto plug = MakePlug();
    // Made-up addresses, so OnUIClose may clear these pointers but must not follow them.
    plug->editor = reinterpret_cast<TubrixGUIControl*>(0x10);
    plug->inputMeter = reinterpret_cast<TubrixLevelMeterControl*>(0x20);
    plug->outputMeter = reinterpret_cast<TubrixLevelMeterControl*>(0x30);
    plug->OnUIClose();
    EXPECT_EQ(plug->editor, nullptr);
    EXPECT_EQ(plug->inputMeter, nullptr);
    EXPECT_EQ(plug->outputMeter, nullptr);
}

// With no editor open there is no graphics object to resize, so the new size is dropped before the
// resize hook is reached.
TEST(TubrixConstruction, ParentResizeWithoutEditorDoesNothing)
{
    auto plug = MakePlug();
    int calls = 0;
    plug->SetGraphicsResizeHooks([&](IGraphics*, int, int, float) { ++calls; }, {});
    plug->OnParentWindowResize(800, 600);
    EXPECT_EQ(calls, 0);
}
} // namespace

namespace
{
TEST(TubrixConstruction, ParentResizeRunsThePlatformResizeThenTheExactOne)
{
    auto plug = MakePlug();
    auto* fakeGraphics = reinterpret_cast<IGraphics*>(0x40);
    plug->SetMakeGraphicsFunction([&] { return fakeGraphics; });
    // An empty layout keeps OpenEditor from building controls on the fake graphics pointer, which
    // points at no object.
    plug->SetLayoutFunction({});
    struct Call
    {
        int w, h;
        float scale;
    };
    std::vector<Call> calls;
    plug->SetGraphicsResizeHooks([&](IGraphics* g, int w, int h, float s) {
        EXPECT_EQ(g, fakeGraphics);
        calls.push_back({w, h, s});
    },
                                 [](IGraphics*) { return 2.0f; });
    ASSERT_EQ(plug->OpenEditor(), fakeGraphics);

    // At a scale of 2 the first call gets 801 / 2 = 400 and 601 / 2 = 300. Doubled, that is 800 by
    // 600, one pixel short each way, which the second call makes up with the exact size.
    plug->OnParentWindowResize(801, 601);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].w, 400); // divided by the screen scale, truncated
    EXPECT_EQ(calls[0].h, 300);
    EXPECT_EQ(calls[0].scale, 1.0f);
    EXPECT_EQ(calls[1].w, 801);
    EXPECT_EQ(calls[1].h, 601);
    EXPECT_EQ(calls[1].scale, 1.0f);

    calls.clear();
    // An empty window still gets the first call, with 0 / 2 = 0, but no exact one.
    plug->OnParentWindowResize(0, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].w, 0);
    plug->CloseEditor();
}
} // namespace
