// The formatting engine: sinks, the directive parser and the conversions.
//
// Integers go through a table of digit pairs; floating point through std::to_chars (shortest and
// fixed-precision forms, correctly rounded), with the locale's decimal point put in afterwards;
// the everyday cases (%f of a mantissa with a short fraction, %e and %g of up to 15 digits on
// targets with 128-bit integers) take exact integer arithmetic instead.
// Precisions beyond the digits a type can carry are formatted at that limit and the rest padded
// with zeros, so any precision costs no more than the value's exact expansion.
#include "platform/format.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "platform/codeset.h"
#include "platform/format_engine.h"

namespace vesk {
namespace platform {

void FormatSink::Overflow(const char* bytes, char byte, size_t count) {
  if (failed_) return;
  if (count > static_cast<size_t>(INT_MAX) - length()) {
    failed_ = true;
    return;
  }
  const size_t used = static_cast<size_t>(cur_ - begin_);
  switch (kind_) {
    case Kind::kString: {
      const size_t need = used + count;
      const size_t grown = 2 * (string_->empty() ? used : string_->size());
      const bool from_local = string_->empty();
      string_->resize(grown > need + 32 ? grown : need + 32);
      // The first growth moves the output out of the sink's own buffer.
      if (from_local && used != 0) ::memcpy(&(*string_)[0], begin_, used);
      begin_ = &(*string_)[0];
      cur_ = begin_ + used;
      end_ = begin_ + string_->size();
      if (bytes != nullptr) {
        ::memcpy(cur_, bytes, count);
      } else {
        ::memset(cur_, byte, count);
      }
      cur_ += count;
      return;
    }
    case Kind::kBounded: {
      const size_t room = static_cast<size_t>(end_ - cur_);
      if (room != 0 && bytes != nullptr) {
        ::memcpy(cur_, bytes, room);
      } else if (room != 0) {
        ::memset(cur_, byte, room);
      }
      cur_ = end_;
      spilled_ += count - room;
      return;
    }
    case Kind::kCount:
      spilled_ += count;
      return;
  }
}

StringFormatSink::StringFormatSink(std::string& target)
    : FormatSink(Kind::kString, local_, local_ + sizeof local_) {
  string_ = &target;
  target.clear();
}

void StringFormatSink::Finish() {
  if (begin_ == local_) {
    string_->assign(local_, length());
  } else {
    string_->resize(length());
  }
}

namespace format {
namespace {

constexpr size_t kNoZeros = static_cast<size_t>(-1);

// A piece of a field: `size` bytes of text, or `size` '0' bytes when text is null.
struct Piece {
  const char* text;
  size_t size;
};

// Writes the pieces padded to the field width: spaces on the right for '-', '0' bytes before
// piece `zeros_at` when the conversion pads with zeros, spaces on the left otherwise.
void EmitField(FormatSink& sink, const Directive& directive, const Piece* pieces, size_t count,
               size_t zeros_at) {
  if (directive.width == 0) {
    for (size_t i = 0; i < count; ++i) {
      if (pieces[i].text != nullptr) {
        sink.Put(pieces[i].text, pieces[i].size);
      } else {
        sink.Fill('0', pieces[i].size);
      }
    }
    return;
  }
  size_t total = 0;
  for (size_t i = 0; i < count; ++i) total += pieces[i].size;
  const size_t width = static_cast<size_t>(directive.width);
  const size_t pad = width > total ? width - total : 0;
  if (pad != 0 && !directive.minus && (zeros_at == kNoZeros || !directive.zero))
    sink.Fill(' ', pad);
  for (size_t i = 0; i < count; ++i) {
    if (i == zeros_at && pad != 0 && !directive.minus && directive.zero) sink.Fill('0', pad);
    if (pieces[i].text != nullptr) {
      sink.Put(pieces[i].text, pieces[i].size);
    } else {
      sink.Fill('0', pieces[i].size);
    }
  }
  if (pad != 0 && directive.minus) sink.Fill(' ', pad);
}

struct DigitPairs {
  char digits[200];
  constexpr DigitPairs() : digits() {
    for (int i = 0; i < 100; ++i) {
      digits[2 * i] = static_cast<char>('0' + i / 10);
      digits[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr DigitPairs kPairs;

// Writes the decimal digits of value so that they end at `end`; returns their start. Values that
// fit 32 bits take 32-bit divisions, which are much cheaper on 32-bit targets.
char* WriteDecimal(char* end, std::uint64_t value) {
  while (value > 0xFFFFFFFFu) {
    const std::uint64_t quotient = value / 100;
    const auto pair = static_cast<unsigned>(value - quotient * 100);
    end -= 2;
    ::memcpy(end, kPairs.digits + 2 * pair, 2);
    value = quotient;
  }
  auto small = static_cast<std::uint32_t>(value);
  while (small >= 100) {
    const std::uint32_t quotient = small / 100;
    const std::uint32_t pair = small - quotient * 100;
    end -= 2;
    ::memcpy(end, kPairs.digits + 2 * pair, 2);
    small = quotient;
  }
  if (small >= 10) {
    end -= 2;
    ::memcpy(end, kPairs.digits + 2 * small, 2);
  } else {
    *--end = static_cast<char>('0' + small);
  }
  return end;
}

char* WritePowerOfTwo(char* end, std::uint64_t value, unsigned shift, const char* digits) {
  const std::uint64_t mask = (std::uint64_t{1} << shift) - 1;
  do {
    *--end = digits[value & mask];
    value >>= shift;
  } while (value != 0);
  return end;
}

constexpr char kLowerDigits[] = "0123456789abcdef";
constexpr char kUpperDigits[] = "0123456789ABCDEF";

bool IsUpper(char conversion) { return conversion >= 'A' && conversion <= 'Z'; }

// The decimal point of the current C locale ("." when it names none).
Piece DecimalPoint() {
  const char* point = platform::LocaleDecimalPoint();
  if (point == nullptr || *point == '\0') point = ".";
  return Piece{point, ::strlen(point)};
}

// The significant digits std::to_chars is asked for at most; past them every digit of the exact
// expansion is zero (a double has at most 1074 fraction digits, a long double 16445).
template <typename T>
constexpr int DigitLimit() {
  return sizeof(T) > sizeof(double) ? 16500 : 1100;
}

// Hex digits behind the point that hold a whole mantissa, the precision of %a without one.
template <typename T>
constexpr int HexDigits() {
  if (sizeof(T) == sizeof(double)) return (DBL_MANT_DIG + 2) / 4;
  // The x87 format keeps its integer bit: the first hex digit carries four mantissa bits.
  return LDBL_MANT_DIG == 64 ? 15 : (LDBL_MANT_DIG + 2) / 4;
}

int Clamp(int precision, int limit) { return precision < limit ? precision : limit; }

// Reads the decimal exponent behind 'e' in a std::to_chars scientific text.
int ExponentOf(const char* text, const char* end) {
  const char* e = static_cast<const char*>(::memchr(text, 'e', static_cast<size_t>(end - text)));
  if (e == nullptr) return 0;
  int value = 0;
  const bool negative = e[1] == '-';
  for (const char* p = e + 2; p < end; ++p) value = value * 10 + (*p - '0');
  return negative ? -value : value;
}

#if defined(__SIZEOF_INT128__)
constexpr std::uint64_t kPowersOfTen[20] = {1ULL,
                                            10ULL,
                                            100ULL,
                                            1000ULL,
                                            10000ULL,
                                            100000ULL,
                                            1000000ULL,
                                            10000000ULL,
                                            100000000ULL,
                                            1000000000ULL,
                                            10000000000ULL,
                                            100000000000ULL,
                                            1000000000000ULL,
                                            10000000000000ULL,
                                            100000000000000ULL,
                                            1000000000000000ULL,
                                            10000000000000000ULL,
                                            100000000000000000ULL,
                                            1000000000000000000ULL,
                                            10000000000000000000ULL};

// The first `keep` (1 to 15) significant digits of a normal positive double, correctly rounded
// (an exact tie to even), and the decimal exponent of the first: the value is mantissa x 2^e, so
// round(value x 10^s) is a quotient of integers that 128 bits hold for the scales of everyday
// numbers. False when they do not (the caller takes the general route).
bool ExactSignificantDigits(double value, int keep, char* digits, int& exponent) {
  using U128 = unsigned __int128;
  std::uint64_t bits;
  ::memcpy(&bits, &value, sizeof bits);
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
  const int e = static_cast<int>(bits >> 52) - 1075;
  // floor(log10(value)) is this or one more: 78913 / 2^18 is log10(2) from below.
  int estimate = ((e + 52) * 78913) >> 18;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int s = keep - 1 - estimate;
    U128 quotient;
    bool up;
    if (s >= 0) {
      // mantissa x 10^s x 2^e: a shift right by -e, or an exact product.
      if (s > 22 || (e > 0 && 53 + (s * 10 + 2) / 3 + e > 127) || e < -127) return false;
      U128 scaled = mantissa;
      scaled *= s > 19 ? U128{kPowersOfTen[19]} * kPowersOfTen[s - 19] : U128{kPowersOfTen[s]};
      if (e >= 0) {
        quotient = scaled << e;
        up = false;
      } else {
        const int shift = -e;
        quotient = scaled >> shift;
        const U128 rest = scaled - (quotient << shift);
        const U128 half = U128{1} << (shift - 1);
        up = rest > half || (rest == half && (quotient & 1) != 0);
      }
    } else {
      // mantissa x 2^e / 10^-s.
      const int t = -s;
      if (t > 19 || e > 74 || e < -63) return false;
      const U128 numerator = e >= 0 ? U128{mantissa} << e : U128{mantissa};
      const U128 denominator = e >= 0 ? U128{kPowersOfTen[t]} : U128{kPowersOfTen[t]} << -e;
      quotient = numerator / denominator;
      const U128 rest = numerator - quotient * denominator;
      up = rest > denominator - rest || (rest == denominator - rest && (quotient & 1) != 0);
    }
    const std::uint64_t low = kPowersOfTen[keep - 1];
    const std::uint64_t high = kPowersOfTen[keep];
    if (quotient >= high) {
      ++estimate;
      continue;
    }
    if (quotient < low) {
      --estimate;
      continue;
    }
    auto n = static_cast<std::uint64_t>(quotient) + (up ? 1 : 0);
    if (n == high) {
      n = low;  // 9...9 rounded up to 10...0
      ++estimate;
    }
    for (int i = keep - 1; i >= 0; --i) {
      digits[i] = static_cast<char>('0' + n % 10);
      n /= 10;
    }
    exponent = estimate;
    return true;
  }
  return false;
}
#endif

char* WriteDigitsAs(const char* digits, int count, int exponent, char conversion, int precision,
                    char* out);

// %e, %f and %g of a normal double with at most 15 significant digits, from its shortest
// round-trip digits instead of an exact expansion. Rounding the shortest digits is exact here:
// a rounding midpoint between the value and its shortest digits would itself lie in the
// value's rounding interval with no more digits, so the shortest form would be that midpoint
// (the one tie this leaves, shortest digits ending in the 5 just behind the cut, goes the exact
// way); and with at most 15 digits the grid is much coarser than the double's spacing, so
// padding shorter digits with zeros is exact too. Writes what std::to_chars would write, or
// returns nullptr when the value is not such a case.
char* ShortDigitsFormat(double value, char conversion, int precision, char* out) {
  // Past 1100 digits the output would not fit the caller's buffer (and no double needs them).
  if (!(value >= DBL_MIN) || value > DBL_MAX || precision > 1100) return nullptr;
  char digits[24];
  int count;
  int exponent;
  const int general = precision == 0 ? 1 : precision;
#if defined(__SIZEOF_INT128__)
  // %e and %g name their count of significant digits: exact integer arithmetic gives them.
  const int significant_digits = conversion == 'e' ? precision + 1 : general;
  if (conversion != 'f' && significant_digits <= 15 &&
      ExactSignificantDigits(value, significant_digits, digits, exponent)) {
    count = significant_digits;
    return WriteDigitsAs(digits, count, exponent, conversion, precision, out);
  }
#endif
  char shortest[32];
  const std::to_chars_result r =
      std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
  // "d[.ddd]e+XX", the exponent of two or three digits.
  const char* const e = r.ptr[-4] == 'e' ? r.ptr - 4 : r.ptr - 5;
  digits[0] = shortest[0];
  count = 1;
  if (shortest[1] == '.') {
    count = static_cast<int>(e - shortest) - 1;
    ::memcpy(digits + 1, shortest + 2, static_cast<size_t>(count - 1));
  }
  exponent = 0;
  for (const char* p = e + 2; p < r.ptr; ++p) exponent = exponent * 10 + (*p - '0');
  if (e[1] == '-') exponent = -exponent;

  const int keep =
      conversion == 'e' ? precision + 1 : (conversion == 'f' ? exponent + 1 + precision : general);
  if (keep > 15) return nullptr;
  if (keep < count) {
    if (keep < 0) {
      count = 0;  // below half a unit of the last place: zero
    } else {
      const char next = digits[keep];
      if (next == '5' && keep + 1 == count) return nullptr;
      count = keep;
      if (next >= '5') {
        int i = keep - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
          ++digits[i];
        } else {
          // 9...9 rounds up to 10...0: one more place in front.
          digits[0] = '1';
          ::memset(digits + 1, '0', static_cast<size_t>(keep));
          ++exponent;
          count = conversion == 'f' ? keep + 1 : (keep == 0 ? 1 : keep);
        }
      }
    }
  }
  return WriteDigitsAs(digits, count, exponent, conversion, precision, out);
}

// Writes digits[0].digits[1..count) x 10^exponent (zeros past `count`; no digits is zero) as
// std::to_chars writes %e, %f or %g of that precision, which the digits are rounded to.
char* WriteDigitsAs(const char* digits, int count, int exponent, char conversion, int precision,
                    char* out) {
  const int general = precision == 0 ? 1 : precision;
  // Digits i..i+n-1 (negative indexes are zeros in front) go to o.
  auto copy = [&](char* o, int i, int n) {
    while (n > 0 && i < 0) {
      *o++ = '0';
      ++i;
      --n;
    }
    const int from_digits = i >= count ? 0 : (count - i < n ? count - i : n);
    if (from_digits > 0) ::memcpy(o, digits + i, static_cast<size_t>(from_digits));
    if (n > from_digits) ::memset(o + from_digits, '0', static_cast<size_t>(n - from_digits));
    return o + n;
  };
  // Significant digits up to the last one that is not zero.
  auto significant = [&] {
    int n = count;
    while (n > 1 && digits[n - 1] == '0') --n;
    return n;
  };
  char* o = out;
  auto scientific = [&](int fraction) {
    *o++ = count == 0 ? '0' : digits[0];
    if (fraction > 0) {
      *o++ = '.';
      o = copy(o, 1, fraction);
    }
    *o++ = 'e';
    *o++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude >= 100) *o++ = static_cast<char>('0' + magnitude / 100);
    *o++ = static_cast<char>('0' + magnitude / 10 % 10);
    *o++ = static_cast<char>('0' + magnitude % 10);
  };
  auto fixed = [&](int fraction) {
    if (count == 0 || exponent < 0) {
      *o++ = '0';
    } else {
      o = copy(o, 0, exponent + 1);
    }
    if (fraction > 0) {
      *o++ = '.';
      if (count == 0) {
        ::memset(o, '0', static_cast<size_t>(fraction));
        o += fraction;
      } else {
        o = copy(o, exponent + 1, fraction);
      }
    }
  };
  if (conversion == 'e') {
    scientific(precision);
  } else if (conversion == 'f') {
    fixed(precision);
  } else if (general > exponent && exponent >= -4) {
    const int fraction = significant() - 1 - exponent;
    fixed(fraction > 0 ? fraction : 0);
  } else {
    scientific(significant() - 1);
  }
  return o;
}

// %f of a double whose binary point lies at most 60 bits into its integer mantissa (and whose
// integer part fits 64 bits): the exact digits by integer arithmetic, ties to even as the exact
// expansion rounds them. Writes what std::to_chars would write, or returns nullptr otherwise.
char* IntegerFixedFormat(double value, int precision, char* out) {
  if (precision > 1100) return nullptr;
  std::uint64_t bits;
  ::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  std::uint64_t integer = 0;
  std::uint64_t fraction = 0;
  int shift = 0;  // value = integer + fraction / 2^shift
  if (bits != 0) {
    if (biased == 0) return nullptr;  // subnormal
    const std::uint64_t mantissa =
        (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    shift = 1075 - biased;
    if (shift > 60 || shift < -11) return nullptr;
    if (shift <= 0) {
      integer = mantissa << -shift;
      shift = 0;
    } else {
      integer = mantissa >> shift;
      fraction = mantissa & ((std::uint64_t{1} << shift) - 1);
    }
  }
  char* const digits = out + 32;
  int i = 0;
  if (shift != 0) {
    const std::uint64_t mask = (std::uint64_t{1} << shift) - 1;
    for (; i < precision && fraction != 0; ++i) {
      fraction *= 10;
      digits[i] = static_cast<char>('0' + (fraction >> shift));
      fraction &= mask;
    }
    if (fraction != 0) {
      const std::uint64_t half = std::uint64_t{1} << (shift - 1);
      const bool odd =
          (precision == 0 ? integer : static_cast<std::uint64_t>(digits[precision - 1])) & 1;
      if (fraction > half || (fraction == half && odd)) {
        int j = precision - 1;
        while (j >= 0 && digits[j] == '9') digits[j--] = '0';
        if (j >= 0) {
          ++digits[j];
        } else {
          ++integer;
        }
      }
    }
  }
  ::memset(digits + i, '0', static_cast<size_t>(precision - i));
  char integer_digits[24];
  char* const integer_end = integer_digits + sizeof integer_digits;
  const char* const integer_start = WriteDecimal(integer_end, integer);
  const auto integer_size = static_cast<size_t>(integer_end - integer_start);
  ::memcpy(out, integer_start, integer_size);
  char* o = out + integer_size;
  if (precision > 0) {
    *o++ = '.';
    ::memmove(o, digits, static_cast<size_t>(precision));
    o += precision;
  }
  return o;
}

// The first `c` in [begin, end), or end.
char* Find(char* begin, char* end, char c) {
  if (end - begin > 32) {
    void* found = ::memchr(begin, c, static_cast<size_t>(end - begin));
    return found != nullptr ? static_cast<char*>(found) : end;
  }
  while (begin != end && *begin != c) ++begin;
  return begin;
}

template <typename T>
bool FormatFloating(FormatSink& sink, const Directive& directive, T value) {
  const bool upper = IsUpper(directive.conversion);
  const char conversion = static_cast<char>(directive.conversion | 0x20);
  char prefix[3];
  size_t prefix_size = 0;
  if (std::signbit(value)) {
    prefix[prefix_size++] = '-';
    value = -value;
  } else if (directive.plus) {
    prefix[prefix_size++] = '+';
  } else if (directive.space) {
    prefix[prefix_size++] = ' ';
  }
  if (!std::isfinite(value)) {
    const char* text = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    const Piece pieces[] = {{prefix, prefix_size}, {text, 3}};
    EmitField(sink, directive, pieces, 2, kNoZeros);
    return true;
  }

  // Long doubles with long expansions need more room than the stack offers.
  constexpr size_t kStackRoom = 1536;
  constexpr size_t kHeapRoom = 4940 + 16500 + 64;
  char stack[kStackRoom];
  char* heap = nullptr;
  char* buffer = stack;
  size_t room = kStackRoom;
  if (sizeof(T) > sizeof(double) &&
      (directive.precision > 1000 || (conversion != 'a' && value >= static_cast<T>(1e300)))) {
    heap = static_cast<char*>(::malloc(kHeapRoom));
    if (heap == nullptr) return false;
    buffer = heap;
    room = kHeapRoom;
  }

  constexpr int kLimit = DigitLimit<T>();
  bool keep_point = directive.hash;
  size_t zeros = 0;  // zeros behind the digits that std::to_chars was not asked for
  std::to_chars_result result{buffer, std::errc()};
  const int given = directive.precision;
  char* fast = nullptr;
  if (sizeof(T) == sizeof(double) && conversion == 'f') {
    fast = IntegerFixedFormat(static_cast<double>(value), given < 0 ? 6 : given, buffer);
  }
  if (fast == nullptr && sizeof(T) == sizeof(double) && conversion != 'a' &&
      !(conversion == 'g' && directive.hash)) {
    fast = ShortDigitsFormat(static_cast<double>(value), conversion, given < 0 ? 6 : given, buffer);
  }
  if (fast != nullptr) {
    result.ptr = fast;
  } else {
    switch (conversion) {
      case 'f': {
        const int precision = given < 0 ? 6 : given;
        result = std::to_chars(buffer, buffer + room, value, std::chars_format::fixed,
                               Clamp(precision, kLimit));
        zeros = static_cast<size_t>(precision - Clamp(precision, kLimit));
        break;
      }
      case 'e': {
        const int precision = given < 0 ? 6 : given;
        result = std::to_chars(buffer, buffer + room, value, std::chars_format::scientific,
                               Clamp(precision, kLimit));
        zeros = static_cast<size_t>(precision - Clamp(precision, kLimit));
        break;
      }
      case 'a': {
        const int precision = given < 0 ? HexDigits<T>() : given;
        result = std::to_chars(buffer, buffer + room, value, std::chars_format::hex,
                               Clamp(precision, HexDigits<T>()));
        zeros = static_cast<size_t>(precision - Clamp(precision, HexDigits<T>()));
        break;
      }
      default: {  // 'g'
        const int precision = given < 0 ? 6 : (given == 0 ? 1 : given);
        if (!directive.hash) {
          result = std::to_chars(buffer, buffer + room, value, std::chars_format::general,
                                 Clamp(precision, kLimit));
          break;
        }
        // '#' keeps the trailing zeros: the exponent of the scientific form picks the style.
        result = std::to_chars(buffer, buffer + room, value, std::chars_format::scientific,
                               Clamp(precision - 1, kLimit));
        const int exponent = ExponentOf(buffer, result.ptr);
        if (exponent < precision && exponent >= -4) {
          const int fraction = precision - 1 - exponent;
          result = std::to_chars(buffer, buffer + room, value, std::chars_format::fixed,
                                 Clamp(fraction, kLimit));
          zeros = static_cast<size_t>(fraction - Clamp(fraction, kLimit));
        } else {
          zeros = static_cast<size_t>(precision - 1 - Clamp(precision - 1, kLimit));
        }
        break;
      }
    }
  }
  if (result.ec != std::errc()) {
    ::free(heap);
    return false;
  }

  char* const end = result.ptr;
  if (upper) {
    for (char* p = buffer; p < end; ++p) {
      if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    }
  }
  if (conversion == 'a') {
    prefix[prefix_size++] = '0';
    prefix[prefix_size++] = upper ? 'X' : 'x';
  }
  char* point = Find(buffer, end, '.');
  const Piece decimal_point = DecimalPoint();
  if (zeros == 0 && decimal_point.size == 1 && (point != end || !keep_point)) {
    // The text stands as it is, with the locale's point in place of '.'.
    if (point != end) *point = decimal_point.text[0];
    const Piece pieces[] = {{prefix, prefix_size}, {buffer, static_cast<size_t>(end - buffer)}};
    EmitField(sink, directive, pieces, 2, 1);
    ::free(heap);
    return true;
  }
  // Split into integer digits, fraction digits and exponent.
  const char exponent_mark = conversion == 'a' ? (upper ? 'P' : 'p') : (upper ? 'E' : 'e');
  char* exponent = Find(buffer, end, exponent_mark);
  if (point == end) point = nullptr;
  const bool has_point = point != nullptr || keep_point || zeros != 0;
  char* const integer_end = point != nullptr ? point : exponent;
  char* const fraction = point != nullptr ? point + 1 : exponent;
  const Piece none{"", 0};
  const Piece pieces[] = {
      {prefix, prefix_size},
      {buffer, static_cast<size_t>(integer_end - buffer)},
      has_point ? decimal_point : none,
      {fraction, static_cast<size_t>(exponent - fraction)},
      {nullptr, zeros},
      {exponent, static_cast<size_t>(end - exponent)},
  };
  EmitField(sink, directive, pieces, 6, 1);
  ::free(heap);
  return true;
}

// Number of bytes of a NUL-terminated text, at most `limit`.
size_t BoundedLength(const char* text, size_t limit) {
  size_t n = 0;
  while (n < limit && text[n] != '\0') ++n;
  return n;
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The next character of wide text: a 16-bit unit, a valid surrogate pair of them, or a 32-bit
// unit. False for a lone surrogate and for a value beyond U+10FFFF.
template <typename Unit>
bool NextCharacter(const Unit*& p, char32_t& character) {
  const auto unit = static_cast<char32_t>(static_cast<typename std::make_unsigned<Unit>::type>(*p));
  if (sizeof(Unit) == 2 && unit >= 0xD800 && unit <= 0xDBFF) {
    const auto low =
        static_cast<char32_t>(static_cast<typename std::make_unsigned<Unit>::type>(p[1]));
    if (low < 0xDC00 || low > 0xDFFF) return false;
    character = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    p += 2;
    return true;
  }
  if (IsSurrogate(unit) || unit > 0x10FFFF) return false;
  character = unit;
  ++p;
  return true;
}

// Converts wide text to the locale's multibyte encoding, at most `limit` bytes and never part of
// a character; writes it to sink when `write`. Returns the byte count, or -1 when a character
// cannot be converted.
template <typename Unit>
long long WalkWideText(FormatSink* sink, const Unit* text, size_t limit) {
  mbstate_t state{};
  size_t bytes = 0;
  char buffer[MB_LEN_MAX + 16];  // more than wcrtomb needs: the sink copies small pieces whole
  const Unit* p = text;
  while (bytes < limit && *p != 0) {
    char32_t character;
    if (!NextCharacter(p, character)) return -1;
    const size_t n = platform::EncodeCharacter(character, buffer, &state);
    if (n == static_cast<size_t>(-1)) return -1;
    if (n > limit - bytes) break;
    if (sink != nullptr) sink->Put(buffer, n);
    bytes += n;
  }
  return static_cast<long long>(bytes);
}

template <typename Unit>
bool FormatWideTextOf(FormatSink& sink, const Directive& directive, const Unit* text) {
  static const Unit kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
  if (text == nullptr) text = kNull;
  const size_t limit =
      directive.precision < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(directive.precision);
  if (directive.width == 0) return WalkWideText(&sink, text, limit) >= 0;
  // The field's padding depends on the converted length: measure, pad, then write.
  const long long bytes = WalkWideText<Unit>(nullptr, text, limit);
  if (bytes < 0) return false;
  const size_t width = static_cast<size_t>(directive.width);
  const size_t pad = width > static_cast<size_t>(bytes) ? width - static_cast<size_t>(bytes) : 0;
  if (!directive.minus) sink.Fill(directive.zero ? '0' : ' ', pad);
  WalkWideText(&sink, text, limit);
  if (directive.minus) sink.Fill(' ', pad);
  return true;
}

bool FormatCharacter(FormatSink& sink, const Directive& directive, char32_t unit) {
  if (IsSurrogate(unit) || unit > 0x10FFFF) return false;
  char buffer[MB_LEN_MAX + 16];  // more than wcrtomb needs: the sink copies small pieces whole
  mbstate_t state{};
  const size_t n = platform::EncodeCharacter(unit, buffer, &state);
  if (n == static_cast<size_t>(-1)) return false;
  const Piece piece{buffer, n};
  EmitField(sink, directive, &piece, 1, 0);
  return true;
}

}  // namespace

void FormatInteger(FormatSink& sink, const Directive& directive, bool negative,
                   std::uint64_t magnitude) {
  char digits[24];
  char* const end = digits + sizeof digits;
  char* start;
  const char conversion = directive.conversion;
  if (conversion == 'x') {
    start = WritePowerOfTwo(end, magnitude, 4, kLowerDigits);
  } else if (conversion == 'X') {
    start = WritePowerOfTwo(end, magnitude, 4, kUpperDigits);
  } else if (conversion == 'o') {
    start = WritePowerOfTwo(end, magnitude, 3, kLowerDigits);
  } else {
    start = WriteDecimal(end, magnitude);
  }
  const bool is_signed = conversion == 'd' || conversion == 'i';
  char prefix[2];
  size_t prefix_size = 0;
  if (negative) {
    prefix[prefix_size++] = '-';
  } else if (is_signed && directive.plus) {
    prefix[prefix_size++] = '+';
  } else if (is_signed && directive.space) {
    prefix[prefix_size++] = ' ';
  }
  if (directive.width == 0 && directive.precision < 0 && !directive.hash) {
    // The plain case: no field, no precision.
    if (prefix_size != 0) sink.Put(prefix[0]);
    sink.Put(start, static_cast<size_t>(end - start));
    return;
  }
  size_t count = static_cast<size_t>(end - start);
  if (directive.precision == 0 && magnitude == 0) count = 0;
  const size_t precision = directive.precision < 0 ? 0 : static_cast<size_t>(directive.precision);
  size_t zeros = precision > count ? precision - count : 0;
  if (directive.hash) {
    if (conversion == 'o' && zeros == 0 && (count == 0 || *start != '0')) zeros = 1;
    if ((conversion == 'x' || conversion == 'X') && magnitude != 0) {
      prefix[prefix_size++] = '0';
      prefix[prefix_size++] = conversion;
    }
  }
  const Piece pieces[] = {{prefix, prefix_size}, {nullptr, zeros}, {end - count, count}};
  EmitField(sink, directive, pieces, 3, directive.precision < 0 ? 1 : kNoZeros);
}

void FormatPointer(FormatSink& sink, const Directive& directive, std::uintptr_t value) {
  Directive hex = directive;
  hex.conversion = 'X';
  hex.precision = static_cast<int>(2 * sizeof(void*));
  FormatInteger(sink, hex, false, value);
}

bool FormatDouble(FormatSink& sink, const Directive& directive, double value) {
  return FormatFloating(sink, directive, value);
}

bool FormatLongDouble(FormatSink& sink, const Directive& directive, long double value) {
  return FormatFloating(sink, directive, value);
}

void FormatByte(FormatSink& sink, const Directive& directive, char byte) {
  if (directive.width == 0) {
    sink.Put(byte);
    return;
  }
  const Piece piece{&byte, 1};
  EmitField(sink, directive, &piece, 1, 0);
}

void FormatBytes(FormatSink& sink, const Directive& directive, const char* text) {
  if (text == nullptr) text = "(null)";
  const size_t size = directive.precision < 0
                          ? ::strlen(text)
                          : BoundedLength(text, static_cast<size_t>(directive.precision));
  if (directive.width == 0) {
    sink.Put(text, size);
    return;
  }
  const Piece piece{text, size};
  EmitField(sink, directive, &piece, 1, 0);
}

bool FormatWideChar(FormatSink& sink, const Directive& directive, wchar_t unit) {
  return FormatCharacter(
      sink, directive, static_cast<char32_t>(static_cast<std::make_unsigned<wchar_t>::type>(unit)));
}

bool FormatWideChar16(FormatSink& sink, const Directive& directive, WideChar unit) {
  return FormatCharacter(sink, directive, static_cast<char32_t>(static_cast<std::uint16_t>(unit)));
}

bool FormatWideText(FormatSink& sink, const Directive& directive, const wchar_t* text) {
  return FormatWideTextOf(sink, directive, text);
}

bool FormatWideText16(FormatSink& sink, const Directive& directive, const WideChar* text) {
  return FormatWideTextOf(sink, directive, text);
}

}  // namespace format

namespace {

template <typename T>
struct ArgType {
  using type = T;
};

// The arguments of a va_list, read in order straight from the caller's list (a va_list parameter
// may be read by the function it is passed to; copying it first costs a store-forwarding stall
// on every call). `read(ArgType<T>{})` reads one T: a lambda that names the parameter itself,
// since the parameter's type cannot pass through a template argument on every target (on
// 64-bit Windows va_list is a pointer whose calling-convention attribute a template argument
// drops, and va_arg refuses what is left).
template <typename Read>
struct VaArgs {
  Read& read;
  template <typename T>
  T Get() {
    return read(ArgType<T>{});
  }
};

}  // namespace

int FormatV(FormatSink& sink, const char* format, va_list args) {
  if (format == nullptr) return -1;
  auto read = [&args](auto type) { return va_arg(args, typename decltype(type)::type); };
  VaArgs<decltype(read)> reader{read};
  return format::Run(sink, format, reader);
}

int FormatToString(std::string& target, const char* format, va_list args) {
  StringFormatSink sink(target);
  const int result = FormatV(sink, format, args);
  if (result < 0) {
    target.clear();
    return -1;
  }
  sink.Finish();
  return result;
}

}  // namespace platform
}  // namespace vesk
