#include "decoders.h"

#include "units.h"

#include <wchar.h>

#include <algorithm>
#include <cstring>

#include <vesk/unicode/convert.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesk_tool {
namespace {

// From a character boundary `from`: the index of the first unit that is not part of a whole
// character (an unpaired surrogate, or a high surrogate that ends the units), or count.
size_t FindUnpaired(const VeskUTF16* units, size_t from, size_t count) {
  size_t i = from;
  for (;;) {
#if defined(__SSE2__)
    // Units pair up exactly where each one is a high surrogate just when the next one is a low
    // surrogate; sixteen units a step. Only the first unit, at a boundary, must not be a low one.
    if (i < count && !IsLow(units[i])) {
      const __m128i top = _mm_set1_epi16(static_cast<short>(0xFC00));
      const __m128i high = _mm_set1_epi16(static_cast<short>(0xD800));
      const __m128i low = _mm_set1_epi16(static_cast<short>(0xDC00));
      const auto odd = [&](const VeskUTF16* p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        return _mm_xor_si128(_mm_cmpeq_epi16(_mm_and_si128(v, top), high),
                             _mm_cmpeq_epi16(_mm_and_si128(next, top), low));
      };
      while (i + 17 <= count &&
             _mm_movemask_epi8(_mm_or_si128(odd(units + i), odd(units + i + 8))) == 0) {
        i += 16;
      }
      if (i < count && IsLow(units[i])) ++i;  // the end of a pair the last step checked
    }
#endif
    // One unit at a time, through a block the vector test refused.
    const size_t stop = i + 16 < count ? i + 16 : count;
    while (i < stop) {
      if (!IsSurrogate(units[i])) {
        ++i;
      } else if (IsHigh(units[i]) && i + 1 < count && IsLow(units[i + 1])) {
        i += 2;
      } else {
        return i;
      }
    }
    if (i >= count) return count;
  }
}

// A fault at the start of what is left, or the wait for more input.
DecodeStep Stop(DecodeStep step, bool eof, bool truncated, size_t skip, size_t shown) {
  if (truncated && !eof) {
    step.status = StepStatus::kNeedMore;
    return step;
  }
  step.status = StepStatus::kFault;
  step.truncated = truncated;
  step.skip = skip;
  step.shown = shown;
  return step;
}

class Utf8Decoder : public Decoder {
 public:
  DecodeStep Decode(const unsigned char* in, size_t n, bool eof, VeskUTF16* out) override {
    const VeskUTF8* source = in;
    VeskUTF16* target = out;
    const ConvertResult r =
        ConvertUTF8toUTF16(&source, in + n, &target, out + 2 * n, ConvertStrict);
    DecodeStep step;
    step.consumed = static_cast<size_t>(source - in);
    step.produced = static_cast<size_t>(target - out);
    if (r == ConvertOk) return step;
    const unsigned char* at = in + step.consumed;
    const size_t rest = n - step.consumed;
    const size_t subpart = Utf8MaximalSubpart(at, rest);
    const bool valid_lead = at[0] >= 0xC2 && at[0] <= 0xF4;
    const bool truncated = valid_lead && subpart == rest;
    // The report shows the byte that broke the sequence too.
    const size_t shown = std::min(rest, subpart + (valid_lead && subpart < rest ? 1 : 0));
    return Stop(step, eof, truncated, subpart, shown);
  }
};

// UTF-16 in either byte order; with `detect`, the order comes from a leading mark.
class Utf16Decoder : public Decoder {
 public:
  Utf16Decoder(bool big_endian, bool detect, Mode mode)
      : big_(big_endian), detect_(detect), mode_(mode) {}

  DecodeStep Decode(const unsigned char* in, size_t n, bool eof, VeskUTF16* out) override {
    size_t mark = 0;
    if (detect_) {
      if (n < 2 && !eof) return DecodeStep{0, 0, StepStatus::kNeedMore};
      detect_ = false;
      if (n >= 2 && ((in[0] == 0xFF && in[1] == 0xFE) || (in[0] == 0xFE && in[1] == 0xFF))) {
        big_ = in[0] == 0xFE;
        mark = 2;
      }
    }
    DecodeStep step = DecodeUnits(in + mark, n - mark, eof, out);
    step.consumed += mark;
    return step;
  }

 private:
  // The units are the text (in the host's order and aligned, the input itself); what is left
  // is to find the unpaired surrogates.
  DecodeStep DecodeUnits(const unsigned char* in, size_t n, bool eof, VeskUTF16* out) {
    const size_t count = n / 2;
    DecodeStep step;
    const VeskUTF16* units = out;
    if (big_ != HostIsLittleEndian() &&
        reinterpret_cast<std::uintptr_t>(in) % alignof(VeskUTF16) == 0) {
      units = reinterpret_cast<const VeskUTF16*>(in);
      step.text = units;
    } else {
      LoadUnits(in, count, big_, out);
    }
    size_t i = 0;
    while ((i = FindUnpaired(units, i, count)) < count) {
      if (IsHigh(units[i]) && i + 1 == count) break;  // the pair may be cut by the end of the bytes
      if (mode_ != Mode::kLenient) {
        step.consumed = i * 2;
        step.produced = i;
        return Stop(step, eof, false, 2, 2);
      }
      ++i;
    }
    step.consumed = i * 2;
    step.produced = i;
    const size_t rest = n - step.consumed;
    if (rest == 0) return step;
    if (i == count) return Stop(step, eof, true, rest, rest);  // an odd byte
    // A high surrogate is the last whole unit. At the end of the input lenient mode takes it
    // as a character of its own value; the other modes count it and an odd byte after it as
    // one fault.
    if (eof && mode_ == Mode::kLenient) {
      ++step.produced;
      step.consumed += 2;
      if (rest == 2) return step;
      return Stop(step, eof, true, 1, 1);
    }
    return Stop(step, eof, true, rest, rest);
  }

