#pragma once

#include "engine/filter_block.h"
#include "engine/oversampling_banks.h"

// The engine's views of the oversampling banks: the same cascades run over a whole block of high-rate
// samples at once, which yields exactly the per-sample results of Upsample and Downsample.

class EngineUpBank : public OversamplerBank {
 public:
  using OversamplerBank::OversamplerBank;

  // slots[j * factor .. j * factor + factor - 1] = the cascade over host sample j repeated factor times.
  void UpsampleBlock(const double* in, int m, double* slots) {
    for (int j = 0; j < m; ++j)
      for (int k = 0; k < factor_; ++k) slots[j * factor_ + k] = in[j];
    FilterCascadeBlock(sections_.data(), count_, slots, m * factor_);
  }
};

class EngineDownBank : public DownsamplerBank {
 public:
  using DownsamplerBank::DownsamplerBank;

  // Filters the m groups of slots in place and keeps the first filtered sample of each group in out[j].
  void DownsampleBlock(double* slots, int m, double* out) {
    FilterCascadeBlock(sections_.data(), count_, slots, m * factor_);
    for (int j = 0; j < m; ++j) out[j] = slots[j * factor_];
  }
};
