// The six converters, at every dispatch level and through the exported functions, against a
// model written straight from their contract: one character at a time, in the documented order of
// the truncation, well-formedness and room tests, with the record-and-continue rule for values
// above U+10FFFF. Random text mixes valid characters of every length with surrogates, values
// above U+10FFFF, random bytes and cut-off ends; rooms, modes and the source start vary.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <vesk/unicode/convert.h>

#include "unicode/convert_internal.h"

namespace {

using vesk::unicode::Level;
using U8 = VeskUTF8;
using U16 = VeskUTF16;
using U32 = VeskUTF32;

enum : int { kOk = 0, kTruncated = 1, kFull = 2, kIllegal = 3 };

bool IsSurrogate(std::uint32_t v) { return v >= 0xD800 && v <= 0xDFFF; }

// Continuation bytes announced by a lead byte, five- and six-byte forms included.
int Trail(unsigned b) {
  return b < 0xC0 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : b < 0xF8 ? 3 : b < 0xFC ? 4 : 5;
}

bool InRange(unsigned v, unsigned lo, unsigned hi) { return v >= lo && v <= hi; }

// The well-formedness check, test by test.
bool WellFormed(const U8* s, int n) {
  if (n < 1 || n > 4) return false;
  if (n == 4 && !InRange(s[3], 0x80, 0xBF)) return false;
  if (n >= 3 && !InRange(s[2], 0x80, 0xBF)) return false;
  if (n >= 2) {
    const unsigned lo = s[0] == 0xE0 ? 0xA0 : s[0] == 0xF0 ? 0x90 : 0x80;
    const unsigned hi = s[0] == 0xED ? 0x9F : s[0] == 0xF4 ? 0x8F : 0xBF;
    if (!InRange(s[1], lo, hi)) return false;
  }
  return !InRange(s[0], 0x80, 0xC1) && s[0] <= 0xF4;
}

int Utf8Length(std::uint32_t v) { return v < 0x80 ? 1 : v < 0x800 ? 2 : v < 0x10000 ? 3 : 4; }

void PutUtf8(U8* d, std::uint32_t v, int length) {
  static const U8 kLead[] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
  for (int i = length - 1; i > 0; --i, v >>= 6) d[i] = static_cast<U8>(0x80 | (v & 0x3F));
  d[0] = static_cast<U8>(kLead[length] | v);
}

void PutPair(U16* d, std::uint32_t v) {
  d[0] = static_cast<U16>(0xD800 + ((v - 0x10000) >> 10));
  d[1] = static_cast<U16>(0xDC00 + ((v - 0x10000) & 0x3FF));
}

template <class D>
int ModelFromUtf8(const U8*& s, const U8* se, D*& d, D* de, bool lenient) {
  (void)lenient;  // the mode makes no difference to the decoders
  while (s < se) {
    const int n = Trail(*s);
    if (se - s <= n) return kTruncated;
    if (!WellFormed(s, n + 1)) return kIllegal;
    std::uint32_t v = 0;
    for (int i = 0; i <= n; ++i) v = (v << 6) + s[i];
    static const std::uint32_t kOffset[] = {0x0, 0x3080, 0xE2080, 0x3C82080};
    v -= kOffset[n];
    if (de - d < 1) return kFull;
    if (sizeof(D) == 4 || v <= 0xFFFF) {
      *d++ = static_cast<D>(v);
    } else {
      if (de - d < 2) return kFull;
      PutPair(reinterpret_cast<U16*>(d), v);
      d += 2;
    }
    s += n + 1;
  }
  return kOk;
}

// The UTF-16 reading rule: 0 with the value (p moved past the character), or the outcome.
int Read16(const U16*& p, const U16* se, bool lenient, std::uint32_t& v) {
  const std::uint32_t u = p[0];
  if (u >= 0xD800 && u <= 0xDBFF) {
    if (se - p < 2) return kTruncated;
    if (p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      v = ((u - 0xD800) << 10) + (p[1] - 0xDC00u) + 0x10000;
      p += 2;
      return kOk;
    }
    if (!lenient) return kIllegal;
  } else if (u >= 0xDC00 && u <= 0xDFFF && !lenient) {
    return kIllegal;
  }
  v = u;
  p += 1;
  return kOk;
}

template <class D>
int ModelFromUtf16(const U16*& s, const U16* se, D*& d, D* de, bool lenient) {
  while (s < se) {
    const U16* p = s;
    std::uint32_t v = 0;
    const int r = Read16(p, se, lenient, v);
    if (r != kOk) return r;
    if (sizeof(D) == 1) {
      const int length = Utf8Length(v);
      if (de - d < length) return kFull;
      PutUtf8(reinterpret_cast<U8*>(d), v, length);
      d += length;
    } else {
      if (de - d < 1) return kFull;
      *d++ = static_cast<D>(v);
    }
    s = p;
  }
  return kOk;
}

int ModelUtf32To8(const U32*& s, const U32* se, U8*& d, U8* de, bool lenient) {
  bool recorded = false;
  for (; s < se; ++s) {
    std::uint32_t v = *s;
    if (!lenient && IsSurrogate(v)) return kIllegal;
    if (v > 0x10FFFF) {
      v = 0xFFFD;
      recorded = true;
    }
    const int length = Utf8Length(v);
    if (de - d < length) return kFull;
    PutUtf8(d, v, length);
    d += length;
  }
  return recorded ? kIllegal : kOk;
}

int ModelUtf32To16(const U32*& s, const U32* se, U16*& d, U16* de, bool lenient) {
  bool recorded = false;
  for (; s < se; ++s) {
    if (de - d < 1) return kFull;
    const std::uint32_t v = *s;
    if (v <= 0xFFFF) {
      if (IsSurrogate(v) && !lenient) return kIllegal;
      *d++ = static_cast<U16>(IsSurrogate(v) ? 0xFFFD : v);
    } else if (v > 0x10FFFF) {
      if (lenient) {
        *d++ = 0xFFFD;
      } else {
        recorded = true;
      }
    } else {
      if (de - d < 2) return kFull;
      PutPair(d, v);
      d += 2;
    }
  }
  return recorded ? kIllegal : kOk;
}

// Code points, mostly valid, with surrogates, values above U+10FFFF and random words mixed in.
std::uint32_t RandomValue(std::mt19937& rng) {
  const unsigned r = rng() % 100;
  if (r < 50) return 0x20 + rng() % 0x5F;
  if (r < 60) return 0x80 + rng() % 0x780;
  if (r < 75) return 0x800 + rng() % 0xF800;
  if (r < 85) return 0x10000 + rng() % 0x100000;
  if (r < 92) return 0xD800 + rng() % 0x800;
  if (r < 96) return 0x110000 + rng() % 100;
  return static_cast<std::uint32_t>(rng());
}

struct Texts {
  std::vector<U8> utf8;
  std::vector<U16> utf16;
  std::vector<U32> utf32;
};

Texts RandomTexts(std::mt19937& rng) {
  Texts t;
  const std::size_t n = rng() % 300;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t v = RandomValue(rng);
    t.utf32.push_back(v);
    if (v > 0xFFFF && v <= 0x10FFFF) {
      U16 pair[2];
      PutPair(pair, v);
      t.utf16.insert(t.utf16.end(), pair, pair + 2);
    } else {
      t.utf16.push_back(static_cast<U16>(v));
    }
    if (v <= 0x10FFFF) {
      U8 bytes[4];
      const int length = Utf8Length(v);
      PutUtf8(bytes, v, length);
      t.utf8.insert(t.utf8.end(), bytes, bytes + length);
    } else {
      t.utf8.push_back(static_cast<U8>(rng()));  // any byte, often ill-formed where it stands
    }
  }
  // Cut some texts anywhere, inside characters too.
  if (rng() % 3 == 0 && !t.utf8.empty()) t.utf8.resize(rng() % t.utf8.size());
  if (rng() % 3 == 0 && !t.utf16.empty()) t.utf16.resize(rng() % t.utf16.size());
  return t;
}

