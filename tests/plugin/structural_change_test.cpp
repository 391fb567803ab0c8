// What the output does around a structural change: silence stays silence once the mute's fade-in
// begins, and a playing signal gets no click louder than itself.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "design/design_defaults.h"
#include "design/design_file.h"
#include "tubrix_test_host.h"

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
// The structural mute silences 50 ms, then fades in over 50 ms.
constexpr long kHoldFrames = 2400;

double Db(double peak)
{
    return peak > 1e-12 ? 20.0 * std::log10(peak) : -240.0;
}

// The factory default with every DNA byte moved by up to a quarter of its range (other biases, gains,
// corners and rails) and the tone stack after stage 3: a design unlike the start design in every block,
// at the same trims.
Design OtherDesign()
{
    Design d;
    std::string error;
    if (!LoadFactoryDefaultDesign(d, error))
        ADD_FAILURE() << error;
    d.name = "Other";
    d.toneStackPosition = 3;
    for (std::size_t i = 0; i < d.dna.size(); ++i)
    {
        const int moved = d.dna[i] + static_cast<int>((i * 37) % 64) - 32;
        d.dna[i] = static_cast<std::uint8_t>(std::clamp(moved, 0, 255));
    }
    return d;
}

struct Change
{
    const char* what;
    std::function<void(Tubrix&)> before; // sets the state the change starts from (not measured)
    std::function<void(Tubrix&)> change;
};

