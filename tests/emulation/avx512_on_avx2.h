// Test tool, not part of the library: AVX-512 on processors that have only AVX2.
//
// The emulated-AVX-512 build (VESK_EMULATE_AVX512, preset avx512-emu) force-includes this header
// into every AVX-512 kernel file and compiles those files for AVX2 and BMI1/BMI2, so that the
// kernels run, and their tests run at the avx512 level, on any x86-64 machine. SIMDe (Debian's
// libsimde-dev) supplies the 512-bit types and most intrinsics. The forms below replace its own:
// the masked loads and stores touch only the selected elements (the kernels depend on that at the
// end of a buffer, and the guard-page tests and the sanitizer catch any other access), and
// compress, the conversions, the alignments, the mask compares and the 32-bit multiply are written
// out element by element as the instruction reference defines them.
#pragma once
#pragma GCC system_header

#include <immintrin.h>
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>

#include <cstdint>
#include <cstring>

namespace vesk_avx512_emulation {

template <class T, int N>
struct Lanes {
  T v[N];
};
template <class T, int N, class V>
inline Lanes<T, N> Split(V x) {
  Lanes<T, N> a;
  std::memcpy(&a, &x, sizeof a);
  return a;
}
template <class V, class T, int N>
inline V Join(const Lanes<T, N>& a) {
  V x;
  std::memcpy(&x, &a, sizeof x);
  return x;
}
using Z = simde__m512i;

template <class V, class T, int N>
inline V MaskzLoadu(std::uint64_t k, const void* p) {
  Lanes<T, N> a{};
  for (int i = 0; i < N; ++i) {
    if (k >> i & 1) std::memcpy(&a.v[i], static_cast<const char*>(p) + sizeof(T) * i, sizeof(T));
  }
  return Join<V>(a);
}
template <class T, int N>
inline void MaskStoreu(void* p, std::uint64_t k, Z x) {
  const auto a = Split<T, N>(x);
  for (int i = 0; i < N; ++i) {
    if (k >> i & 1) std::memcpy(static_cast<char*>(p) + sizeof(T) * i, &a.v[i], sizeof(T));
  }
}
template <class T, int N>
inline Z MaskzCompress(std::uint64_t k, Z x) {
  const auto a = Split<T, N>(x);
  Lanes<T, N> r{};
  int j = 0;
  for (int i = 0; i < N; ++i) {
    if (k >> i & 1) r.v[j++] = a.v[i];
  }
  return Join<Z>(r);
}
// Bit i set where lane i is selected by k and f(x[i], w[i]) holds.
template <class T, int N, class F>
inline std::uint64_t Compare(std::uint64_t k, Z x, Z w, F f) {
  const auto a = Split<T, N>(x), b = Split<T, N>(w);
  std::uint64_t m = 0;
  for (int i = 0; i < N; ++i) {
    if ((k >> i & 1) && f(a.v[i], b.v[i])) m |= std::uint64_t{1} << i;
  }
  return m;
}
// Lane by lane: truncation to a narrower type, zero extension to a wider one.
template <class To, class From, int N, class R, class V>
inline R Convert(V x) {
  const auto a = Split<From, N>(x);
  Lanes<To, N> r;
  for (int i = 0; i < N; ++i) r.v[i] = static_cast<To>(a.v[i]);
  return Join<R>(r);
}
// valignd / valignq: a above b, shifted down by n elements.
template <class T, int N>
inline Z AlignElements(Z a, Z b, int n) {
  const auto x = Split<T, N>(a), w = Split<T, N>(b);
  Lanes<T, N> r;
  for (int i = 0; i < N; ++i) {
    const int j = i + (n & (N - 1));
    r.v[i] = j < N ? w.v[j] : x.v[j - N];
  }
  return Join<Z>(r);
}
// vpalignr: in each 128-bit lane, a's lane above b's, shifted down by n bytes.
inline Z AlignBytes(Z a, Z b, int n) {
  const auto x = Split<std::uint8_t, 64>(a), w = Split<std::uint8_t, 64>(b);
  Lanes<std::uint8_t, 64> r;
  for (int l = 0; l < 4; ++l) {
    for (int i = 0; i < 16; ++i) {
      const int j = i + n;
      r.v[16 * l + i] = j < 16 ? w.v[16 * l + j] : j < 32 ? x.v[16 * l + j - 16] : 0;
    }
  }
  return Join<Z>(r);
}

// vpmulld: the low 32 bits of each lane's product (SIMDe's portable form multiplies signed lanes,
// whose overflow the undefined-behaviour sanitizer rejects).
inline Z MulloEpi32(Z a, Z b) {
  const auto x = Split<std::uint32_t, 16>(a), w = Split<std::uint32_t, 16>(b);
  Lanes<std::uint32_t, 16> r;
  for (int i = 0; i < 16; ++i) r.v[i] = x.v[i] * w.v[i];
  return Join<Z>(r);
}

}  // namespace vesk_avx512_emulation

