#include "engine/amp_engine.h"

#include <algorithm>

namespace {

constexpr std::array<unsigned char, kDnaSize> kBuiltInDna = {
    0x60, 0x60, 0xa0, 0xaa, 0xd0, 0x20, 0x70, 0xf0, 0x20, 0xe0, 0x00,                    // stage 1
    0x60, 0x60, 0xa0, 0xaa, 0xd0, 0x20, 0x70, 0xf0, 0x20, 0xa0, 0xff,                    // stage 2
    0x60, 0x60, 0xa0, 0xaa, 0xd0, 0x20, 0x70, 0xf0, 0x20, 0xd0, 0x00,                    // stage 3
    0x00, 0x80, 0x80, 0x30, 0xff, 0x00, 0x80, 0x80, 0x80, 0xff, 0x00,                    // stage 4
    0x60, 0x40, 0x60, 0x7b, 0x90, 0x90, 0x50, 0x70, 0x55, 0x40, 0x70, 0x60, 0x60, 0x7c,  // tone stack
    0x60, 0x87,                                                                          //
    0xb0, 0xe0, 0xd8, 0x80, 0x80, 0xd0, 0x10, 0x80, 0xd0, 0x80, 0x90, 0x90, 0xa0,        // power amp
};

}  // namespace

AmpEngine::AmpEngine(const unsigned char* dna) {
  builtInDna = kBuiltInDna;
  ApplyDna(dna != nullptr ? dna : builtInDna.data());
}

AmpEngine::~AmpEngine() = default;

DecodedDna AmpEngine::DecodeDna(const unsigned char* dna) {
  const unsigned char* bytes = dna != nullptr ? dna : kBuiltInDna.data();
  DecodedDna d{};
  for (std::size_t i = 0; i < kDnaSize; ++i) d[i] = DecodeDnaByte(i, bytes[i]);
  return d;
}

void AmpEngine::ApplyDna(const unsigned char* dna) {
  if (dna == nullptr) return;
  std::copy(dna, dna + kDnaSize, dna_.begin());
  decoded_ = DecodeDna(dna);
}

void AmpEngine::SetKnobs(double, double, double, double, double, double, double) {}
void AmpEngine::SetBypassGainDb(int, double) {}
void AmpEngine::SetOversampling(int factor) { factor_ = std::clamp(factor, 1, 8); }
void AmpEngine::Prepare() {}
void AmpEngine::Reset() {}

bool AmpEngine::Process(const double* in, double* out, int n) {
  if (in == nullptr || out == nullptr) return false;
  for (int i = 0; i < n; ++i) out[i] = in[i];
  return true;
}

double AmpEngine::StageGain(int stage) const { return stageGain_[std::clamp(stage, 0, 3)]; }
double AmpEngine::StageBias(int stage) const { return stageBias_[std::clamp(stage, 0, 3)]; }
void AmpEngine::UpdateStageGains() {}
