#pragma once

#include <array>
#include <cstddef>

// Layout of the 73 DNA bytes: four preamp stages of eleven bytes, the tone stack's eight MIN/MAX pairs,
// then the power amp and its equaliser.
inline constexpr std::size_t kDnaSize = 73;
inline constexpr std::size_t kDnaStageBytes = 11;
inline constexpr std::size_t kDnaToneStackStart = 44;
inline constexpr std::size_t kDnaPowerAmpStart = 60;

// One DNA byte's meaning: byte 0 decodes to `minimum`, byte 255 to `maximum`, through a cubic or linear taper.
struct DnaParameterSpec {
  const char* label;
  double minimum;
  double maximum;
  unsigned char cubic;
  const char* unit;
};

extern const std::array<DnaParameterSpec, kDnaSize> kDnaParameterTable;

// Decodes one byte with its row: minimum + (maximum - minimum) * f(byte / 255), f(u) = u^3 or u.
double DecodeDnaByte(std::size_t index, unsigned char byte);

// The 73 decoded circuit values of a DNA, in DNA index order.
using DecodedDna = std::array<double, kDnaSize>;