#define VESK_AVX512_EMU_ vesk_avx512_emulation::
#define VESK_AVX512_EMU_CMP_(T, N, k, a, b, op) \
  VESK_AVX512_EMU_ Compare<T, N>((k), (a), (b), [](T p, T q) { return p op q; })

#undef _mm256_maskz_loadu_epi16
#define _mm256_maskz_loadu_epi16(k, p) \
  VESK_AVX512_EMU_ MaskzLoadu<simde__m256i, uint16_t, 16>((k), (p))
#undef _mm512_maskz_loadu_epi8
#define _mm512_maskz_loadu_epi8(k, p) \
  VESK_AVX512_EMU_ MaskzLoadu<simde__m512i, uint8_t, 64>((k), (p))
#undef _mm512_maskz_loadu_epi16
#define _mm512_maskz_loadu_epi16(k, p) \
  VESK_AVX512_EMU_ MaskzLoadu<simde__m512i, uint16_t, 32>((k), (p))
#undef _mm512_maskz_loadu_epi32
#define _mm512_maskz_loadu_epi32(k, p) \
  VESK_AVX512_EMU_ MaskzLoadu<simde__m512i, uint32_t, 16>((k), (p))
#undef _mm512_mask_storeu_epi8
#define _mm512_mask_storeu_epi8(p, k, x) VESK_AVX512_EMU_ MaskStoreu<uint8_t, 64>((p), (k), (x))
#undef _mm512_mask_storeu_epi16
#define _mm512_mask_storeu_epi16(p, k, x) VESK_AVX512_EMU_ MaskStoreu<uint16_t, 32>((p), (k), (x))
#undef _mm512_mask_storeu_epi32
#define _mm512_mask_storeu_epi32(p, k, x) VESK_AVX512_EMU_ MaskStoreu<uint32_t, 16>((p), (k), (x))
#undef _mm512_maskz_compress_epi8
#define _mm512_maskz_compress_epi8(k, x) VESK_AVX512_EMU_ MaskzCompress<uint8_t, 64>((k), (x))
#undef _mm512_maskz_compress_epi16
#define _mm512_maskz_compress_epi16(k, x) VESK_AVX512_EMU_ MaskzCompress<uint16_t, 32>((k), (x))
#undef _mm512_cmpeq_epi16_mask
#define _mm512_cmpeq_epi16_mask(a, b) \
  static_cast<__mmask32>(VESK_AVX512_EMU_CMP_(uint16_t, 32, ~0ull, a, b, ==))
#undef _mm512_cmpgt_epu32_mask
#define _mm512_cmpgt_epu32_mask(a, b) \
  static_cast<__mmask16>(VESK_AVX512_EMU_CMP_(uint32_t, 16, ~0ull, a, b, >))