std::string TempDesignPath(const std::string& leaf)
{
    const auto folder = std::filesystem::temp_directory_path() / ("tubrix-structural-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return (folder / leaf).string();
}

std::vector<Change> StructuralChanges()
{
    const std::string other = TempDesignPath("other.tbx");
    std::string error;
    SaveDesignFile(other, OtherDesign(), error);
    const Design o = OtherDesign();
    std::array<std::uint8_t, 11> stage{};
    std::copy(o.dna.begin() + 11, o.dna.begin() + 22, stage.begin());
    std::array<std::uint8_t, 16> tone{};
    std::copy(o.dna.begin() + 44, o.dna.begin() + 60, tone.begin());
    std::array<std::uint8_t, 13> power{};
    std::copy(o.dna.begin() + 60, o.dna.begin() + 73, power.begin());
    auto none = [](Tubrix&) {};
    std::vector<Change> changes = {
        {"oversampling 1 to 2", none, [](Tubrix& p) { p.SetOversampling(2); }},
        {"oversampling 1 to 8", none, [](Tubrix& p) { p.SetOversampling(8); }},
        {"oversampling 2 to 4", [](Tubrix& p) { p.SetOversampling(2); }, [](Tubrix& p) { p.SetOversampling(4); }},
        {"oversampling 8 to 1", [](Tubrix& p) { p.SetOversampling(8); }, [](Tubrix& p) { p.SetOversampling(1); }},
        {"NEW from the start design", none, [](Tubrix& p) { p.NewDesign(); }},
        {"NEW from another design", [other](Tubrix& p) { p.OpenDesign(other, false); },
         [](Tubrix& p) { p.NewDesign(); }},
        {"OPEN another design", none, [other](Tubrix& p) { p.OpenDesign(other, false); }},
        {"OPEN at 4x oversampling", [](Tubrix& p) { p.SetOversampling(4); },
         [other](Tubrix& p) { p.OpenDesign(other, false); }},
        {"preamp 1 block replaced", none, [stage](Tubrix& p) { p.SetPreampStageDna(0, stage); }},
        {"preamp 4 block replaced", none, [stage](Tubrix& p) { p.SetPreampStageDna(3, stage); }},
        {"tone stack block replaced", none, [tone](Tubrix& p) { p.SetToneStackDna(tone); }},
        {"power amp block replaced", none, [power](Tubrix& p) { p.SetPowerAmpDna(power); }},
        {"stage 4 copied onto stage 1", none, [](Tubrix& p) { p.CopyPreampStage(0, 3); }},
        {"stage 1 copied onto stage 3", none, [](Tubrix& p) { p.CopyPreampStage(2, 0); }},
    };
    const char* sections[] = {"preamp 1", "preamp 2", "preamp 3", "preamp 4", "tone stack", "power amp"};
    for (int s = 0; s < 6; ++s)
    {
        changes.push_back({"", none, [s](Tubrix& p) { p.SetSectionEnabled(s, false); }});
        changes.back().what = sections[s];
        changes.push_back({"", [s](Tubrix& p) { p.SetSectionEnabled(s, false); },
                           [s](Tubrix& p) { p.SetSectionEnabled(s, true); }});
        changes.back().what = sections[s];
    }
    return changes;
}

// Runs the host to a steady state on `source`, makes the change, and returns the peak of the output
// from the start of the mute's fade-in over `seconds`, and the peak of a window as long, later on.
struct Measured
{
    double afterFadeIn = 0.0; // from the start of the fade-in
    double steady = 0.0;      // the same length, 3 s after the change
};

Measured Measure(const Change& c, const TestHost::Source& source, double seconds)
{
    TestHost host(1, 2, kRate);
    host.SettleToRunning(kBlock);
    c.before(*host.plug);
    for (long f = 0; f < static_cast<long>(3 * kRate); f += kBlock)
        host.Block(kBlock, source);
    c.change(*host.plug);
    const long start = host.frame;
    Measured m;
    const long length = static_cast<long>(seconds * kRate);
    while (host.frame < start + 3 * static_cast<long>(kRate) + length)
    {
        const long at = host.frame;
        host.Block(kBlock, source);
        for (int i = 0; i < kBlock; ++i)
        {
            const long t = at + i - start;
            const double v = std::max(std::fabs(host.out[0][static_cast<std::size_t>(i)]),
                                      std::fabs(host.out[1][static_cast<std::size_t>(i)]));
            if (t >= kHoldFrames && t < kHoldFrames + length)
                m.afterFadeIn = std::max(m.afterFadeIn, v);
            if (t >= 3 * static_cast<long>(kRate))
                m.steady = std::max(m.steady, v);
        }
    }
    return m;
}

TEST(StructuralChange, SilenceStaysBelowMinus80DbfsFromTheFadeIn)
{
    for (const Change& c : StructuralChanges())
    {
        const Measured m = Measure(c, {}, 2.0);
        EXPECT_LT(Db(m.afterFadeIn), -80.0) << c.what;
    }
}

TEST(StructuralChange, ASignalGetsNoClickAboveItsOwnLevel)
{
    // A plucked-string-like test tone: 110 Hz with harmonics at about -12 dBFS.
    auto tone = [](int, long frame) {
        const double t = static_cast<double>(frame) / kRate;
        return 0.25 * (std::sin(2 * M_PI * 110 * t) + 0.5 * std::sin(2 * M_PI * 220 * t) +
                       0.25 * std::sin(2 * M_PI * 330 * t));
    };
    for (const Change& c : StructuralChanges())
    {
        const Measured m = Measure(c, tone, 1.0);
        // Within 1 dB of the level the new settings settle to.
        EXPECT_LE(Db(m.afterFadeIn), Db(m.steady) + 1.0) << c.what << ", settled at " << Db(m.steady) << " dBFS";
    }
}
} // namespace

