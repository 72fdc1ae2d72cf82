// The six exported converters and their forced-level variants: each alternates between the
// fast kernel of a dispatch level, which takes what it can take whole, and the scalar core,
// which takes the character (or short stretch) that the kernel left and decides every result.
#include <atomic>
#include <cstddef>

#include "unicode/convert_internal.h"

namespace vesk {
namespace unicode {
namespace {

// How far the scalar core goes, in source units, before it hands back to the kernel: kScalarRun
// after a kernel call that took at least that much, twice the stretch before (up to
// kScalarRunMax) after one that took less. Text the kernel refuses again and again then goes
// to the scalar core in long stretches, without a refused kernel call every few characters.
constexpr std::ptrdiff_t kScalarRun = 32;
constexpr std::ptrdiff_t kScalarRunMax = 1024;
// Source units and target units below which the kernel is not called.
constexpr std::ptrdiff_t kKernelMin = 16;

// The short step's type, in a form that takes no part in deducing S and D (so it may be null).
template <class S, class D>
struct ShortStepOf {
  using Fn = bool (*)(const S*&, const S*, D*&, D*);
};

// Tries the short step (null: none) on a whole short source before anything else runs; true when
// it took the source. A step that refused is cleared, so the driver does not try it again.
template <class S, class D>
inline bool TakeShort(typename ShortStepOf<S, D>::Fn& step, const S** source, const S* se,
                      D** target, D* de) {
  if (step == nullptr || se - *source > kShortMax) return false;
  const S* s = *source;
  D* d = *target;
  if (!step(s, se, d, de)) {
    step = nullptr;
    return false;
  }
  *source = s;
  *target = d;
  return true;
}

// Runs kernel and scalar core in turn. `scalar(s, stop, d)` converts from s up to stop, with stop
// as its source end: a character cut there (ConvertSourceTruncated) or the stop reached
// (ConvertOk) before the real source end only pauses it, and the next stretch goes on from that
// character. A short step (null: none) is tried once, after a kernel pass that leaves at most
// kShortMax units: it takes all of them or nothing. (The callers try it on a short source before
// calling here.)
template <class S, class D, class Scalar>
ConvertResult Drive(void (*kernel)(const S*&, const S*, D*&, D*),
                    typename ShortStepOf<S, D>::Fn short_step, const S** source, const S* se,
                    D** target, D* de, Scalar scalar) {
  const S* s = *source;
  D* d = *target;
  int r;
  if (kernel == nullptr) {
    r = scalar(s, se, d);
  } else {
    std::ptrdiff_t run = kScalarRun;
    for (;;) {
      // Short stretches (a small target refilled call after call, the tail of a source) are
      // cheaper in the scalar core than in a kernel that would refuse them anyway.
      if (se - s >= kKernelMin && de - d >= kKernelMin) {
        const S* from = s;
        kernel(s, se, d, de);
        run = s - from >= kScalarRun ? kScalarRun : run < kScalarRunMax ? 2 * run : kScalarRunMax;
      }
      if (s >= se) {
        r = ConvertOk;
        break;
      }
      if (short_step != nullptr && se - s <= kShortMax) {
        if (short_step(s, se, d, de)) {
          r = ConvertOk;
          break;
        }
        short_step = nullptr;
      }
      const S* stop = se - s > run ? s + run : se;
      r = scalar(s, stop, d);
      if (stop == se || (r != ConvertOk && r != ConvertSourceTruncated)) break;
    }
  }
  *source = s;
  *target = d;
  return static_cast<ConvertResult>(r);
}

template <class S, class D>
using KernelFn = void (*)(const S*&, const S*, D*&, D*);

template <class S, class D>
KernelFn<S, D> Pick(const Kernels* k, KernelFn<S, D> Kernels::*member) {
  return k == nullptr ? nullptr : k->*member;
}

// Kept out of line where a short step comes first, so that a call the short step answers stays a
// few instructions (GCC and Clang; elsewhere it is only a hint the compiler may ignore).
#if defined(__GNUC__)
#define VESK_OUT_OF_LINE __attribute__((noinline))
#else
#define VESK_OUT_OF_LINE
#endif

// The six converters over one dispatch table (null: the scalar core alone). The two with short
// steps take the step (null: none) that their callers tried first.
VESK_OUT_OF_LINE ConvertResult UTF8toUTF16With(const Kernels* k,
                                               ShortStepOf<VeskUTF8, VeskUTF16>::Fn step,
                                               const VeskUTF8** source, const VeskUTF8* sourceEnd,
                                               VeskUTF16** target, VeskUTF16* targetEnd) {
  return Drive(Pick(k, &Kernels::utf8to16), step, source, sourceEnd, target, targetEnd,
               [&](const VeskUTF8*& s, const VeskUTF8* stop, VeskUTF16*& d) {
                 return ScalarUTF8toUTF16(s, stop, d, targetEnd);
               });
}

// The scalar core alone, for a short source that the whole-source step refused at a level whose
// kernels cost more than the scalar core on so few units.
VESK_OUT_OF_LINE ConvertResult UTF8toUTF16Scalar(const VeskUTF8** source, const VeskUTF8* sourceEnd,
                                                 VeskUTF16** target, VeskUTF16* targetEnd) {
  return static_cast<ConvertResult>(ScalarUTF8toUTF16(*source, sourceEnd, *target, targetEnd));
}

VESK_OUT_OF_LINE ConvertResult UTF16toUTF8Scalar(const VeskUTF16** source,
                                                 const VeskUTF16* sourceEnd, VeskUTF8** target,
                                                 VeskUTF8* targetEnd, ConvertFlags flags) {
  return static_cast<ConvertResult>(
      ScalarUTF16toUTF8(*source, sourceEnd, *target, targetEnd, flags != ConvertStrict));
}

ConvertResult UTF8toUTF32With(const Kernels* k, const VeskUTF8** source, const VeskUTF8* sourceEnd,
                              VeskUTF32** target, VeskUTF32* targetEnd) {
  return Drive(Pick(k, &Kernels::utf8to32), nullptr, source, sourceEnd, target, targetEnd,
               [&](const VeskUTF8*& s, const VeskUTF8* stop, VeskUTF32*& d) {
                 return ScalarUTF8toUTF32(s, stop, d, targetEnd);
               });
}

VESK_OUT_OF_LINE ConvertResult UTF16toUTF8With(const Kernels* k,
                                               ShortStepOf<VeskUTF16, VeskUTF8>::Fn step,
                                               const VeskUTF16** source, const VeskUTF16* sourceEnd,
                                               VeskUTF8** target, VeskUTF8* targetEnd,
                                               ConvertFlags flags) {
  const bool lenient = flags != ConvertStrict;
  return Drive(Pick(k, &Kernels::utf16to8), step, source, sourceEnd, target, targetEnd,
               [&](const VeskUTF16*& s, const VeskUTF16* stop, VeskUTF8*& d) {
                 return ScalarUTF16toUTF8(s, stop, d, targetEnd, lenient);
               });
}

ConvertResult UTF16toUTF32With(const Kernels* k, const VeskUTF16** source,
                               const VeskUTF16* sourceEnd, VeskUTF32** target, VeskUTF32* targetEnd,
                               ConvertFlags flags) {
  const bool lenient = flags != ConvertStrict;
  return Drive(Pick(k, &Kernels::utf16to32), nullptr, source, sourceEnd, target, targetEnd,
               [&](const VeskUTF16*& s, const VeskUTF16* stop, VeskUTF32*& d) {
                 return ScalarUTF16toUTF32(s, stop, d, targetEnd, lenient);
               });
}

ConvertResult UTF32toUTF8With(const Kernels* k, const VeskUTF32** source,
                              const VeskUTF32* sourceEnd, VeskUTF8** target, VeskUTF8* targetEnd,
                              ConvertFlags flags) {
  const bool lenient = flags != ConvertStrict;
  bool recorded = false;
  const ConvertResult r =
      Drive(Pick(k, &Kernels::utf32to8), nullptr, source, sourceEnd, target, targetEnd,
            [&](const VeskUTF32*& s, const VeskUTF32* stop, VeskUTF8*& d) {
              return ScalarUTF32toUTF8(s, stop, d, targetEnd, lenient, recorded);
            });
  return r == ConvertOk && recorded ? ConvertSourceIllegal : r;
}

ConvertResult UTF32toUTF16With(const Kernels* k, const VeskUTF32** source,
                               const VeskUTF32* sourceEnd, VeskUTF16** target, VeskUTF16* targetEnd,
                               ConvertFlags flags) {
  const bool lenient = flags != ConvertStrict;
  bool recorded = false;
  const ConvertResult r =
      Drive(Pick(k, &Kernels::utf32to16), nullptr, source, sourceEnd, target, targetEnd,
            [&](const VeskUTF32*& s, const VeskUTF32* stop, VeskUTF16*& d) {
              return ScalarUTF32toUTF16(s, stop, d, targetEnd, lenient, recorded);
            });
  return r == ConvertOk && recorded ? ConvertSourceIllegal : r;
}

// The dispatch chosen for the process, found once.
std::atomic<const Chosen*> g_chosen{nullptr};

inline const Chosen& ChosenNow() {
  const Chosen* c = g_chosen.load(std::memory_order_acquire);
  if (c == nullptr) {
    c = ChosenDispatch();
    g_chosen.store(c, std::memory_order_release);
  }
  return *c;
}

}  // namespace

ConvertResult UTF8toUTF16At(Level level, const VeskUTF8** source, const VeskUTF8* sourceEnd,
                            VeskUTF16** target, VeskUTF16* targetEnd, ConvertFlags /*flags*/) {
  ShortStepOf<VeskUTF8, VeskUTF16>::Fn step = LevelShortSteps(level) ? ShortUtf8To16 : nullptr;
  if (TakeShort(step, source, sourceEnd, target, targetEnd)) return ConvertOk;
  if (sourceEnd - *source <= LevelShortScalar(level).utf8to16) {
    return UTF8toUTF16Scalar(source, sourceEnd, target, targetEnd);
  }
  return UTF8toUTF16With(LevelTable(level), step, source, sourceEnd, target, targetEnd);
}

ConvertResult UTF8toUTF32At(Level level, const VeskUTF8** source, const VeskUTF8* sourceEnd,
                            VeskUTF32** target, VeskUTF32* targetEnd, ConvertFlags /*flags*/) {
  return UTF8toUTF32With(LevelTable(level), source, sourceEnd, target, targetEnd);
}

ConvertResult UTF16toUTF8At(Level level, const VeskUTF16** source, const VeskUTF16* sourceEnd,
                            VeskUTF8** target, VeskUTF8* targetEnd, ConvertFlags flags) {
  ShortStepOf<VeskUTF16, VeskUTF8>::Fn step = LevelShortSteps(level) ? ShortUtf16To8 : nullptr;
  if (TakeShort(step, source, sourceEnd, target, targetEnd)) return ConvertOk;
  if (sourceEnd - *source <= LevelShortScalar(level).utf16to8) {
    return UTF16toUTF8Scalar(source, sourceEnd, target, targetEnd, flags);
  }
  return UTF16toUTF8With(LevelTable(level), step, source, sourceEnd, target, targetEnd, flags);
}

ConvertResult UTF16toUTF32At(Level level, const VeskUTF16** source, const VeskUTF16* sourceEnd,
                             VeskUTF32** target, VeskUTF32* targetEnd, ConvertFlags flags) {
  return UTF16toUTF32With(LevelTable(level), source, sourceEnd, target, targetEnd, flags);
}

ConvertResult UTF32toUTF8At(Level level, const VeskUTF32** source, const VeskUTF32* sourceEnd,
                            VeskUTF8** target, VeskUTF8* targetEnd, ConvertFlags flags) {
  return UTF32toUTF8With(LevelTable(level), source, sourceEnd, target, targetEnd, flags);
}

ConvertResult UTF32toUTF16At(Level level, const VeskUTF32** source, const VeskUTF32* sourceEnd,
                             VeskUTF16** target, VeskUTF16* targetEnd, ConvertFlags flags) {
  return UTF32toUTF16With(LevelTable(level), source, sourceEnd, target, targetEnd, flags);
}

}  // namespace unicode
}  // namespace vesk

