/*
 * Runs the same signal through two equal sets of processing objects, one in blocks of mixed sizes
 * and one sample by sample, and requires the outputs to be equal to the last bit. The objects
 * carry state from call to call, so the two paths need instances of their own that start alike.
 * Filter cascades come first, then the whole chain from preamp stage to power amp EQ, then the
 * oversampling banks.
 */
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/amp_engine_banks.h"
#include "engine/filter_block.h"
#include "engine/power_amp.h"
#include "engine/power_amp_eq.h"
#include "engine/preamp_stage.h"
#include "engine/tone_stack.h"

// The block paths of the hot loop must give exactly what the per-sample calls give, state included, while
// filters glide, ramps move and clippers crossfade, and across block boundaries.
namespace {

std::vector<double> Signal(int n) {
  std::vector<double> s(n);
  for (int i = 0; i < n; ++i) s[i] = 3.0 * std::sin(0.031 * i) + 0.5 * std::sin(0.47 * i);
  return s;
}

// The blocks repeat in this order, 328 samples a round, so boundaries fall at uneven places.
const int kBlocks[] = {1, 7, 64, 256};

TEST(BlockProcessing, FilterCascadeMatchesPerSample) {
  for (int count : {1, 2, 3, 5, 11}) {
    SCOPED_TRACE(count);
    std::vector<Biquad> a, b;
    for (int k = 0; k < count; ++k) {
      Biquad f(48000.0, BiquadParams{300.0 + 900.0 * k, 0.6 + 0.3 * k, 3.0, 0.0,
                                     k % 2 ? BiquadType::LowPass : BiquadType::FirstOrderHighShelf});
      // The second filter is switched off, so cascades of two or more have to handle a disabled
      // filter.
      f.enabled = k != 1;
      a.push_back(f);
      b.push_back(f);
    }
    const std::vector<double> in = Signal(700);
    std::vector<double> block = in;
    int pos = 0;
    for (int i = 0; pos < 700; ++i) {
      // The last block is cut to what is left: after two rounds (656) and blocks of 1 and 7, it
      // has 36 samples instead of 64.
      const int n = std::min(kBlocks[i % 4], 700 - pos);
      FilterCascadeBlock(b.data(), count, block.data() + pos, n);
      pos += n;
    }
    for (int i = 0; i < 700; ++i) {
      double y = in[i];
      for (Biquad& f : a) y = f.Process(y);
      ASSERT_EQ(block[i], y) << i;
    }
    for (int k = 0; k < count; ++k) EXPECT_EQ(a[k].History().y1, b[k].History().y1);
  }
}

TEST(BlockProcessing, SectionsMatchPerSample) {
  auto stageA = std::make_unique<PreampStage>();
  stageA->hpf.Design(BiquadParams{40.0, 0.7, 0.0, 0.0, BiquadType::FirstOrderHighPass}, true);
  stageA->lpf.Design(BiquadParams{5000.0, 0.7, 0.0, 0.0, BiquadType::FirstOrderLowPass}, true);
  stageA->hpf.enabled = stageA->shelf.enabled = stageA->lpf.enabled = true;
  stageA->clipper.SetCrossfadeLength(300);
  stageA->clipper.Set(80.0, 150.0, 20.0, -60.0);
  // Copied after Set, so both stages hold the same unfinished crossfade. Its length of 300 ends
  // inside the 900 samples, which tests both sides of that end.
  auto stageB = std::make_unique<PreampStage>(*stageA);

  auto toneA = std::make_unique<ToneStack>(48000.0);
  auto toneB = std::make_unique<ToneStack>(*toneA);
  auto ampA = std::make_unique<PowerAmp>();
  ampA->SetRampLength(200);
  ampA->Set(9000.0, 70.0, 4.0, 20.0, 30.0, 60.0, 200.0, -150.0, 5.0);
  auto ampB = std::make_unique<PowerAmp>(*ampA);
  auto eqA = std::make_unique<PowerAmpEq>(48000.0);
  auto eqB = std::make_unique<PowerAmpEq>(*eqA);

  const std::vector<double> in = Signal(900);
  std::vector<double> gains(900), biases(900);
  for (int i = 0; i < 900; ++i) {
    gains[i] = -20.0 - 0.01 * i;
    biases[i] = 30.0 + 0.02 * i;
  }
  // Blocks starting in the first half take a gain and bias per sample, the others one for the block.
  std::vector<int> used(900);
  std::vector<double> block = in;
  int pos = 0;
  for (int i = 0; pos < 900; ++i) {
    const int n = std::min(kBlocks[i % 4], 900 - pos);
    double* b = block.data() + pos;
    if (pos < 450) {
      stageB->ProcessBlock<1, 1>(b, n, gains.data() + pos, biases.data() + pos);
      for (int k = 0; k < n; ++k) used[pos + k] = pos + k;
    } else {
      // Passes one gain and bias for the whole block. This branch runs from sample 656 on, and its
      // last block, 728 to 899, uses the values at 728 throughout; used records that index for the
      // per-sample run.
      stageB->ProcessBlock<0, 0>(b, n, &gains[pos], &biases[pos]);
      for (int k = 0; k < n; ++k) used[pos + k] = pos;
    }
    toneB->ProcessBlock(b, n);
    ampB->ProcessBlock(b, n, 0.3);
    eqB->ProcessBlock(b, n);
    pos += n;
  }
  for (int i = 0; i < 900; ++i) {
    const int r = used[i];
    double y = stageA->Process(in[i], gains[r], biases[r]);
    y = toneA->Process(y);
    // Spells out the order the power amp block has to follow: input gain 0.3, high-pass, drive and
    // clipping, low-pass, and after it the EQ.
    y = eqA->Process(ampA->lpf.Process(ampA->Process(ampA->hpf.Process(y * 0.3))));
    ASSERT_EQ(block[i], y) << i;
  }
  EXPECT_EQ(ampA->DriveRamp().current, ampB->DriveRamp().current);
  EXPECT_EQ(ampA->clipper.Remaining(), ampB->clipper.Remaining());
  EXPECT_EQ(stageA->clipper.Remaining(), stageB->clipper.Remaining());
}

TEST(BlockProcessing, BanksMatchPerSample) {
  for (int factor : {2, 3, 8}) {
    SCOPED_TRACE(factor);
    EngineUpBank upA, upB;
    EngineDownBank downA, downB;
    ASSERT_TRUE(upA.Configure(48000.0, 16000.0, factor));
    ASSERT_TRUE(upB.Configure(48000.0, 16000.0, factor));
    ASSERT_TRUE(downA.Configure(48000.0, 18000.0, factor));
    ASSERT_TRUE(downB.Configure(48000.0, 18000.0, factor));
    const std::vector<double> in = Signal(300);
    // Room for the largest factor; at 2x the first 600 entries are used.
    std::vector<double> slots(8 * 300), out(300);
    upB.UpsampleBlock(in.data(), 300, slots.data());
    for (int i = 0; i < 300 * factor; ++i) slots[i] = std::tanh(slots[i]);
    downB.DownsampleBlock(slots.data(), 300, out.data());
    for (int j = 0; j < 300; ++j) {
      double work[8];
      upA.Upsample(in[j], work);
      for (int k = 0; k < factor; ++k) work[k] = std::tanh(work[k]);
      ASSERT_EQ(out[j], downA.Downsample(work)) << j;
    }
  }
}

}  // namespace