template <class S, class D>
using AtFn = ConvertResult (*)(Level, const S**, const S*, D**, D*, ConvertFlags);
template <class S, class D>
using ModelFn = int (*)(const S*&, const S*, D*&, D*, bool);

// One conversion by the converter and by the model, from `start` into `room` units of a
// canary-filled target: same result, same cursors, same target contents up to and past its end.
template <class S, class D, class Fn>
void Compare(Fn convert, ModelFn<S, D> model, const std::vector<S>& text, std::size_t start,
             std::size_t room, ConvertFlags mode, const char* name) {
  const D canary = static_cast<D>(0xA5A5A5A5u);
  std::vector<D> got(room + 8, canary);
  std::vector<D> want(room + 8, canary);
  const S* const begin = text.data() + start;
  const S* const end = text.data() + text.size();
  const S* gs = begin;
  const S* ws = begin;
  D* gd = got.data();
  D* wd = want.data();
  const int r = convert(&gs, end, &gd, got.data() + room, mode);
  const int m = model(ws, end, wd, want.data() + room, mode != ConvertStrict);
  const bool same = r == m && gs == ws && gd - got.data() == wd - want.data() && got == want;
  ASSERT_TRUE(same) << name << ": " << text.size() << " units from " << start << ", room " << room
                    << ", mode " << static_cast<int>(mode) << "; got " << r << "/" << gs - begin
                    << "/" << gd - got.data() << ", model " << m << "/" << ws - begin << "/"
                    << wd - want.data();
}

