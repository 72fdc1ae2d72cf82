// The six run kernels of a 128-bit level, written once over that level's primitives. Each takes
// whole blocks of sixteen units (eight where both sides are UTF-16 / UTF-32) while the block
// before the source end and its output before the target end fit, and the block converts one
// unit for one unit: ASCII, or BMP units outside D800..DFFF between UTF-16 and UTF-32. A block
// that does not is offered to the level's block steps, which may take a prefix of characters
// and advance both cursors (returning true), or leave it (false); the kernel then returns and
// the scalar core goes on from there. Nothing is written after the returned cursor.
//
// `V` gives the primitives on one register type `V::Reg` (bytes, reinterpreted per lane width):
//   Load(p) / Store(p, r)            one whole register, unaligned
//   Ascii8(r), Ascii16(r), Ascii32(r)   every 8/16/32-bit lane below 80; Or(a, b) joins blocks
//   NoSurrogate16(r)                 no 16-bit lane in D800..DFFF
//   Bmp32(a, b)                      every 32-bit lane of both at most FFFF and outside D800..DFFF
//   Widen8To16Lo/Hi(r), Widen16To32Lo/Hi(r)   zero-extend the low / high half
//   Narrow16To8(a, b), Narrow32To16(a, b)     keep the low half of each lane (lanes known to fit)
//   Narrow32To8(a, b, c, e)          the low byte of each lane of four registers of ASCII
// `B` gives the block steps for non-ASCII input: Take(s, se, d, de), overloaded per direction
// (UTF-8 to UTF-16 / UTF-32, UTF-16 / UTF-32 to UTF-8), returning whether it took anything.
#pragma once

#include "unicode/convert_internal.h"

namespace vesk {
namespace unicode {
namespace runs128 {
namespace {

// Block steps for a level without any: every non-ASCII block goes to the scalar core.
struct NoBlocks {
  template <class S, class D>
  static bool Take(const S*&, const S*, D*&, D*) {
    return false;
  }
};

template <class V, class B>
struct Runs {
  using R = typename V::Reg;
  static void Utf8To16(const VeskUTF8*& source, const VeskUTF8* se, VeskUTF16*& target,
                       VeskUTF16* de) {
    const VeskUTF8* s = source;
    VeskUTF16* d = target;
    while (se - s >= 16 && de - d >= 16) {
      const R v = V::Load(s);
      if (!V::Ascii8(v)) {
        if (!B::Take(s, se, d, de)) break;
        continue;
      }
      V::Store(d, V::Widen8To16Lo(v));
      V::Store(d + 8, V::Widen8To16Hi(v));
      s += 16;
      d += 16;
    }
    source = s;
    target = d;
  }

  static void Utf8To32(const VeskUTF8*& source, const VeskUTF8* se, VeskUTF32*& target,
                       VeskUTF32* de) {
    const VeskUTF8* s = source;
    VeskUTF32* d = target;
    while (se - s >= 16 && de - d >= 16) {
      const R v = V::Load(s);
      if (!V::Ascii8(v)) {
        if (!B::Take(s, se, d, de)) break;
        continue;
      }
      const R lo = V::Widen8To16Lo(v);
      const R hi = V::Widen8To16Hi(v);
      V::Store(d, V::Widen16To32Lo(lo));
      V::Store(d + 4, V::Widen16To32Hi(lo));
      V::Store(d + 8, V::Widen16To32Lo(hi));
      V::Store(d + 12, V::Widen16To32Hi(hi));
      s += 16;
      d += 16;
    }
    source = s;
    target = d;
  }

  static void Utf16To8(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF8*& target,
                       VeskUTF8* de) {
    const VeskUTF16* s = source;
    VeskUTF8* d = target;
    while (se - s >= 16 && de - d >= 16) {
      const R a = V::Load(s);
      const R b = V::Load(s + 8);
      if (!V::Ascii16(V::Or(a, b))) {
        if (!B::Take(s, se, d, de)) break;
        continue;
      }
      V::Store(d, V::Narrow16To8(a, b));
      s += 16;
      d += 16;
    }
    source = s;
    target = d;
  }

  static void Utf16To32(const VeskUTF16*& source, const VeskUTF16* se, VeskUTF32*& target,
                        VeskUTF32* de) {
    const VeskUTF16* s = source;
    VeskUTF32* d = target;
    // Two blocks a round while they fit, then one.
    while (se - s >= 16 && de - d >= 16) {
      const R a = V::Load(s);
      const R b = V::Load(s + 8);
      if (!V::NoSurrogate16(a) || !V::NoSurrogate16(b)) break;
      V::Store(d, V::Widen16To32Lo(a));
      V::Store(d + 4, V::Widen16To32Hi(a));
      V::Store(d + 8, V::Widen16To32Lo(b));
      V::Store(d + 12, V::Widen16To32Hi(b));
      s += 16;
      d += 16;
    }
    while (se - s >= 8 && de - d >= 8) {
      const R a = V::Load(s);
      if (!V::NoSurrogate16(a)) break;
      V::Store(d, V::Widen16To32Lo(a));
      V::Store(d + 4, V::Widen16To32Hi(a));
      s += 8;
      d += 8;
    }
    source = s;
    target = d;
  }

  static void Utf32To8(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF8*& target,
                       VeskUTF8* de) {
    const VeskUTF32* s = source;
    VeskUTF8* d = target;
    while (se - s >= 16 && de - d >= 16) {
      const R a = V::Load(s);
      const R b = V::Load(s + 4);
      const R c = V::Load(s + 8);
      const R e = V::Load(s + 12);
      if (!V::Ascii32(V::Or(V::Or(a, b), V::Or(c, e)))) {
        if (!B::Take(s, se, d, de)) break;
        continue;
      }
      V::Store(d, V::Narrow32To8(a, b, c, e));
      s += 16;
      d += 16;
    }
    source = s;
    target = d;
  }

  static void Utf32To16(const VeskUTF32*& source, const VeskUTF32* se, VeskUTF16*& target,
                        VeskUTF16* de) {
    const VeskUTF32* s = source;
    VeskUTF16* d = target;
    // Two blocks a round while they fit, then one.
    while (se - s >= 16 && de - d >= 16) {
      const R a = V::Load(s);
      const R b = V::Load(s + 4);
      const R c = V::Load(s + 8);
      const R e = V::Load(s + 12);
      if (!V::Bmp32(a, b) || !V::Bmp32(c, e)) break;
      V::Store(d, V::Narrow32To16(a, b));
      V::Store(d + 8, V::Narrow32To16(c, e));
      s += 16;
      d += 16;
    }
    while (se - s >= 8 && de - d >= 8) {
      const R a = V::Load(s);
      const R b = V::Load(s + 4);
      if (!V::Bmp32(a, b)) break;
      V::Store(d, V::Narrow32To16(a, b));
      s += 8;
      d += 8;
    }
    source = s;
    target = d;
  }

  static constexpr Kernels kTable = {Utf8To16, Utf8To32, Utf16To8, Utf16To32, Utf32To8, Utf32To16};
};

}  // namespace
}  // namespace runs128
}  // namespace unicode
}  // namespace vesk
