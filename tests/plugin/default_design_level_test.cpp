// The default design (what NEW and an instance without its embedded design start from) plays a guitar
// riff at about the level the factory default plays it, instead of pinning the host's meters.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system/embedded_resources.h"
#include "tubrix_test_host.h"

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr double kPi = 3.14159265358979323846;

// A plucked riff: four notes of half a second each (E2, A2, D3, G3), each a string-like sum of
// harmonics that decays, the whole riff scaled to a peak of -12 dBFS.
std::vector<double> Riff()
{
    const double notes[] = {82.41, 110.0, 146.83, 196.0};
    const long noteFrames = static_cast<long>(0.5 * kRate);
    std::vector<double> x(static_cast<std::size_t>(4 * noteFrames), 0.0);
    for (int k = 0; k < 4; ++k)
        for (long i = 0; i < noteFrames; ++i)
        {
            const double t = static_cast<double>(i) / kRate;
            double v = 0.0;
            for (int h = 1; h <= 8; ++h)
                v += std::exp(-t * (3.0 + 1.5 * h)) * std::sin(2.0 * kPi * notes[k] * h * t) / h;
            x[static_cast<std::size_t>(k * noteFrames + i)] = v;
        }
    double peak = 0.0;
    for (double v : x)
        peak = std::max(peak, std::fabs(v));
    const double scale = std::pow(10.0, -12.0 / 20.0) / peak;
    for (double& v : x)
        v *= scale;
    return x;
}

struct Level
{
    double rmsDb = -240.0;
    double peakDb = -240.0;
};

double Db(double v)
{
    return v > 1e-12 ? 20.0 * std::log10(v) : -240.0;
}

// Plays the riff twice through a running instance (after 0.3 s of silence, longer than any mute) and
// measures the second pass of the first output.
Level PlayRiff(TestHost& host)
{
    const std::vector<double> riff = Riff();
    for (int k = 0; k < static_cast<int>(0.3 * kRate) / kBlock; ++k)
        host.Block(kBlock);
    const long start = host.frame;
    const long length = static_cast<long>(riff.size());
    double sum = 0.0, peak = 0.0;
    long count = 0;
    const auto source = [&](int, long frame) { return riff[static_cast<std::size_t>((frame - start) % length)]; };
    while (host.frame < start + 2 * length)
    {
        const long first = host.frame;
        host.Block(kBlock, source);
        for (int i = 0; i < kBlock; ++i)
            if (first + i >= start + length)
            {
                const double y = host.out[0][static_cast<std::size_t>(i)];
                sum += y * y;
                peak = std::max(peak, std::fabs(y));
                ++count;
            }
    }
    return {Db(std::sqrt(sum / static_cast<double>(std::max(1L, count)))), Db(peak)};
}

} // namespace

// Replaces the embedded factory design for one instance, so that it starts from the default design.
class NoEmbeddedDesign
{
public:
    NoEmbeddedDesign()
    {
        RegisterEmbeddedResource("TUBRIX_DEFAULT_PRESET", reinterpret_cast<const unsigned char*>(kText),
                                 sizeof(kText) - 1);
    }
    ~NoEmbeddedDesign() { UnregisterEmbeddedResource("TUBRIX_DEFAULT_PRESET"); }

private:
    static constexpr char kText[] = "not a design";
};

TEST(DefaultDesignLevel, PlaysARiffWithin6DbOfTheFactoryDefault)
{
    TestHost factory;
    ASSERT_EQ(factory.plug->pluginState.design.name, "Tubrix default");
    factory.SettleToRunning(kBlock);
    const Level reference = PlayRiff(factory);

    TestHost renewed;
    renewed.SettleToRunning(kBlock);
    renewed.plug->NewDesign();
    const Level afterNew = PlayRiff(renewed);

    std::unique_ptr<TestHost> bare;
    {
        NoEmbeddedDesign none;
        bare = std::make_unique<TestHost>();
    }
    ASSERT_EQ(bare->plug->pluginState.design.name, "Untitled");
    bare->SettleToRunning(kBlock);
    const Level started = PlayRiff(*bare);

    for (const auto& [what, level] : {std::pair{"after NEW", afterNew}, std::pair{"without a start design", started}})
    {
        SCOPED_TRACE(what);
        EXPECT_NEAR(level.rmsDb, reference.rmsDb, 6.0) << "factory default at " << reference.rmsDb << " dB RMS";
        // Nothing reaches the output clamp: the attacks keep some headroom.
        EXPECT_LT(level.peakDb, -6.0);
    }
}
