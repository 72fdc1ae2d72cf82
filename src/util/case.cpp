// ToUpper and ToLower: map every byte through the current locale's toupper()/tolower().
//
// The runtime lends the calling thread's case map of the current locale (platform/crt.h), asked
// again at every call, so a locale change between calls is always seen. When the map is the C
// locale's, or is checked entry by entry to map exactly the ASCII letters, eight bytes are mapped
// a step by word arithmetic; a map that agrees with the ASCII rule on 0..127 only still takes
// that step for words without high bytes. Any other map is read byte by byte. Without a map the
// runtime's own function is asked for each byte, or for each of the 256 bytes once for a long text.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/crt.h"
#include "util/byte_words.h"
#include "util/text_fill.h"
#include "vesk/util/text.h"

namespace vesk {
namespace util {
namespace {

using words::HasZero;
using words::kHigh;
using words::kOnes;
using words::Load;
using words::Store;
using words::Word;

// From this length on, checking a map against the ASCII rule (256 entries) pays for itself.
constexpr std::size_t kCheckFrom = 256;
// From this length on, asking the runtime once for each of the 256 bytes is cheaper than asking
// once per byte of the text.
constexpr std::size_t kRuntimeTableFrom = 256;

// One direction of the ASCII rule: the 26 letters from First change case, nothing else does.
template <unsigned char First>
struct AsciiRule {
  static unsigned char Map(unsigned char b) {
    return static_cast<unsigned char>(b - First) < 26 ? static_cast<unsigned char>(b ^ 0x20u) : b;
  }
  // Map() of each byte of w. A byte's low seven bits plus (0x80 - k) carries into its high bit
  // exactly when they are at least k, and never into the next byte.
  static Word MapWord(Word w) {
    const Word low7 = w & ~kHigh;
    const Word from_first = low7 + kOnes * (0x80u - First);
    const Word past_last = low7 + kOnes * (0x80u - (First + 26u));
    const Word letters = from_first & ~past_last & ~w & kHigh;
    return w ^ (letters >> 2);
  }
};
using UpperRule = AsciiRule<'a'>;
using LowerRule = AsciiRule<'A'>;

// The kernels map in[0..n) to out until the first NUL byte and return how many bytes precede it
// (n when there is none). They may write out[0..n) beyond that count.

template <typename Rule>
std::size_t MapAscii(const unsigned char* in, std::size_t n, char* out) {
  std::size_t i = 0;
  for (; i + sizeof(Word) <= n; i += sizeof(Word)) {
    const Word w = Load(in + i);
    if (HasZero(w)) break;
    Store(out + i, Rule::MapWord(w));
  }
  for (; i < n && in[i] != 0; ++i) {
    out[i] = static_cast<char>(Rule::Map(in[i]));
  }
  return i;
}

std::size_t MapTable(const int* map, const unsigned char* in, std::size_t n, char* out,
                     std::size_t i = 0) {
  for (; i < n && in[i] != 0; ++i) {
    out[i] = static_cast<char>(static_cast<unsigned char>(map[in[i]]));
  }
  return i;
}

// The map agrees with the rule on 0..127: words of ASCII bytes take the rule.
template <typename Rule>
std::size_t MapAsciiLowHalf(const int* map, const unsigned char* in, std::size_t n, char* out) {
  std::size_t i = 0;
  for (; i + sizeof(Word) <= n; i += sizeof(Word)) {
    const Word w = Load(in + i);
    if (HasZero(w)) break;
    if ((w & kHigh) == 0) {
      Store(out + i, Rule::MapWord(w));
    } else {
      for (std::size_t k = i; k < i + sizeof(Word); ++k) {
        out[k] = static_cast<char>(static_cast<unsigned char>(map[in[k]]));
      }
    }
  }
  return MapTable(map, in, n, out, i);
}

enum class Agreement { kAll, kLowHalf, kNone };

// How far the low bytes of the map's entries follow the rule.
template <typename Rule>
Agreement Agrees(const int* map) {
  int b = 0;
  while (b < 256 &&
         static_cast<unsigned char>(map[b]) == Rule::Map(static_cast<unsigned char>(b))) {
    ++b;
  }
  return b == 256 ? Agreement::kAll : b >= 128 ? Agreement::kLowHalf : Agreement::kNone;
}

template <typename Rule, int (*RuntimeMap)(int)>
std::size_t MapWithRuntime(const unsigned char* in, std::size_t n, char* out) {
  if (n < kRuntimeTableFrom) {
    std::size_t i = 0;
    for (; i < n && in[i] != 0; ++i) {
      out[i] = static_cast<char>(static_cast<unsigned char>(RuntimeMap(in[i])));
    }
    return i;
  }
  int table[256];
  for (int b = 0; b < 256; ++b) {
    table[b] = RuntimeMap(b);
  }
  return MapTable(table, in, n, out);
}

// The bytes of in[0..n) before its first NUL, mapped as toupper/tolower of the current locale.
template <typename Rule, platform::CaseMap (*CurrentMap)(), int (*RuntimeMap)(int)>
NarrowString MapBytes(const char* text, std::size_t n) {
  const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
  const platform::CaseMap map = CurrentMap();
  return FilledString(n, [&](char* out) -> std::size_t {
    if (map.map == nullptr) {
      return MapWithRuntime<Rule, RuntimeMap>(in, n, out);
    }
    if (map.c_locale) {
      return MapAscii<Rule>(in, n, out);
    }
    if (n < kCheckFrom) {
      return MapTable(map.map, in, n, out);
    }
    switch (Agrees<Rule>(map.map)) {
      case Agreement::kAll:
        return MapAscii<Rule>(in, n, out);
      case Agreement::kLowHalf:
        return MapAsciiLowHalf<Rule>(map.map, in, n, out);
      case Agreement::kNone:
        break;
    }
    return MapTable(map.map, in, n, out);
  });
}

NarrowString Upper(const char* text, std::size_t n) {
  return MapBytes<UpperRule, platform::_toupper_map, platform::toupper>(text, n);
}
NarrowString Lower(const char* text, std::size_t n) {
  return MapBytes<LowerRule, platform::_tolower_map, platform::tolower>(text, n);
}

}  // namespace

// The pointer forms know the length first; the string forms stop at the first NUL as they map.
NarrowString ToUpper(const char* text) {
  return text == nullptr ? NarrowString() : Upper(text, std::strlen(text));
}
NarrowString ToUpper(const NarrowString& text) { return Upper(text.data(), text.size()); }
NarrowString ToLower(const char* text) {
  return text == nullptr ? NarrowString() : Lower(text, std::strlen(text));
}
NarrowString ToLower(const NarrowString& text) { return Lower(text.data(), text.size()); }

}  // namespace util
}  // namespace vesk
