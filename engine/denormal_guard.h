#pragma once

#if defined(__x86_64__) || defined(_M_X64) || (defined(__i386__) && defined(__SSE__))
#include <xmmintrin.h>
#define TUBRIX_DENORMAL_GUARD_MXCSR 1
#endif

// While alive, the thread flushes subnormal results to zero and reads subnormal operands as zero. Filter
// histories decaying in silence otherwise crawl through subnormal numbers, which costs x86 cores a hundred
// cycles per operation. Only these two mode bits are touched and they are put back as they were, so a guard
// nests inside a host that set its own mode. On other processors the guard does nothing.
class DenormalGuard {
 public:
#if defined(TUBRIX_DENORMAL_GUARD_MXCSR)
  static constexpr unsigned kFlushToZero = 0x8000u;
  static constexpr unsigned kDenormalsAreZero = 0x0040u;
  static constexpr unsigned kModeBits = kFlushToZero | kDenormalsAreZero;

  DenormalGuard() noexcept : saved_(_mm_getcsr() & kModeBits) { _mm_setcsr(_mm_getcsr() | kModeBits); }
  ~DenormalGuard() { _mm_setcsr((_mm_getcsr() & ~kModeBits) | saved_); }
#else
  DenormalGuard() noexcept {}
  ~DenormalGuard() {}
#endif

  DenormalGuard(const DenormalGuard&) = delete;
  DenormalGuard& operator=(const DenormalGuard&) = delete;

 private:
#if defined(TUBRIX_DENORMAL_GUARD_MXCSR)
  unsigned saved_;
#endif
};