  bool big_;
  bool detect_;
  Mode mode_;
};

std::uint32_t Load32Big(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint32_t Load32Little(const unsigned char* p) {
  return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

class Utf32Decoder : public Decoder {
 public:
  Utf32Decoder(bool big_endian, bool detect, Mode mode)
      : big_(big_endian), detect_(detect), mode_(mode) {}

  DecodeStep Decode(const unsigned char* in, size_t n, bool eof, VeskUTF16* out) override {
    DecodeStep step;
    if (detect_) {
      if (n < 4 && !eof) return DecodeStep{0, 0, StepStatus::kNeedMore};
      detect_ = false;
      if (n >= 4 && std::memcmp(in, "\xFF\xFE\0\0", 4) == 0) {
        big_ = false;
        step.consumed = 4;
      } else if (n >= 4 && std::memcmp(in, "\0\0\xFE\xFF", 4) == 0) {
        big_ = true;
        step.consumed = 4;
      }
    }
    const size_t count = (n - step.consumed) / 4;
    const unsigned char* p = in + step.consumed;
    size_t i = 0, produced = 0;
    bool split = false;  // the step ends between a high and a low surrogate
    for (; i < count && !split; ++i, p += 4) {
      const std::uint32_t v = big_ ? Load32Big(p) : Load32Little(p);
      if (v > 0x10FFFF || (IsSurrogate(v) && mode_ != Mode::kLenient)) break;
      if (!IsSurrogate(v)) {
        produced += WriteCharacter(v, out + produced);
        continue;
      }
      // Lenient: a surrogate stands for itself. A high one followed by a low one ends the step,
      // so that the two do not read as a pair in the UTF-16 text.
      out[produced++] = static_cast<VeskUTF16>(v);
      split = IsHigh(v) && i + 1 < count && IsLow(big_ ? Load32Big(p + 4) : Load32Little(p + 4));
    }
    step.consumed += 4 * i;
    step.produced = produced;
    if (split) return step;
    if (i < count) return Stop(step, eof, false, 4, 4);
    const size_t rest = n - step.consumed;
    if (rest == 0) return step;
    return Stop(step, eof, true, rest, rest);
  }

 private:
  bool big_;
  bool detect_;
  Mode mode_;
};

// The C library's decoder of the current locale's multibyte encoding. A value it yields that
// is no Unicode scalar value (a surrogate, or above U+10FFFF) is ill-formed input.
class LocaleDecoder : public Decoder {
 public:
  LocaleDecoder() { std::memset(&state_, 0, sizeof state_); }

  DecodeStep Decode(const unsigned char* in, size_t n, bool eof, VeskUTF16* out) override {
    DecodeStep step;
    while (step.consumed < n) {
      const mbstate_t before = state_;
      wchar_t wide = 0;
      const size_t rest = n - step.consumed;
      const size_t r =
          ::mbrtowc(&wide, reinterpret_cast<const char*>(in + step.consumed), rest, &state_);
      if (r == static_cast<size_t>(-2)) {
        state_ = before;
        return Stop(step, eof, true, rest, rest);
      }
      if (r == static_cast<size_t>(-1)) {
        std::memset(&state_, 0, sizeof state_);
        return Stop(step, eof, false, 1, 1);
      }
      const size_t length = r == 0 ? 1 : r;
      const std::uint32_t value = static_cast<std::uint32_t>(wide);
      if (value > 0x10FFFF || IsSurrogate(value)) return Stop(step, eof, false, length, length);
      step.produced += WriteCharacter(value, out + step.produced);
      step.consumed += length;
    }
    return step;
  }

 private:
  mbstate_t state_;
};

}  // namespace

std::unique_ptr<Decoder> MakeDecoder(Encoding encoding, Mode mode) {
  switch (encoding) {
    case Encoding::kUtf8:
      return std::make_unique<Utf8Decoder>();
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be:
    case Encoding::kUtf16:
      return std::make_unique<Utf16Decoder>(encoding == Encoding::kUtf16Be,
                                            encoding == Encoding::kUtf16, mode);
    case Encoding::kUtf32Le:
    case Encoding::kUtf32Be:
    case Encoding::kUtf32:
      return std::make_unique<Utf32Decoder>(encoding == Encoding::kUtf32Be,
                                            encoding == Encoding::kUtf32, mode);
    case Encoding::kLocale:
      break;
  }
  return std::make_unique<LocaleDecoder>();
}

size_t Utf8MaximalSubpart(const unsigned char* p, size_t available) {
  if (available == 0) return 0;
  const unsigned char lead = p[0];
  size_t needed;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  size_t length = 1;
  while (length < needed && length < available) {
    const unsigned char b = p[length];
    if (length == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) break;
    ++length;
  }
  return length;
}

}  // namespace vesk_tool
