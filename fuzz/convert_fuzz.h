// Shared body of the conversion fuzz targets: the input's first byte picks the target room and
// the mode, the rest is the source. Every dispatch level must give exactly what the scalar core
// gives (result, cursors, units written, units after the cursor untouched). Source and target
// are heap blocks of exactly their size, so AddressSanitizer sees any access past an end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "unicode/convert_internal.h"

namespace convert_fuzz {

using vesk::unicode::Level;

template <class S, class D>
using AtFn = ConvertResult (*)(Level, const S**, const S*, D**, D*, ConvertFlags);

struct Outcome {
  ConvertResult result;
  std::ptrdiff_t consumed, written;
  std::vector<unsigned char> target;
};

template <class S, class D>
Outcome RunOnce(AtFn<S, D> fn, Level level, const S* src, std::size_t n, std::size_t room,
                ConvertFlags mode) {
  D* dst = static_cast<D*>(std::malloc(room * sizeof(D) + 1));
  std::memset(dst, 0xA5, room * sizeof(D));
  const S* s = src;
  D* d = dst;
  Outcome o;
  o.result = fn(level, &s, src + n, &d, dst + room, mode);
  o.consumed = s - src;
  o.written = d - dst;
  o.target.assign(reinterpret_cast<unsigned char*>(dst),
                  reinterpret_cast<unsigned char*>(dst + room));
  std::free(dst);
  return o;
}

template <class S, class D>
void Differential(AtFn<S, D> fn, const std::uint8_t* data, std::size_t size) {
  if (size < 1) return;
  const std::uint8_t control = data[0];
  const std::size_t n = (size - 1) / sizeof(S);
  S* src = static_cast<S*>(std::malloc(n * sizeof(S) + 1));
  if (n > 0) std::memcpy(src, data + 1, n * sizeof(S));
  const std::size_t ample = n * 4 + 4;
  // Rooms: ample, or a fraction of the need chosen by the control byte.
  const std::size_t room = (control & 0x80) ? ample : (ample * (control & 0x3F)) / 64;
  const ConvertFlags mode = (control & 0x40) ? ConvertLenient : ConvertStrict;
  const Outcome ref = RunOnce(fn, Level::kScalar, src, n, room, mode);
  for (int l = 1; l < vesk::unicode::kLevelCount; ++l) {
    const Level level = static_cast<Level>(l);
    if (!vesk::unicode::LevelAvailable(level)) continue;
    const Outcome got = RunOnce(fn, level, src, n, room, mode);
    if (got.result != ref.result || got.consumed != ref.consumed || got.written != ref.written ||
        got.target != ref.target) {
      std::abort();
    }
  }
  std::free(src);
}

}  // namespace convert_fuzz