template <class S, class D, class Fn>
void CompareRooms(Fn convert, ModelFn<S, D> model, const std::vector<S>& text, std::mt19937& rng,
                  const char* name) {
  const std::size_t n = text.size();
  const std::size_t rooms[] = {rng() % 8, rng() % (4 * n + 4), n + rng() % (n + 1) + 1, 4 * n + 8};
  const ConvertFlags modes[] = {ConvertStrict, ConvertLenient, static_cast<ConvertFlags>(2)};
  for (std::size_t room : rooms) {
    for (std::size_t start : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
      if (start > n) continue;
      Compare<S, D>(convert, model, text, start, room, modes[rng() % 3], name);
    }
  }
}

template <class S, class D>
auto AtLevel(AtFn<S, D> fn, Level level) {
  return [fn, level](const S** s, const S* se, D** d, D* de, ConvertFlags f) {
    return fn(level, s, se, d, de, f);
  };
}

std::vector<Level> AvailableLevels() {
  std::vector<Level> levels;
  for (int i = 0; i < vesk::unicode::kLevelCount; ++i) {
    if (vesk::unicode::LevelAvailable(static_cast<Level>(i)))
      levels.push_back(static_cast<Level>(i));
  }
  return levels;
}

class ConvertModel : public ::testing::TestWithParam<Level> {};