namespace
{
TEST(StructuralChange, KnobsAndDraggedDnaBytesStillGlide)
{
    struct Case
    {
        const char* what;
        std::function<void(Tubrix&)> change;
        std::function<int(const AmpEngine&)> remaining; // frames left of the glide it starts
    };
    const Case cases[] = {
        {"gain knob", [](Tubrix& p) { p.SetKnob(0, 10.0); },
         [](const AmpEngine& e) { return e.StageGainRamp(0).remaining; }},
        {"stage 2 bias byte", [](Tubrix& p) { p.SetDnaByte(17, 20); },
         [](const AmpEngine& e) { return e.StageBiasRamp(1).remaining; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestHost host(1, 2, kRate);
        host.SettleToRunning(kBlock);
        c.change(*host.plug);
        host.Block(kBlock);
        // Most of the 0.1 s (4800 frames) is still to come: nothing jumped to the target.
        for (const auto& engine : host.plug->engines->engine)
            EXPECT_GT(c.remaining(*engine), 4800 - 2 * kBlock);
        EXPECT_EQ(host.plug->muteFade.state, static_cast<std::uint32_t>(OutputMuteFade::Idle));
    }
}
} // namespace

namespace
{
// A design is replaced while the audio thread keeps running: blocks that play before the audio thread
// has taken the new design's snapshot (the UI thread is still refreshing the editor, or has not
// published yet) must still play the old design as it was, at its own trims, and not louder.
TEST(StructuralChange, BlocksBeforeTheNewDesignIsTakenKeepTheOldTrims)
{
    auto tone = [](int, long frame) {
        const double t = static_cast<double>(frame) / kRate;
        return 0.25 * (std::sin(2 * M_PI * 110 * t) + 0.5 * std::sin(2 * M_PI * 220 * t));
    };
    // Designs whose trims differ by far from the ones they replace: the default design at 0 / 0 dB
    // instead of 0 / -60 dB, the factory default brought down to -100 dB at the output, and the factory
    // default at its own +10 / -50 dB.
    auto saved = [](const char* leaf, Design d) {
        const std::string path = TempDesignPath(leaf);
        std::string error;
        EXPECT_TRUE(SaveDesignFile(path, d, error)) << error;
        return path;
    };
    Design loud = MakeDefaultDesign();
    loud.name = "Loud";
    loud.outputGainDb = 0.0;
    Design factory;
    std::string error;
    ASSERT_TRUE(LoadFactoryDefaultDesign(factory, error)) << error;
    Design quiet = factory;
    quiet.name = "Quiet";
    quiet.outputGainDb = -100.0;
    const std::string loudPath = saved("loud.tbx", loud);
    const std::string quietPath = saved("quiet.tbx", quiet);
    const std::string factoryPath = saved("factory.tbx", factory);
    struct Case
    {
        const char* what;
        std::function<void(Tubrix&)> before;
        std::function<void(Tubrix&)> change;
    };
    const Case cases[] = {
        {"NEW from a quiet design", [quietPath](Tubrix& p) { p.OpenDesign(quietPath, false); },
         [](Tubrix& p) { p.NewDesign(); }},
        {"OPEN the factory default over a new design", [](Tubrix& p) { p.NewDesign(); },
         [factoryPath](Tubrix& p) { p.OpenDesign(factoryPath, false); }},
        {"OPEN a loud design", [](Tubrix&) {}, [loudPath](Tubrix& p) { p.OpenDesign(loudPath, false); }},
        {"a state with loud trims restored", [](Tubrix&) {},
         [loudPath](Tubrix& p) {
             TestHost other(1, 2, kRate);
             other.plug->OpenDesign(loudPath, false);
             IByteChunk state;
             ASSERT_TRUE(other.plug->HostGetState(state));
             ASSERT_TRUE(p.HostLoadState(state));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestHost host(1, 2, kRate);
        c.before(*host.plug);
        host.SettleToRunning(kBlock);
        double before = 0.0;
        for (long f = 0; f < static_cast<long>(kRate); f += kBlock)
        {
            host.Block(kBlock, tone);
            for (double v : host.out[0])
                before = std::max(before, std::fabs(v));
        }
        c.change(*host.plug);
        // The blocks the audio thread runs before it sees the snapshot.
        DesignSnapshot* held = host.plug->pendingSnapshot.exchange(nullptr);
        ASSERT_NE(held, nullptr);
        double meanwhile = 0.0;
        for (int k = 0; k < 8; ++k)
        {
            host.Block(kBlock, tone);
            for (double v : host.out[0])
                meanwhile = std::max(meanwhile, std::fabs(v));
        }
        EXPECT_LE(Db(meanwhile), Db(before) + 1.0) << "played at " << Db(before) << " dBFS before the change";
        DesignSnapshot* none = nullptr;
        ASSERT_TRUE(host.plug->pendingSnapshot.compare_exchange_strong(none, held));
        host.Block(kBlock, tone);
    }
}
} // namespace