// The exported converters run the dispatch chosen for the process.
using vesk::unicode::ChosenNow;
using vesk::unicode::ShortStepOf;
using vesk::unicode::TakeShort;

extern "C" {

VESK_API ConvertResult ConvertUTF8toUTF16(const VeskUTF8** source, const VeskUTF8* sourceEnd,
                                          VeskUTF16** target, VeskUTF16* targetEnd,
                                          ConvertFlags /*flags*/) {
  const vesk::unicode::Chosen& c = ChosenNow();
  ShortStepOf<VeskUTF8, VeskUTF16>::Fn step = c.shortSteps ? vesk::unicode::ShortUtf8To16 : nullptr;
  if (TakeShort(step, source, sourceEnd, target, targetEnd)) return ConvertOk;
  if (sourceEnd - *source <= c.shortScalar.utf8to16) {
    return vesk::unicode::UTF8toUTF16Scalar(source, sourceEnd, target, targetEnd);
  }
  return vesk::unicode::UTF8toUTF16With(c.table, step, source, sourceEnd, target, targetEnd);
}

VESK_API ConvertResult ConvertUTF8toUTF32(const VeskUTF8** source, const VeskUTF8* sourceEnd,
                                          VeskUTF32** target, VeskUTF32* targetEnd,
                                          ConvertFlags /*flags*/) {
  return vesk::unicode::UTF8toUTF32With(ChosenNow().table, source, sourceEnd, target, targetEnd);
}

VESK_API ConvertResult ConvertUTF16toUTF8(const VeskUTF16** source, const VeskUTF16* sourceEnd,
                                          VeskUTF8** target, VeskUTF8* targetEnd,
                                          ConvertFlags flags) {
  const vesk::unicode::Chosen& c = ChosenNow();
  ShortStepOf<VeskUTF16, VeskUTF8>::Fn step = c.shortSteps ? vesk::unicode::ShortUtf16To8 : nullptr;
  if (TakeShort(step, source, sourceEnd, target, targetEnd)) return ConvertOk;
  if (sourceEnd - *source <= c.shortScalar.utf16to8) {
    return vesk::unicode::UTF16toUTF8Scalar(source, sourceEnd, target, targetEnd, flags);
  }
  return vesk::unicode::UTF16toUTF8With(c.table, step, source, sourceEnd, target, targetEnd, flags);
}

VESK_API ConvertResult ConvertUTF32toUTF8(const VeskUTF32** source, const VeskUTF32* sourceEnd,
                                          VeskUTF8** target, VeskUTF8* targetEnd,
                                          ConvertFlags flags) {
  return vesk::unicode::UTF32toUTF8With(ChosenNow().table, source, sourceEnd, target, targetEnd,
                                        flags);
}

VESK_API ConvertResult ConvertUTF16toUTF32(const VeskUTF16** source, const VeskUTF16* sourceEnd,
                                           VeskUTF32** target, VeskUTF32* targetEnd,
                                           ConvertFlags flags) {
  return vesk::unicode::UTF16toUTF32With(ChosenNow().table, source, sourceEnd, target, targetEnd,
                                         flags);
}

VESK_API ConvertResult ConvertUTF32toUTF16(const VeskUTF32** source, const VeskUTF32* sourceEnd,
                                           VeskUTF16** target, VeskUTF16* targetEnd,
                                           ConvertFlags flags) {
  return vesk::unicode::UTF32toUTF16With(ChosenNow().table, source, sourceEnd, target, targetEnd,
                                         flags);
}

}  // extern "C"