#undef _mm512_cmplt_epu32_mask
#define _mm512_cmplt_epu32_mask(a, b) \
  static_cast<__mmask16>(VESK_AVX512_EMU_CMP_(uint32_t, 16, ~0ull, a, b, <))
#undef _mm512_mask_cmpeq_epu32_mask
#define _mm512_mask_cmpeq_epu32_mask(k, a, b) \
  static_cast<__mmask16>(VESK_AVX512_EMU_CMP_(uint32_t, 16, k, a, b, ==))
#undef _mm512_mask_cmplt_epu32_mask
#define _mm512_mask_cmplt_epu32_mask(k, a, b) \
  static_cast<__mmask16>(VESK_AVX512_EMU_CMP_(uint32_t, 16, k, a, b, <))
#undef _mm512_mask_cmpge_epu32_mask
#define _mm512_mask_cmpge_epu32_mask(k, a, b) \
  static_cast<__mmask16>(VESK_AVX512_EMU_CMP_(uint32_t, 16, k, a, b, >=))
#undef _mm512_mask_cmpgt_epu8_mask
#define _mm512_mask_cmpgt_epu8_mask(k, a, b) \
  static_cast<__mmask64>(VESK_AVX512_EMU_CMP_(uint8_t, 64, k, a, b, >))
#undef _mm512_mask_cmplt_epu8_mask
#define _mm512_mask_cmplt_epu8_mask(k, a, b) \
  static_cast<__mmask64>(VESK_AVX512_EMU_CMP_(uint8_t, 64, k, a, b, <))
#undef _mm512_testn_epi8_mask
#define _mm512_testn_epi8_mask(a, b) _mm512_mask_testn_epi8_mask(~__mmask64{0}, a, b)
#undef _mm512_mask_testn_epi8_mask
#define _mm512_mask_testn_epi8_mask(k, a, b)                    \
  static_cast<__mmask64>(VESK_AVX512_EMU_ Compare<uint8_t, 64>( \
      (k), (a), (b), [](uint8_t p, uint8_t q) { return (p & q) == 0; }))
#undef _mm512_cvtepi32_epi16
#define _mm512_cvtepi32_epi16(x) VESK_AVX512_EMU_ Convert<uint16_t, uint32_t, 16, simde__m256i>(x)
#undef _mm512_cvtepi32_epi8
#define _mm512_cvtepi32_epi8(x) VESK_AVX512_EMU_ Convert<uint8_t, uint32_t, 16, simde__m128i>(x)
#undef _mm512_cvtepu16_epi32
#define _mm512_cvtepu16_epi32(x) VESK_AVX512_EMU_ Convert<uint32_t, uint16_t, 16, simde__m512i>(x)
#undef _mm512_cvtepu8_epi16
#define _mm512_cvtepu8_epi16(x) VESK_AVX512_EMU_ Convert<uint16_t, uint8_t, 32, simde__m512i>(x)
#undef _mm512_cvtepu8_epi32
#define _mm512_cvtepu8_epi32(x) VESK_AVX512_EMU_ Convert<uint32_t, uint8_t, 16, simde__m512i>(x)
#undef _mm512_mullo_epi32
#define _mm512_mullo_epi32(a, b) VESK_AVX512_EMU_ MulloEpi32((a), (b))
#undef _mm512_alignr_epi32
#define _mm512_alignr_epi32(a, b, n) VESK_AVX512_EMU_ AlignElements<uint32_t, 16>((a), (b), (n))
#undef _mm512_alignr_epi64
#define _mm512_alignr_epi64(a, b, n) VESK_AVX512_EMU_ AlignElements<uint64_t, 8>((a), (b), (n))
#undef _mm512_alignr_epi8
#define _mm512_alignr_epi8(a, b, n) VESK_AVX512_EMU_ AlignBytes((a), (b), (n))

// The kernels' headers choose their 512-bit forms by the compiler's macro for the byte and word
// forms; this build has those forms, emulated.
#ifndef __AVX512BW__
#define __AVX512BW__ 1
#endif