TEST_P(ConvertModel, AgreesOnRandomText) {
  using namespace vesk::unicode;
  const Level L = GetParam();
  std::mt19937 rng(2024 + static_cast<unsigned>(L));
  for (int round = 0; round < 2000; ++round) {
    const Texts t = RandomTexts(rng);
    CompareRooms<U8, U16>(AtLevel<U8, U16>(UTF8toUTF16At, L), ModelFromUtf8<U16>, t.utf8, rng,
                          "UTF-8 to UTF-16");
    CompareRooms<U8, U32>(AtLevel<U8, U32>(UTF8toUTF32At, L), ModelFromUtf8<U32>, t.utf8, rng,
                          "UTF-8 to UTF-32");
    CompareRooms<U16, U8>(AtLevel<U16, U8>(UTF16toUTF8At, L), ModelFromUtf16<U8>, t.utf16, rng,
                          "UTF-16 to UTF-8");
    CompareRooms<U16, U32>(AtLevel<U16, U32>(UTF16toUTF32At, L), ModelFromUtf16<U32>, t.utf16, rng,
                           "UTF-16 to UTF-32");
    CompareRooms<U32, U8>(AtLevel<U32, U8>(UTF32toUTF8At, L), ModelUtf32To8, t.utf32, rng,
                          "UTF-32 to UTF-8");
    CompareRooms<U32, U16>(AtLevel<U32, U16>(UTF32toUTF16At, L), ModelUtf32To16, t.utf32, rng,
                           "UTF-32 to UTF-16");
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, ConvertModel, ::testing::ValuesIn(AvailableLevels()),
                         [](const ::testing::TestParamInfo<Level>& info) {
                           return std::string(vesk::unicode::LevelName(info.param));
                         });

// Every lead byte with every second byte and a spread of third bytes, cut after one, two and three
// bytes, and followed by ASCII: the scalar decoder's short forms and its general steps meet here.
TEST(ConvertModelScalar, AgreesOnEveryShortSequence) {
  using namespace vesk::unicode;
  const unsigned thirds[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F,
                             0xA0, 0xBF, 0xC0, 0xC2, 0xE1, 0xFF};
  for (unsigned b0 = 0; b0 < 256; ++b0) {
    for (unsigned b1 = 0; b1 < 256; ++b1) {
      for (unsigned b2 : thirds) {
        // Four-byte leads take a spread of fourth bytes as well, and the exact room for a pair.
        const std::size_t fourths = b0 >= 0xF0 ? sizeof thirds / sizeof thirds[0] : 1;
        for (std::size_t k = 0; k < fourths; ++k) {
          const U8 b3 = static_cast<U8>(b0 >= 0xF0 ? thirds[k] : 0x80);
          const std::vector<U8> full = {static_cast<U8>(b0), static_cast<U8>(b1),
                                        static_cast<U8>(b2), b3, 'z'};
          for (std::size_t cut : {std::size_t{1}, std::size_t{2}, std::size_t{3}, full.size()}) {
            if (cut == 1 && (b1 != 0 || b2 != 0 || k != 0)) continue;
            if (cut == 2 && (b2 != 0 || k != 0)) continue;
            if (cut == 3 && k != 0) continue;
            const std::vector<U8> text(full.begin(), full.begin() + cut);
            for (std::size_t room : {std::size_t{8}, std::size_t{2}, std::size_t{1}}) {
              Compare<U8, U16>(AtLevel<U8, U16>(UTF8toUTF16At, Level::kScalar), ModelFromUtf8<U16>,
                               text, 0, room, ConvertStrict, "UTF-8 to UTF-16");
            }
            Compare<U8, U32>(AtLevel<U8, U32>(UTF8toUTF32At, Level::kScalar), ModelFromUtf8<U32>,
                             text, 0, 8, ConvertStrict, "UTF-8 to UTF-32");
            if (HasFatalFailure()) return;
          }
        }
      }
    }
  }
}

// Short sources, where the converters take other paths than for long ones: every length from 0 to
// 64 units, each kind of character and fault at each position in text of each kind, into the room
// for the most the source can give (what the string conversions pass), a random smaller room and
// an ample one, at every level and through the exported functions.
template <class S, class D, class Fn>
void ShortSources(Fn convert, ModelFn<S, D> model, const std::vector<std::vector<S>>& backgrounds,
                  const std::vector<std::vector<S>>& pieces, std::size_t most_per_unit,
                  std::mt19937& rng, const char* name) {
  for (const std::vector<S>& pattern : backgrounds) {
    for (std::size_t n = 0; n <= 64; ++n) {
      for (const std::vector<S>& piece : pieces) {
        for (std::size_t at = 0; at <= n; ++at) {
          // The pattern up to `at`, the piece, the pattern on; cut at n units, inside a character
          // where it falls there.
          std::vector<S> text;
          for (std::size_t i = 0; i < at; ++i) text.push_back(pattern[i % pattern.size()]);
          text.insert(text.end(), piece.begin(), piece.end());
          for (std::size_t i = 0; text.size() < n; ++i) text.push_back(pattern[i % pattern.size()]);
          text.resize(n);
          const ConvertFlags mode = at % 2 == 0 ? ConvertStrict : ConvertLenient;
          Compare<S, D>(convert, model, text, 0, most_per_unit * n, mode, name);
          Compare<S, D>(convert, model, text, 0, rng() % (most_per_unit * n + 1), mode, name);
          if (at == n / 2) Compare<S, D>(convert, model, text, 0, 4 * n + 8, mode, name);
        }
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

template <class Fn8to16, class Fn16to8>
void ShortSourcesBothWays(Fn8to16 utf8to16, Fn16to8 utf16to8, std::uint32_t seed) {
  std::mt19937 rng(seed);
  const std::vector<std::vector<U8>> backgrounds8 = {
      {'a'},
      {0xC3, 0xA9},
      {0xE4, 0xB8, 0xAD},
      {0xF0, 0x9F, 0x98, 0x80},
      {'a', 0xD0, 0xB6, 0xE4, 0xB8, 0xAD, 0xF0, 0x9F, 0x98, 0x80, ' '}};
  const std::vector<std::vector<U8>> pieces8 = {{'z'},
                                                {0x00},
                                                {0xC2, 0x80},
                                                {0xDF, 0xBF},
                                                {0xE0, 0xA0, 0x80},
                                                {0xED, 0x9F, 0xBF},
                                                {0xEF, 0xBF, 0xBF},
                                                {0xF0, 0x90, 0x80, 0x80},
                                                {0xF4, 0x8F, 0xBF, 0xBF},
                                                {0x80},
                                                {0xBF},
                                                {0xC0, 0x80},
                                                {0xC1, 0xBF},
                                                {0xC3, 'a'},
                                                {0xE0, 0x9F, 0xBF},
                                                {0xED, 0xA0, 0x80},
                                                {0xE4, 0xB8, 'a'},
                                                {0xF0, 0x8F, 0xBF, 0xBF},
                                                {0xF4, 0x90, 0x80, 0x80},
                                                {0xF5, 0x80, 0x80, 0x80},
                                                {0xF0, 0x9F, 0x98, 'a'},
                                                {0xF8, 0x88, 0x80, 0x80},
                                                {0xFF},
                                                {0xC3},
                                                {0xE4, 0xB8},
                                                {0xF0, 0x9F, 0x98}};
  ShortSources<U8, U16>(utf8to16, ModelFromUtf8<U16>, backgrounds8, pieces8, 1, rng,
                        "short UTF-8 to UTF-16");
  if (::testing::Test::HasFatalFailure()) return;
  const std::vector<std::vector<U16>> backgrounds16 = {
      {'a'}, {0xE9}, {0x4E2D}, {0xD83D, 0xDE00}, {'a', 0x436, 0x4E2D, 0xD83D, 0xDE00, ' '}};
  const std::vector<std::vector<U16>> pieces16 = {
      {'z'},    {0x0000}, {0x007F},         {0x0080},         {0x07FF},         {0x0800},
      {0xD7FF}, {0xE000}, {0xFFFF},         {0xD800, 0xDC00}, {0xDBFF, 0xDFFF}, {0xD800},
      {0xDBFF}, {0xDC00}, {0xDFFF, 0xD800}, {0xD83D, 'a'},    {0xD800, 0xD800}, {0xDC00, 0xDC00}};
  ShortSources<U16, U8>(utf16to8, ModelFromUtf16<U8>, backgrounds16, pieces16, 3, rng,
                        "short UTF-16 to UTF-8");
}

TEST_P(ConvertModel, AgreesOnShortSources) {
  using namespace vesk::unicode;
  const Level L = GetParam();
  ShortSourcesBothWays(AtLevel<U8, U16>(UTF8toUTF16At, L), AtLevel<U16, U8>(UTF16toUTF8At, L),
                       700 + static_cast<unsigned>(L));
}

TEST(ConvertModelExported, AgreesOnShortSources) {
  ShortSourcesBothWays(ConvertUTF8toUTF16, ConvertUTF16toUTF8, 800);
}

// Every UTF-16 unit alone, before a low surrogate, before ASCII and before a high surrogate, into
// every room from 0 to 6 bytes: the scalar encoder's short forms and its general steps meet here.
TEST(ConvertModelScalar, AgreesOnEveryUnit) {
  using namespace vesk::unicode;
  for (std::uint32_t u = 0; u < 0x10000; ++u) {
    for (std::uint32_t next : {0x10000u, 0xDC00u, 0xDFFFu, 0x41u, 0xD800u}) {
      std::vector<U16> text = {static_cast<U16>(u)};
      if (next < 0x10000) text.push_back(static_cast<U16>(next));
      for (std::size_t room = 0; room <= 6; ++room) {
        for (ConvertFlags mode : {ConvertStrict, ConvertLenient}) {
          Compare<U16, U8>(AtLevel<U16, U8>(UTF16toUTF8At, Level::kScalar), ModelFromUtf16<U8>,
                           text, 0, room, mode, "UTF-16 to UTF-8");
        }
      }
    }
    if (HasFatalFailure()) return;
  }
}

// The exported functions, which pick the widest level this processor runs.
TEST(ConvertModelExported, AgreesOnRandomText) {
  std::mt19937 rng(99);
  for (int round = 0; round < 2000; ++round) {
    const Texts t = RandomTexts(rng);
    CompareRooms<U8, U16>(ConvertUTF8toUTF16, ModelFromUtf8<U16>, t.utf8, rng, "UTF-8 to UTF-16");
    CompareRooms<U8, U32>(ConvertUTF8toUTF32, ModelFromUtf8<U32>, t.utf8, rng, "UTF-8 to UTF-32");
    CompareRooms<U16, U8>(ConvertUTF16toUTF8, ModelFromUtf16<U8>, t.utf16, rng, "UTF-16 to UTF-8");
    CompareRooms<U16, U32>(ConvertUTF16toUTF32, ModelFromUtf16<U32>, t.utf16, rng,
                           "UTF-16 to UTF-32");
    CompareRooms<U32, U8>(ConvertUTF32toUTF8, ModelUtf32To8, t.utf32, rng, "UTF-32 to UTF-8");
    CompareRooms<U32, U16>(ConvertUTF32toUTF16, ModelUtf32To16, t.utf32, rng, "UTF-32 to UTF-16");
    if (HasFatalFailure()) return;
  }
}

}  // namespace
