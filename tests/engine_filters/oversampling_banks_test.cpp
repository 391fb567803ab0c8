/*
 * Checks the filter banks that take samples up to a multiple of the host rate and back down. A
 * bank is a cascade of second-order low-pass sections that together form one Butterworth filter,
 * and Configure must succeed before samples go through it. The tests look first at the design,
 * through the sections' coefficients and their combined response, and then at the signal, through
 * a caller's work buffer of eight slots, enough for the highest factor.
 */
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/oversampling_banks.h"
#include "frequency_response.h"

namespace {

// The values agree with Q = 1 / (2 cos((2k + 1) pi / 44)). Section 5 sits at 45 degrees, which
// gives 1 / sqrt(2), and Q rises with the index, so the sharpest resonance comes last in the
// cascade.
TEST(OversamplingBank, SectionQsArePolePairsOfA22ndOrderButterworth) {
  EXPECT_NEAR(OversamplingBank::ButterworthQ(0), 0.50128, 5e-6);
  EXPECT_NEAR(OversamplingBank::ButterworthQ(5), 1.0 / std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(OversamplingBank::ButterworthQ(10), 7.00877, 5e-6);
  for (int k = 1; k < 11; ++k) EXPECT_GT(OversamplingBank::ButterworthQ(k), OversamplingBank::ButterworthQ(k - 1));
}

TEST(OversamplingBank, NewBankHoldsNoSections) {
  const OversamplerBank up;
  EXPECT_FALSE(up.HasSections());
  EXPECT_EQ(up.Count(), 0);
  EXPECT_EQ(up.Factor(), 0);
  EXPECT_EQ(up.HostRate(), 48000.0);
  EXPECT_EQ(up.Cutoff(), 16000.0);
  // The host rate already matches its default, so it is the factor of 0 that marks the bank as not
  // configured.
  EXPECT_FALSE(up.IsConfiguredFor(48000.0, 2));
}

TEST(OversamplingBank, ConfiguresEverySectionDesignedAndSettledAtTheHighRate) {
  for (int factor : {2, 3, 4, 8}) {
    OversamplerBank up;
    DownsamplerBank down;
    ASSERT_TRUE(up.Configure(48000.0, 16000.0, factor)) << "factor " << factor;
    ASSERT_TRUE(down.Configure(48000.0, 18000.0, factor)) << "factor " << factor;
    EXPECT_TRUE(up.IsConfiguredFor(48000.0, factor));
    EXPECT_FALSE(up.IsConfiguredFor(44100.0, factor));
    EXPECT_EQ(up.Count(), 11);
    EXPECT_EQ(up.Factor(), factor);
    for (int k = 0; k < 11; ++k) {
      const Biquad& s = up.Section(k);
      EXPECT_TRUE(s.enabled);
      EXPECT_EQ(s.SampleRate(), factor * 48000.0);
      EXPECT_EQ(s.Params().type, BiquadType::LowPass);
      EXPECT_EQ(s.Params().freqHz, 16000.0);
      EXPECT_EQ(s.Params().q, OversamplingBank::ButterworthQ(k));
      EXPECT_EQ(up.SectionOrder(k), 2);
      EXPECT_EQ(s.History().x1, 0.0);
      EXPECT_EQ(s.History().y1, 0.0);
      // Equal current and target coefficients mean that no glide is pending: the first sample
      // already meets the final design.
      EXPECT_EQ(s.Current().b0, s.Target().b0);
      EXPECT_EQ(s.Current().a2, s.Target().a2);
      EXPECT_EQ(down.Section(k).Params().freqHz, 18000.0);
    }
  }
}

// The cascade as a whole: Butterworth, 3 dB down at the cutoff, unity at DC, steep above.
TEST(OversamplingBank, CascadeIsAButterworthLowPassAtTheCutoff) {
  OversamplerBank up;
  ASSERT_TRUE(up.Configure(48000.0, 16000.0, 4));
  const double rate = 192000.0;
  // Sections in series multiply their complex responses, so the cascade can be judged without
  // running a signal.
  auto cascade = [&](double hz) {
    std::complex<double> h = 1.0;
    for (int k = 0; k < up.Count(); ++k) h *= Response(up.Section(k).Current(), hz, rate);
    return std::abs(h);
  };
  EXPECT_NEAR(cascade(0.0), 1.0, 1e-9);
  // At the cutoff a low-pass section's magnitude equals its Q, and the eleven Qs multiply to 1 /
  // sqrt(2). One wrong Q would show here.
  EXPECT_NEAR(cascade(16000.0), 1.0 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(cascade(8000.0), 1.0, 1e-6);
  // Pre-warping makes 32 kHz lie at tan(30 deg) / tan(15 deg) = 2.15 times the cutoff, which at
  // order 22 gives about -147 dB.
  EXPECT_LT(cascade(32000.0), DbToGain(-120.0));
}

TEST(OversamplingBank, RejectedConfigurationsChangeNothing) {
  struct Case {
    double hostRate;
    double cutoff;
    int factor;
  };
  // 16000 Hz x 2 puts the up bank's limit at 32000 / 2.1 Hz, below its cutoff.
  for (const Case& c : {Case{16000.0, 16000.0, 2}, Case{16000.0, 18000.0, 2}, Case{48000.0, 16000.0, 1},
                        Case{48000.0, 16000.0, 0}, Case{48000.0, 16000.0, 9}, Case{0.0, 16000.0, 2},
                        Case{-48000.0, 16000.0, 2}, Case{std::nan(""), 16000.0, 2},
                        Case{INFINITY, 16000.0, 2}}) {
    OversamplerBank fresh;
    EXPECT_FALSE(fresh.Configure(c.hostRate, c.cutoff, c.factor));
    EXPECT_FALSE(fresh.HasSections());
    EXPECT_EQ(fresh.Count(), 0);

    OversamplerBank configured;
    // Configured at 44100 Hz, a rate none of the cases uses, so that a partly applied rejected
    // call would be noticed.
    ASSERT_TRUE(configured.Configure(44100.0, 16000.0, 2));
    const double b0 = configured.Section(3).Target().b0;
    EXPECT_FALSE(configured.Configure(c.hostRate, c.cutoff, c.factor));
    EXPECT_TRUE(configured.IsConfiguredFor(44100.0, 2));
    EXPECT_EQ(configured.Section(3).Target().b0, b0);
  }
  // The limit itself: cutoff must lie below factor x host rate / 2.1.
  OversamplerBank edge;
  EXPECT_FALSE(edge.Configure(1000.0, 2000.0 / 2.1, 2));
  // The limit is exclusive: the next double below it is accepted.
  EXPECT_TRUE(edge.Configure(1000.0, std::nextafter(2000.0 / 2.1, 0.0), 2));
  // Both banks configure at every factor once factor x host rate exceeds 37800 Hz; at exactly 37800 Hz the
  // down bank's cutoff sits on its limit.
  for (int factor = 2; factor <= 8; ++factor) {
    OversamplerBank up;
    DownsamplerBank down;
    // Factor 2 is the tightest: 2 x 18901 / 2.1 = 18000.95 Hz, just above the down bank's 18000.
    EXPECT_TRUE(up.Configure(18901.0, 16000.0, factor));
    EXPECT_TRUE(down.Configure(18901.0, 18000.0, factor));
  }
  DownsamplerBank atLimit;
  EXPECT_FALSE(atLimit.Configure(18900.0, 18000.0, 2));
}

TEST(OversamplingBank, ReconfigurationResetsTheHistory) {
  OversamplerBank up;
  ASSERT_TRUE(up.Configure(48000.0, 16000.0, 2));
  std::array<double, 8> work{};
  for (int n = 0; n < 50; ++n) up.Upsample(0.9, work.data());
  // Make sure the last section really holds a signal, or the zeros checked after the second
  // Configure would prove nothing.
  ASSERT_NE(up.Section(10).History().y1, 0.0);
  ASSERT_TRUE(up.Configure(44100.0, 16000.0, 8));
  for (int k = 0; k < 11; ++k) {
    EXPECT_EQ(up.Section(k).History().y1, 0.0);
    EXPECT_EQ(up.Section(k).SampleRate(), 8 * 44100.0);
    EXPECT_EQ(up.Section(k).Current().b0, up.Section(k).Target().b0);
    EXPECT_EQ(up.Section(k).Current().a1, up.Section(k).Target().a1);
  }
}

TEST(OversamplerBank, ConstantInputSettlesToTheSameConstantInEverySlot) {
  OversamplerBank up;
  ASSERT_TRUE(up.Configure(48000.0, 16000.0, 4));
  std::array<double, 8> work{};
  // The fill value differs from the expected output, so slots that were never written can be told
  // apart.
  work.fill(-7.0);
  for (int n = 0; n < 2000; ++n) up.Upsample(0.6, work.data());
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(work[j], 0.6, 1e-9) << "slot " << j;
  for (int j = 4; j < 8; ++j) EXPECT_EQ(work[j], -7.0) << "slot " << j;  // beyond the factor
}

TEST(OversamplerBank, UnconfiguredBankLeavesTheSlotsAlone) {
  OversamplerBank up;
  // Sections that are built but not configured must not produce output: until Configure succeeds,
  // Upsample writes nothing into the buffer.
  up.BuildSections();
  std::array<double, 8> work{};
  work.fill(3.0);
  up.Upsample(1.0, work.data());
  for (double v : work) EXPECT_EQ(v, 3.0);
}

TEST(DownsamplerBank, KeepsTheFirstFilteredSampleOfEachGroup) {
  DownsamplerBank down;
  ASSERT_TRUE(down.Configure(48000.0, 18000.0, 2));
  std::array<double, 8> work{};
  // A 1 kHz tone at 96 kHz passes; a 40 kHz tone is far above the cutoff and vanishes.
  double passPeak = 0.0, stopPeak = 0.0;
  DownsamplerBank stop;
  ASSERT_TRUE(stop.Configure(48000.0, 18000.0, 2));
  for (int n = 0; n < 4000; ++n) {
    // The phase runs on across groups (2n + j), so the filter sees one unbroken tone at the high
    // rate.
    for (int j = 0; j < 2; ++j) work[j] = std::sin(2.0 * std::numbers::pi * 1000.0 * (2 * n + j) / 96000.0);
    const double y = down.Downsample(work.data());
    // Output holds the whole filtered group. The returned value is its first entry, and the rest
    // is dropped by the decimation.
    EXPECT_EQ(y, down.Output()[0]);
    // Left in, a 40 kHz tone would fold to 8 kHz at the 48 kHz output rate, so it has to be gone
    // before samples are dropped.
    for (int j = 0; j < 2; ++j) work[j] = std::sin(2.0 * std::numbers::pi * 40000.0 * (2 * n + j) / 96000.0);
    const double z = stop.Downsample(work.data());
    // Skip the start, where the filters are still settling and the stop tone would leak through.
    if (n > 2000) {
      passPeak = std::max(passPeak, std::fabs(y));
      stopPeak = std::max(stopPeak, std::fabs(z));
    }
  }
  EXPECT_NEAR(passPeak, 1.0, 1e-3);
  EXPECT_LT(stopPeak, 1e-6);
}

TEST(DownsamplerBank, ConstantInputComesThroughAtUnityGain) {
  DownsamplerBank down;
  ASSERT_TRUE(down.Configure(44100.0, 18000.0, 8));
  std::array<double, 8> work{};
  work.fill(-0.25);
  double y = 0.0;
  for (int n = 0; n < 1000; ++n) y = down.Downsample(work.data());
  EXPECT_NEAR(y, -0.25, 1e-9);
  // Each filtered sample of the group has settled, not just the one that is kept.
  for (int j = 0; j < 8; ++j) EXPECT_NEAR(down.Output()[j], -0.25, 1e-9);
}

}  // namespace
