// The RC6 multi-block kernel, written once over the primitives of one vector level. A kernel file
// (rc6_avx2.cpp, rc6_avx512.cpp) defines a primitives struct P for its register width and
// includes this header; everything here has internal linkage, so each file compiles its own copy
// for its own instruction set.
//
// P provides:
//   Vec                        the register type, one 32-bit word of a block per lane
//   kGroupBlocks               blocks per register group (lanes per register)
//   kPrefetch                  whether passes over large buffers ask for the next pass's lines
//                              (then also Prefetch(p): one line into the first-level cache)
//   Set1(k), Add, Sub, Xor     lane-wise word arithmetic
//   LoadGroup(p, a, b, c, d)   loads kGroupBlocks blocks, transposed so that a, b, c, d each hold
//                              one word of every block; StoreGroup(p, a, b, c, d) undoes it
//   Mix(x) -> {value, count}   value = rotl(x * (2x + 1), 5) and a rotation count whose low five
//                              bits are value's (what Rotl / Rotr take)
//   Rotl(x, count), Rotr(x, count)
//
// Several groups go through each round together so that the multiply latency overlaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "rc6/rc6_core.h"

namespace vesk {
namespace util {
namespace rc6 {
namespace {

// Groups per pass. Each round depends on the one before and the multiply makes that chain long, so
// the kernel runs many independent groups side by side. Eight measured fastest on both x86-64 and
// 32-bit x86 although they do not fit the vector registers: the spills are cheap next to the
// latency they hide.
constexpr int kInterleave = 8;

// Buffers from this size on come from beyond the second-level cache; a kernel whose P asks for it
// then prefetches the next pass's input and output lines while it computes the current one.
constexpr std::size_t kPrefetchFromBlocks = (256u << 10) / kBlockBytes;

// Runs f(0) ... f(N - 1) with each index a compile-time constant, so that the per-group arrays
// below stay in registers instead of being indexed in memory.
template <typename F, int... I>
inline void ForEachGroup(F&& f, std::integer_sequence<int, I...>) {
  (f(std::integral_constant<int, I>()), ...);
}

template <int N, typename F>
inline void ForEachGroup(F&& f) {
  ForEachGroup(f, std::make_integer_sequence<int, N>());
}

// One encryption round on N groups, before the word rotation (A, B, C, D) = (B, C, D, A), which
// the caller performs by renaming the arguments.
template <class P, int N>
inline void EncryptRound(typename P::Vec* a, const typename P::Vec* b, typename P::Vec* c,
                         const typename P::Vec* d, std::uint32_t ka, std::uint32_t kc) {
  const typename P::Vec vka = P::Set1(ka);
  const typename P::Vec vkc = P::Set1(kc);
  ForEachGroup<N>([&](auto g) {
    const auto t = P::Mix(b[g]);
    const auto u = P::Mix(d[g]);
    a[g] = P::Add(P::Rotl(P::Xor(a[g], t.value), u.count), vka);
    c[g] = P::Add(P::Rotl(P::Xor(c[g], u.value), t.count), vkc);
  });
}

// One decryption round on N groups, after the word rotation (A, B, C, D) = (D, A, B, C), which
// the caller performs by renaming the arguments.
template <class P, int N>
inline void DecryptRound(typename P::Vec* a, const typename P::Vec* b, typename P::Vec* c,
                         const typename P::Vec* d, std::uint32_t ka, std::uint32_t kc) {
  const typename P::Vec vka = P::Set1(ka);
  const typename P::Vec vkc = P::Set1(kc);
  ForEachGroup<N>([&](auto g) {
    const auto u = P::Mix(d[g]);
    const auto t = P::Mix(b[g]);
    c[g] = P::Xor(P::Rotr(P::Sub(c[g], vkc), t.count), u.value);
    a[g] = P::Xor(P::Rotr(P::Sub(a[g], vka), u.count), t.value);
  });
}

// Encrypts N consecutive groups: all of them are loaded before any is stored, so in may equal out.
// Everything it calls is inlined (flatten) so that the per-group arrays live in registers; left to
// itself the optimiser may outline a round and pass the arrays through memory. (These files are
// only built by compilers that take GCC's options, see cmake/cpu.cmake.)
template <class P, int N>
__attribute__((flatten)) void EncryptGroups(const std::uint32_t* s, const unsigned char* in,
                                            unsigned char* out) {
  constexpr std::size_t kGroupBytes = P::kGroupBlocks * kBlockBytes;
  typename P::Vec a[N], b[N], c[N], d[N];
  ForEachGroup<N>([&](auto g) {
    P::LoadGroup(in + g * kGroupBytes, a[g], b[g], c[g], d[g]);
    b[g] = P::Add(b[g], P::Set1(s[0]));
    d[g] = P::Add(d[g], P::Set1(s[1]));
  });
  for (int i = 1; i <= 20; i += 4) {
    EncryptRound<P, N>(a, b, c, d, s[2 * i], s[2 * i + 1]);
    EncryptRound<P, N>(b, c, d, a, s[2 * i + 2], s[2 * i + 3]);
    EncryptRound<P, N>(c, d, a, b, s[2 * i + 4], s[2 * i + 5]);
    EncryptRound<P, N>(d, a, b, c, s[2 * i + 6], s[2 * i + 7]);
  }
  ForEachGroup<N>([&](auto g) {
    P::StoreGroup(out + g * kGroupBytes, P::Add(a[g], P::Set1(s[42])), b[g],
                  P::Add(c[g], P::Set1(s[43])), d[g]);
  });
}

template <class P, int N>
__attribute__((flatten)) void DecryptGroups(const std::uint32_t* s, const unsigned char* in,
                                            unsigned char* out) {
  constexpr std::size_t kGroupBytes = P::kGroupBlocks * kBlockBytes;
  typename P::Vec a[N], b[N], c[N], d[N];
  ForEachGroup<N>([&](auto g) {
    P::LoadGroup(in + g * kGroupBytes, a[g], b[g], c[g], d[g]);
    a[g] = P::Sub(a[g], P::Set1(s[42]));
    c[g] = P::Sub(c[g], P::Set1(s[43]));
  });
  for (int i = 20; i >= 1; i -= 4) {
    DecryptRound<P, N>(d, a, b, c, s[2 * i], s[2 * i + 1]);
    DecryptRound<P, N>(c, d, a, b, s[2 * i - 2], s[2 * i - 1]);
    DecryptRound<P, N>(b, c, d, a, s[2 * i - 4], s[2 * i - 3]);
    DecryptRound<P, N>(a, b, c, d, s[2 * i - 6], s[2 * i - 5]);
  }
  ForEachGroup<N>([&](auto g) {
    P::StoreGroup(out + g * kGroupBytes, a[g], P::Sub(b[g], P::Set1(s[0])), c[g],
                  P::Sub(d[g], P::Set1(s[1])));
  });
}

template <class P>
inline void PrefetchPass(const unsigned char* in, const unsigned char* out, std::size_t bytes) {
  for (std::size_t off = 0; off < bytes; off += 64) {
    P::Prefetch(in + off);
    P::Prefetch(out + off);
  }
}

// Transforms the leading whole groups with K groups per pass, then smaller passes (K/2, K/4, ...,
// 1 groups) for what is left, and returns the number of blocks done.
template <class P, int K, bool Encrypt, bool Prefetch>
std::size_t Run(const std::uint32_t* table, const unsigned char* in, unsigned char* out,
                std::size_t blocks) {
  constexpr std::size_t kStep = K * P::kGroupBlocks;
  std::size_t done = 0;
  for (; blocks - done >= kStep; done += kStep) {
    if constexpr (Prefetch) {
      if (blocks - done >= 2 * kStep) {
        PrefetchPass<P>(in + (done + kStep) * kBlockBytes, out + (done + kStep) * kBlockBytes,
                        kStep * kBlockBytes);
      }
    }
    if (Encrypt) {
      EncryptGroups<P, K>(table, in + done * kBlockBytes, out + done * kBlockBytes);
    } else {
      DecryptGroups<P, K>(table, in + done * kBlockBytes, out + done * kBlockBytes);
    }
  }
  if constexpr (K > 1) {
    done += Run<P, K / 2, Encrypt, false>(table, in + done * kBlockBytes, out + done * kBlockBytes,
                                          blocks - done);
  }
  return done;
}

// The kernel: the leading whole groups of the buffer, as many as it holds; returns the blocks done.
template <class P, bool Encrypt>
std::size_t RunKernel(const std::uint32_t* table, const unsigned char* in, unsigned char* out,
                      std::size_t blocks) {
  if constexpr (P::kPrefetch) {
    if (blocks >= kPrefetchFromBlocks) {
      return Run<P, kInterleave, Encrypt, true>(table, in, out, blocks);
    }
  }
  return Run<P, kInterleave, Encrypt, false>(table, in, out, blocks);
}

}  // namespace
}  // namespace rc6
}  // namespace util
}  // namespace vesk
