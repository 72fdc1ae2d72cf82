// UTF-16 units: to and from bytes of either byte order, and the surrogate tests the decoders,
// encoders and position counting share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <vesk/unicode/convert.h>

namespace vesk_tool {

// A byte vector whose resize leaves the new bytes unset: encoders size it for the longest form,
// write, and cut it to what they wrote.
template <class T>
struct UnsetAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <class U>
  explicit UnsetAllocator(const UnsetAllocator<U>&) {}
  template <class U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using Bytes = std::vector<unsigned char, UnsetAllocator<unsigned char>>;

inline bool IsSurrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDFFF; }
inline bool IsHigh(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLow(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Units of one character at text[0] (of `count` > 0): 2 for a surrogate pair, otherwise 1;
// its value in *value.
inline size_t ReadCharacter(const VeskUTF16* text, size_t count, std::uint32_t* value) {
  if (IsHigh(text[0]) && count > 1 && IsLow(text[1])) {
    *value = 0x10000 + ((std::uint32_t{text[0]} - 0xD800) << 10) + (text[1] - 0xDC00);
    return 2;
  }
  *value = text[0];
  return 1;
}

// Appends the UTF-16 form of a value below U+110000; returns the units written.
inline size_t WriteCharacter(std::uint32_t value, VeskUTF16* out) {
  if (value < 0x10000) {
    out[0] = static_cast<VeskUTF16>(value);
    return 1;
  }
  value -= 0x10000;
  out[0] = static_cast<VeskUTF16>(0xD800 + (value >> 10));
  out[1] = static_cast<VeskUTF16>(0xDC00 + (value & 0x3FF));
  return 2;
}

inline bool HostIsLittleEndian() {
  const VeskUTF16 probe = 1;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

// Reads `count` units from `in`, stored in big- or little-endian order.
inline void LoadUnits(const unsigned char* in, size_t count, bool big_endian, VeskUTF16* out) {
  if (big_endian != HostIsLittleEndian()) {
    std::memcpy(out, in, count * 2);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    const unsigned a = in[2 * i], b = in[2 * i + 1];
    out[i] = static_cast<VeskUTF16>(big_endian ? (a << 8 | b) : (b << 8 | a));
  }
}

// Stores `count` units into `out` in big- or little-endian order.
inline void StoreUnits(const VeskUTF16* units, size_t count, bool big_endian, unsigned char* out) {
  if (big_endian != HostIsLittleEndian()) {
    std::memcpy(out, units, count * 2);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    const unsigned u = units[i];
    out[2 * i] = static_cast<unsigned char>(big_endian ? u >> 8 : u);
    out[2 * i + 1] = static_cast<unsigned char>(big_endian ? u : u >> 8);
  }
}

}  // namespace vesk_tool
