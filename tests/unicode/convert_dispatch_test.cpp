// The engine's internals: its tables and well-formedness check, the case tables at every
// dispatch level, a differential test of every level against the scalar core, and guard pages
// right after source and target to catch any read or write past the ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "unicode/convert_cases.h"
#include "unicode/convert_internal.h"
#include "unicode/guarded_memory.h"
#include "unicode/utf8_tables.h"

namespace {

using namespace convert_cases;
using vesk::unicode::Level;

template <class S, class D>
using AtFn = ConvertResult (*)(Level, const S**, const S*, D**, D*, ConvertFlags);

std::vector<Level> AvailableLevels() {
  std::vector<Level> levels;
  for (int i = 0; i < vesk::unicode::kLevelCount; ++i) {
    if (vesk::unicode::LevelAvailable(static_cast<Level>(i)))
      levels.push_back(static_cast<Level>(i));
  }
  return levels;
}

std::vector<Level> FastLevels() {
  std::vector<Level> levels = AvailableLevels();
  levels.erase(levels.begin());  // the scalar core is the reference
  return levels;
}

// ---------------------------------------------------------------------------------------------
// Tables and the well-formedness check.

TEST(Utf8Tables, Contents) {
  using vesk::unicode::UTF8TrailCount;
  for (int b = 0; b < 256; ++b) {
    const int expected = b < 0xC0   ? 0
                         : b < 0xE0 ? 1
                         : b < 0xF0 ? 2
                         : b < 0xF8 ? 3
                         : b < 0xFC ? 4
                                    : 5;
    EXPECT_EQ(UTF8TrailCount[b], expected) << "lead " << b;
  }
  const std::uint32_t offsets[6] = {0, 0x3080, 0xE2080, 0x3C82080, 0xFA082080, 0x82082080};
  const std::uint8_t marks[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(vesk::unicode::UTF8DecodeOffset[i], offsets[i]);
    // Each offset is what the marks of a sequence of i + 1 bytes add to the assembled value.
    std::uint32_t marks_value = marks[i + 1];
    for (int k = 0; k < i; ++k) marks_value = (marks_value << 6) + 0x80;
    EXPECT_EQ(vesk::unicode::UTF8DecodeOffset[i], marks_value) << i;
  }
  for (int i = 0; i < 7; ++i) EXPECT_EQ(vesk::unicode::UTF8LeadMark[i], marks[i]);
}

struct WellFormedCase {
  std::vector<U8> bytes;
  int length;
  bool expected;
};

TEST(Utf8WellFormed, Verdicts) {
  const WellFormedCase cases[] = {
      {{0x41}, 1, true},
      {{0x80}, 1, false},
      {{0xC1, 0xBF}, 2, false},
      {{0xC2, 0x80}, 2, true},
      {{0xC2, 0x41}, 2, false},
      {{0xC2, 0xC0}, 2, false},
      {{0xE0, 0x9F, 0xBF}, 3, false},
      {{0xE0, 0xA0, 0x80}, 3, true},
      {{0xED, 0x9F, 0xBF}, 3, true},
      {{0xED, 0xA0, 0x80}, 3, false},
      {{0xEF, 0xBF, 0xBF}, 3, true},
      {{0xF0, 0x8F, 0xBF, 0xBF}, 4, false},
      {{0xF0, 0x90, 0x80, 0x80}, 4, true},
      {{0xF4, 0x8F, 0xBF, 0xBF}, 4, true},
      {{0xF4, 0x90, 0x80, 0x80}, 4, false},
      {{0xF5, 0x80, 0x80, 0x80}, 4, false},
      {{0xF8, 0x88, 0x80, 0x80, 0x80}, 5, false},
      {{0x41}, 0, false},
      {{0xC2, 0x80}, 0, false},
      {{0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41}, 7, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vesk::unicode::IsWellFormedUTF8Sequence(c.bytes.data(), c.length), c.expected)
        << "first byte " << int(c.bytes[0]) << " length " << c.length;
  }
}

// Independent model: the well-formed byte sequences of the Unicode Standard, by ranges.
bool ModelWellFormed(const U8* b, int n) {
  auto in = [](unsigned v, unsigned lo, unsigned hi) { return v >= lo && v <= hi; };
  if (n == 1) return b[0] <= 0x7F;
  if (n == 2) return in(b[0], 0xC2, 0xDF) && in(b[1], 0x80, 0xBF);
  if (n == 3) {
    if (!in(b[2], 0x80, 0xBF)) return false;
    if (b[0] == 0xE0) return in(b[1], 0xA0, 0xBF);
    if (b[0] == 0xED) return in(b[1], 0x80, 0x9F);
    return (in(b[0], 0xE1, 0xEC) || in(b[0], 0xEE, 0xEF)) && in(b[1], 0x80, 0xBF);
  }
  if (n == 4) {
    if (!in(b[2], 0x80, 0xBF) || !in(b[3], 0x80, 0xBF)) return false;
    if (b[0] == 0xF0) return in(b[1], 0x90, 0xBF);
    if (b[0] == 0xF4) return in(b[1], 0x80, 0x8F);
    return in(b[0], 0xF1, 0xF3) && in(b[1], 0x80, 0xBF);
  }
  return false;
}

// With the length the decoders pass (announced by the lead byte), the check accepts exactly
// the standard's forms: all one- to three-byte inputs, and four-byte inputs over every lead and
// second byte with the last two bytes at their range edges.
TEST(Utf8WellFormed, MatchesTheStandardForms) {
  const unsigned edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
  U8 b[5] = {0, 0, 0, 0, 0};
  for (unsigned b0 = 0; b0 < 256; ++b0) {
    b[0] = static_cast<U8>(b0);
    const int n = vesk::unicode::UTF8TrailCount[b0] + 1;
    for (unsigned b1 = 0; b1 < (n > 1 ? 256u : 1u); ++b1) {
      b[1] = static_cast<U8>(b1);
      if (n <= 2) {
        ASSERT_EQ(vesk::unicode::IsWellFormedUTF8Sequence(b, n), ModelWellFormed(b, n)) << b0;
        continue;
      }
      for (unsigned b2 = 0; b2 < 256; ++b2) {
        b[2] = static_cast<U8>(b2);
        if (n == 3) {
          ASSERT_EQ(vesk::unicode::IsWellFormedUTF8Sequence(b, 3), ModelWellFormed(b, 3));
          continue;
        }
        if (b2 != 0x80 && b2 != 0xBF && b2 != 0x7F && b2 != 0xC0) continue;
        for (unsigned b3 : edges) {
          b[3] = static_cast<U8>(b3);
          ASSERT_EQ(vesk::unicode::IsWellFormedUTF8Sequence(b, n), ModelWellFormed(b, n))
              << b0 << " " << b1 << " " << b2 << " " << b3;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The case tables at every dispatch level.

class ConvertAtLevel : public ::testing::TestWithParam<Level> {};

std::string LevelParamName(const ::testing::TestParamInfo<Level>& info) {
  return vesk::unicode::LevelName(info.param);
}

template <class S, class D>
auto AtLevel(AtFn<S, D> fn, Level level) {
  return [fn, level](const S** s, const S* se, D** d, D* de, ConvertFlags f) {
    return fn(level, s, se, d, de, f);
  };
}

TEST_P(ConvertAtLevel, Tables) {
  using namespace vesk::unicode;
  const Level L = GetParam();
  RunCases(AtLevel<U8, U16>(UTF8toUTF16At, L), Utf8To16Cases());
  RunCases(AtLevel<U8, U32>(UTF8toUTF32At, L), Utf8To32Cases());
  RunCases(AtLevel<U16, U8>(UTF16toUTF8At, L), Utf16To8Cases());
  RunCases(AtLevel<U32, U8>(UTF32toUTF8At, L), Utf32To8Cases());
  RunCases(AtLevel<U16, U32>(UTF16toUTF32At, L), Utf16To32Cases());
  RunCases(AtLevel<U32, U16>(UTF32toUTF16At, L), Utf32To16Cases());
}

// A source end before the source cursor, and a target end before the target cursor, at every
// level.
TEST_P(ConvertAtLevel, EndsBeforeTheCursors) {
  using namespace vesk::unicode;
  const Level L = GetParam();
  CheckSourceEndBeforeCursor<U8, U16>(AtLevel<U8, U16>(UTF8toUTF16At, L));
  CheckSourceEndBeforeCursor<U8, U32>(AtLevel<U8, U32>(UTF8toUTF32At, L));
  CheckSourceEndBeforeCursor<U16, U8>(AtLevel<U16, U8>(UTF16toUTF8At, L));
  CheckSourceEndBeforeCursor<U32, U8>(AtLevel<U32, U8>(UTF32toUTF8At, L));
  CheckSourceEndBeforeCursor<U16, U32>(AtLevel<U16, U32>(UTF16toUTF32At, L));
  CheckSourceEndBeforeCursor<U32, U16>(AtLevel<U32, U16>(UTF32toUTF16At, L));
  CheckTargetEndBeforeCursor<U8, U16>(AtLevel<U8, U16>(UTF8toUTF16At, L), ConvertTargetFull);
  CheckTargetEndBeforeCursor<U8, U32>(AtLevel<U8, U32>(UTF8toUTF32At, L), ConvertTargetFull);
  CheckTargetEndBeforeCursor<U16, U8>(AtLevel<U16, U8>(UTF16toUTF8At, L), ConvertTargetFull);
  CheckTargetEndBeforeCursor<U32, U8>(AtLevel<U32, U8>(UTF32toUTF8At, L), ConvertTargetFull);
  CheckTargetEndBeforeCursor<U16, U32>(AtLevel<U16, U32>(UTF16toUTF32At, L), ConvertTargetFull);
  CheckTargetEndBeforeCursor<U32, U16>(AtLevel<U32, U16>(UTF32toUTF16At, L), ConvertTargetFull);
}

TEST_P(ConvertAtLevel, TablesBehindAsciiRuns) {
  using namespace vesk::unicode;
  const Level L = GetParam();
  RunCasesBehindAscii(AtLevel<U8, U16>(UTF8toUTF16At, L), Utf8To16Cases());
  RunCasesBehindAscii(AtLevel<U8, U32>(UTF8toUTF32At, L), Utf8To32Cases());
  RunCasesBehindAscii(AtLevel<U16, U8>(UTF16toUTF8At, L), Utf16To8Cases());
  RunCasesBehindAscii(AtLevel<U32, U8>(UTF32toUTF8At, L), Utf32To8Cases());
  RunCasesBehindAscii(AtLevel<U16, U32>(UTF16toUTF32At, L), Utf16To32Cases());
  RunCasesBehindAscii(AtLevel<U32, U16>(UTF32toUTF16At, L), Utf32To16Cases());
}

INSTANTIATE_TEST_SUITE_P(Levels, ConvertAtLevel, ::testing::ValuesIn(AvailableLevels()),
                         LevelParamName);

// ---------------------------------------------------------------------------------------------
// Differential test: every fast level against the scalar core.

// kCjkRuns: three-byte characters with a space every few hundred, long enough for the steps
// that take a block of them only after several in a row.
// kRuns: runs of 1 to 160 characters of one length each (ASCII, two-byte, three-byte), so that
// runs of whole blocks of one kind start and end at every position.
enum class Profile { kAscii, kLatin, kCyrillic, kCjk, kCjkRuns, kEmoji, kMixed, kRuns, kEdges };
constexpr Profile kProfiles[] = {Profile::kAscii, Profile::kLatin,   Profile::kCyrillic,
                                 Profile::kCjk,   Profile::kCjkRuns, Profile::kEmoji,
                                 Profile::kMixed, Profile::kRuns,    Profile::kEdges};

std::uint32_t RandomBmp(std::mt19937& rng, std::uint32_t lo, std::uint32_t hi) {
  std::uint32_t v;
  do {
    v = lo + rng() % (hi - lo + 1);
  } while (v >= 0xD800 && v <= 0xDFFF);
  return v;
}

std::vector<std::uint32_t> RandomText(std::mt19937& rng, Profile p, std::size_t n) {
  static const std::uint32_t edges[] = {0x00,   0x7F,    0x80,   0x7FF,   0x800,  0xD7FF,
                                        0xE000, 0xFFFD,  0xFFFF, 0x10000, 0xFFFF, 0x10FFFF,
                                        0xFEFF, 0x1F600, 0x20AC, 0xE9};
  std::vector<std::uint32_t> cps;
  unsigned run_kind = 0;
  std::size_t run_left = 0;
  while (cps.size() < n) {
    const unsigned r = rng() % 100;
    std::uint32_t cp;
    switch (p) {
      case Profile::kAscii:
        cp = rng() % 0x80;
        break;
      case Profile::kLatin:
        cp = r < 8 ? 0xC0 + rng() % 0x40 : 0x20 + rng() % 0x5F;
        break;
      case Profile::kCyrillic:
        cp = r < 15 ? 0x20 + rng() % 0x20 : 0x410 + rng() % 0x40;
        break;
      case Profile::kCjk:
        cp = r < 10 ? 0x20 + rng() % 0x5F : 0x4E00 + rng() % 0x5200;
        break;
      case Profile::kCjkRuns:
        cp = r == 0 && rng() % 4 == 0 ? 0x20 : 0x4E00 + rng() % 0x5200;
        break;
      case Profile::kEmoji:
        cp = r < 30 ? 0x20 + rng() % 0x5F : 0x1F300 + rng() % 0x700;
        break;
      case Profile::kMixed:
        cp = r < 40   ? rng() % 0x80
             : r < 65 ? 0x80 + rng() % 0x780
             : r < 90 ? RandomBmp(rng, 0x800, 0xFFFF)
                      : 0x10000 + rng() % 0x100000;
        break;
      case Profile::kRuns:
        if (run_left == 0) {
          run_kind = rng() % 3;
          run_left = 1 + rng() % 160;
        }
        --run_left;
        cp = run_kind == 0   ? rng() % 0x80
             : run_kind == 1 ? 0x80 + rng() % 0x780
                             : 0x4E00 + rng() % 0x5200;
        break;
      default:
        cp = edges[rng() % (sizeof edges / sizeof edges[0])];
        break;
    }
    cps.push_back(cp);
  }
  return cps;
}

std::vector<U8> ToUtf8(const std::vector<std::uint32_t>& cps) {
  std::vector<U8> out;
  for (std::uint32_t c : cps) {
    if (c < 0x80) {
      out.push_back(static_cast<U8>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<U8>(0xC0 | (c >> 6)));
      out.push_back(static_cast<U8>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<U8>(0xE0 | (c >> 12)));
      out.push_back(static_cast<U8>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<U8>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<U8>(0xF0 | (c >> 18)));
      out.push_back(static_cast<U8>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<U8>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<U8>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::vector<U16> ToUtf16(const std::vector<std::uint32_t>& cps) {
  std::vector<U16> out;
  for (std::uint32_t c : cps) {
    if (c < 0x10000) {
      out.push_back(static_cast<U16>(c));
    } else {
      out.push_back(static_cast<U16>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<U16>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

std::vector<U32> ToUtf32(const std::vector<std::uint32_t>& cps) {
  return std::vector<U32>(cps.begin(), cps.end());
}

template <class S>
std::vector<S> Encode(const std::vector<std::uint32_t>& cps);
template <>
std::vector<U8> Encode<U8>(const std::vector<std::uint32_t>& cps) {
  return ToUtf8(cps);
}
template <>
std::vector<U16> Encode<U16>(const std::vector<std::uint32_t>& cps) {
  return ToUtf16(cps);
}
template <>
std::vector<U32> Encode<U32>(const std::vector<std::uint32_t>& cps) {
  return ToUtf32(cps);
}

// Faults that can be planted in each source form.
template <class S>
std::vector<std::vector<S>> Faults();
template <>
std::vector<std::vector<U8>> Faults<U8>() {
  return {{0x80},
          {0xBF},
          {0xC0, 0x80},
          {0xC1},
          {0xF5},
          {0xFF},
          {0xF8, 0x88},
          {0xE0, 0x80},
          {0xED, 0xA0, 0x80},
          {0xF4, 0x90, 0x80, 0x80},
          {0xC3},
          {0xE2, 0x82},
          {0xF0, 0x9F, 0x98},
          {0xF0, 0x8F, 0x80, 0x80}};
}
template <>
std::vector<std::vector<U16>> Faults<U16>() {
  return {{0xD800}, {0xDBFF}, {0xDC00}, {0xDFFF}, {0xDC00, 0xD800}, {0xD800, 0xD800}};
}
template <>
std::vector<std::vector<U32>> Faults<U32>() {
  return {{0xD800}, {0xDFFF}, {0x110000}, {0xFFFFFFFF}, {0x10FFFF}, {0x80000000}};
}

template <class S, class D>
struct Run {
  ConvertResult result;
  std::ptrdiff_t consumed;
  std::ptrdiff_t written;
  std::vector<D> target;
};

// The target starts `offset` units into its buffer (the buffer's own start is 16-byte aligned).
template <class S, class D>
Run<S, D> Convert(AtFn<S, D> fn, Level level, const std::vector<S>& src, std::size_t room,
                  ConvertFlags mode, std::size_t offset = 0) {
  Run<S, D> run;
  run.target.assign(offset + room + 16, Canary<D>());
  const S* s = src.data();
  D* const start = run.target.data() + offset;
  D* d = start;
  run.result = fn(level, &s, src.data() + src.size(), &d, start + room, mode);
  run.consumed = s - src.data();
  run.written = d - start;
  return run;
}

// Where two targets first differ, for the failure message.
template <class T>
std::string FirstDifference(const std::vector<T>& a, const std::vector<T>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) {
      return "; targets differ at " + std::to_string(i) + ": " + std::to_string(a[i]) +
             " against " + std::to_string(b[i]);
    }
  }
  return "";
}
template <class S, class D>
void ExpectSame(AtFn<S, D> fn, Level level, const std::vector<S>& src, std::size_t room,
                ConvertFlags mode, const std::string& what, std::size_t offset = 0) {
  const Run<S, D> ref = Convert(fn, Level::kScalar, src, room, mode, offset);
  const Run<S, D> got = Convert(fn, level, src, room, mode, offset);
  const bool same = ref.result == got.result && ref.consumed == got.consumed &&
                    ref.written == got.written && ref.target == got.target;
  EXPECT_TRUE(same) << what << ": level " << vesk::unicode::LevelName(level) << ", " << src.size()
                    << " units, room " << room << ", target offset " << offset << ", mode "
                    << int(mode) << "; scalar " << ref.result << "/" << ref.consumed << "/"
                    << ref.written << ", fast " << got.result << "/" << got.consumed << "/"
                    << got.written << FirstDifference(ref.target, got.target);
}

// Rooms that matter for one source: none, one, the exact need, one short of it, random, ample.
template <class S, class D>
std::vector<std::size_t> Rooms(AtFn<S, D> fn, const std::vector<S>& src, std::mt19937& rng) {
  const std::size_t ample = src.size() * 4 + 8;
  const Run<S, D> full = Convert(fn, Level::kScalar, src, ample, ConvertLenient);
  const std::size_t exact = static_cast<std::size_t>(full.written);
  std::vector<std::size_t> rooms = {0, 1, exact, ample, exact / 2};
  if (exact > 0) rooms.push_back(exact - 1);
  rooms.push_back(rng() % (exact + 1));
  return rooms;
}

template <class S, class D>
void Differential(AtFn<S, D> fn, Level level, std::uint32_t seed) {
  std::mt19937 rng(seed);
  const std::size_t sizes[] = {1,  4,  7,  8,  9,   15,  16,  17,  31,  32,  33,  40,  63,  64, 65,
                               67, 95, 96, 97, 100, 127, 128, 129, 255, 256, 257, 511, 512, 513};
  for (Profile p : kProfiles) {
    for (std::size_t n : sizes) {
      const std::vector<S> src = Encode<S>(RandomText(rng, p, n));
      for (std::size_t room : Rooms(fn, src, rng)) {
        for (ConvertFlags mode : {ConvertStrict, ConvertLenient}) {
          ExpectSame(fn, level, src, room, mode, "valid text");
        }
      }
    }
  }
  // Random units: mostly ill-formed, with the values that matter over-represented.
  for (int i = 0; i < 300; ++i) {
    std::vector<S> src(rng() % 200);
    for (S& u : src) {
      const unsigned r = rng() % 4;
      u = static_cast<S>(r == 0 ? rng() % 0x80 : r == 1 ? 0xD800 + rng() % 0x800 : rng());
    }
    for (std::size_t room : Rooms(fn, src, rng)) {
      for (ConvertFlags mode : {ConvertStrict, ConvertLenient}) {
        ExpectSame(fn, level, src, room, mode, "random units");
      }
    }
  }
}

template <class S, class D>
void PlantedFaults(AtFn<S, D> fn, Level level, std::uint32_t seed) {
  std::mt19937 rng(seed);
  // Offsets around the 16-, 32- and 64-unit block edges (the widest steps take 64 units at a
  // time, windows of 32 bytes advance by 28 to 31) and further on.
  std::vector<std::size_t> offsets;
  for (std::size_t edge : {0, 16, 32, 48, 64, 96, 128, 192, 256}) {
    for (std::size_t k = edge > 4 ? edge - 4 : 0; k <= edge + 4; ++k) offsets.push_back(k);
  }
  for (Profile p : {Profile::kAscii, Profile::kCyrillic, Profile::kCjk, Profile::kCjkRuns,
                    Profile::kMixed, Profile::kRuns}) {
    const std::vector<S> base = Encode<S>(RandomText(rng, p, 300));
    for (const std::vector<S>& fault : Faults<S>()) {
      for (std::size_t at : offsets) {
        if (at >= base.size()) continue;
        // The fault replaces units from `at` on; also as the very end of the source.
        std::vector<S> src = base;
        for (std::size_t k = 0; k < fault.size() && at + k < src.size(); ++k)
          src[at + k] = fault[k];
        std::vector<S> cut(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(at));
        cut.insert(cut.end(), fault.begin(), fault.end());
        for (ConvertFlags mode : {ConvertStrict, ConvertLenient}) {
          ExpectSame(fn, level, src, src.size() * 4, mode, "planted fault");
          ExpectSame(fn, level, src, at + rng() % 16, mode, "planted fault, small target");
          ExpectSame(fn, level, cut, cut.size() * 4, mode, "fault at the end");
        }
      }
      // The source cut at every offset near the edges (truncation inside characters).
      for (std::size_t at : offsets) {
        if (at > base.size()) continue;
        const std::vector<S> cut(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(at));
        ExpectSame(fn, level, cut, cut.size() * 4, ConvertStrict, "cut source");
      }
    }
  }
}

// Pairs, lone halves and other units at every position across the 32- and 64-unit block edges,
// alone in three-byte BMP text, the text also ending there: a pair cut by a block's end is
// completed by the next block, or left whole to the scalar core where the source, the target or
// the next block stops first. The text is long enough for the runs that start after several
// blocks of BMP text and then take 64 units a round, and for the steps that take three-byte
// characters only after several rounds of them.
template <class S, class D>
void PairsAcrossEdges(AtFn<S, D> fn, Level level, const std::vector<std::vector<S>>& planted) {
  for (const std::vector<S>& units : planted) {
    for (std::size_t at = 0; at < 330; ++at) {
      std::vector<S> src(340, static_cast<S>(0x4E2D));
      std::copy(units.begin(), units.end(), src.begin() + static_cast<std::ptrdiff_t>(at));
      std::vector<S> cut(src.begin(), src.begin() + static_cast<std::ptrdiff_t>(at));
      cut.insert(cut.end(), units.begin(), units.end());
      for (ConvertFlags mode : {ConvertStrict, ConvertLenient}) {
        for (std::size_t room : {std::size_t{680}, at, at + 1}) {
          ExpectSame(fn, level, src, room, mode, "planted pair");
          ExpectSame(fn, level, cut, room, mode, "planted pair at the end");
        }
      }
    }
  }
}

// UTF-8 cut at every length around the 64-byte block edges, and every fault planted at every
// position of the first block and the start of the second, in texts of one character length
// (every block then has the most or the fewest characters its steps allow) and of mixed
// lengths. Blocks are taken only when well formed up to a character cut at their end, and need
// 16 bytes of source beyond them and room for 64 units (AVX-512) or 80 (AVX2).
template <class D>
void Utf8BlockEdges(AtFn<U8, D> fn, Level level, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::vector<std::uint32_t>> texts;
  for (std::uint32_t lo : {0x41u, 0x410u, 0x4E00u, 0x1F600u}) {
    std::vector<std::uint32_t> cps(260);
    for (std::uint32_t& c : cps) c = lo + rng() % 0x20;
    texts.push_back(cps);
  }
  std::vector<std::uint32_t> alternating;
  for (int i = 0; i < 130; ++i) {
    alternating.push_back(0x20);
    alternating.push_back(0x4E00 + rng() % 0x100);
  }
  texts.push_back(alternating);
  for (Profile p : {Profile::kLatin, Profile::kCjk, Profile::kEmoji, Profile::kMixed})
    texts.push_back(RandomText(rng, p, 260));
  for (const std::vector<std::uint32_t>& cps : texts) {
    const std::vector<U8> text = ToUtf8(cps);
    for (std::size_t edge : {64, 80, 128, 144, 192}) {
      for (std::size_t n = edge - 3; n <= edge + 3; ++n) {
        const std::vector<U8> src(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
        for (ConvertFlags mode : {ConvertStrict, ConvertLenient}) {
          for (std::size_t room : {n, n / 2, std::size_t{63}, std::size_t{64}, std::size_t{70},
                                   std::size_t{72}, std::size_t{73}}) {
            ExpectSame(fn, level, src, room, mode, "cut at a block edge");
          }
        }
      }
    }
    for (const std::vector<U8>& fault : Faults<U8>()) {
      for (std::size_t at = 0; at < 84; ++at) {
        std::vector<U8> src(text.begin(), text.begin() + 200);
        for (std::size_t k = 0; k < fault.size(); ++k) src[at + k] = fault[k];
        for (ConvertFlags mode : {ConvertStrict, ConvertLenient}) {
          ExpectSame(fn, level, src, src.size() * 4, mode, "fault in a block");
        }
      }
    }
  }
}

// Targets at every unit offset of a 32-byte line: runs store from the line's next boundary,
// and steps store whole vectors past their units and put back what was there. Texts of every
// profile around the widths where runs start, with a fault planted at a random position, into
// the exact room, one unit less and ample room.
template <class S, class D>
void TargetOffsets(AtFn<S, D> fn, Level level, std::uint32_t seed) {
  std::mt19937 rng(seed);
  const std::vector<std::vector<S>> faults = Faults<S>();
  for (std::size_t offset = 0; offset < 32 / sizeof(D); ++offset) {
    for (Profile p : kProfiles) {
      for (std::size_t n : {std::size_t{64}, std::size_t{160}, std::size_t{300}}) {
        std::vector<S> src = Encode<S>(RandomText(rng, p, n));
        for (int variant = 0; variant < 2; ++variant) {
          if (variant == 1) {
            const std::vector<S>& fault = faults[rng() % faults.size()];
            const std::size_t at = rng() % src.size();
            for (std::size_t k = 0; k < fault.size() && at + k < src.size(); ++k)
              src[at + k] = fault[k];
          }
          const std::size_t exact = static_cast<std::size_t>(
              Convert(fn, Level::kScalar, src, src.size() * 4 + 8, ConvertLenient).written);
          for (std::size_t room : {exact, exact > 0 ? exact - 1 : 0, src.size() * 4 + 8}) {
            for (ConvertFlags mode : {ConvertStrict, ConvertLenient}) {
              ExpectSame(fn, level, src, room, mode, "target offset", offset);
            }
          }
        }
      }
    }
  }
}

// Conversions in pieces: the target refilled with `room` units call after call until the
// source is done or a call stops for anything but a full target.
template <class S, class D>
struct Pieces {
  std::vector<ConvertResult> results;
  std::vector<std::ptrdiff_t> consumed;
  std::vector<D> target;
};
template <class S, class D>
Pieces<S, D> ConvertInPieces(AtFn<S, D> fn, Level level, const std::vector<S>& src,
                             std::size_t room, ConvertFlags mode) {
  Pieces<S, D> out;
  const S* s = src.data();
  const S* const se = src.data() + src.size();
  std::vector<D> buf(room + 16);
  for (;;) {
    std::fill(buf.begin(), buf.end(), Canary<D>());
    D* d = buf.data();
    const ConvertResult r = fn(level, &s, se, &d, buf.data() + room, mode);
    out.results.push_back(r);
    out.consumed.push_back(s - src.data());
    // What the call wrote, and the canaries after it.
    out.target.insert(out.target.end(), buf.data(), d + 16);
    if (r != ConvertTargetFull || d == buf.data()) break;
  }
  return out;
}

// Long stretches that a level's kernels leave to the scalar core, which then takes ever longer
// stretches of its own before it tries a kernel again: emoji (below the widest levels), and
// emoji between lone surrogates (lenient), with ASCII between them that the kernels take,
// which brings the stretches back to their shortest. Around where the stretches end, from
// every unit on: a fault planted, or the source cut; and the whole text into small targets
// refilled call after call.
template <class S, class D>
void ScalarStretches(AtFn<S, D> fn, Level level, std::uint32_t seed) {
  std::mt19937 rng(seed);
  const std::vector<std::vector<S>> faults = Faults<S>();
  for (bool lone : {false, true}) {
    if (lone && sizeof(S) == 1) continue;  // UTF-8 has no lone surrogates
    // Characters appended until the text has `units` more source units.
    std::vector<std::uint32_t> cps;
    auto body = [&](std::size_t units) {
      const std::size_t until = Encode<S>(cps).size() + units;
      while (Encode<S>(cps).size() < until) {
        for (int i = 0; i < 16; ++i) {
          cps.push_back(lone && rng() % 4 == 0 ? 0xDC00 + rng() % 0x400 : 0x1F300 + rng() % 0x300);
        }
      }
    };
    body(3100);
    for (int i = 0; i < 200; ++i) cps.push_back('a' + rng() % 26);
    body(600);
    const std::vector<S> text = Encode<S>(cps);
    // Where stretches of 32, 64, 128, ... 1024 units, each right after the one before, end.
    std::vector<std::size_t> at;
    for (std::size_t end = 32, next = 64; end < 3100;
         end += next, next = std::min<std::size_t>(2 * next, 1024)) {
      for (std::size_t k = end - 12; k <= end + 12; ++k) at.push_back(k);
    }
    for (ConvertFlags mode : {ConvertStrict, ConvertLenient}) {
      ExpectSame(fn, level, text, text.size() * 4, mode, "long stretches");
      for (std::size_t k : at) {
        std::vector<S> src = text;
        const std::vector<S>& fault = faults[k % faults.size()];
        for (std::size_t j = 0; j < fault.size() && k + j < src.size(); ++j) src[k + j] = fault[j];
        ExpectSame(fn, level, src, src.size() * 4, mode, "fault after long stretches");
        const std::vector<S> cut(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(k));
        ExpectSame(fn, level, cut, cut.size() * 4, mode, "long stretches cut");
      }
      for (std::size_t room : {1, 16, 17, 40, 47, 48, 49, 64, 79, 80, 81, 127}) {
        const Pieces<S, D> ref = ConvertInPieces(fn, Level::kScalar, text, room, mode);
        const Pieces<S, D> got = ConvertInPieces(fn, level, text, room, mode);
        EXPECT_TRUE(ref.results == got.results && ref.consumed == got.consumed)
            << "refilled targets of " << room << ": level " << vesk::unicode::LevelName(level)
            << ", mode " << int(mode) << ", " << ref.results.size() << " calls against "
            << got.results.size();
        EXPECT_TRUE(ref.target == got.target)
            << "refilled targets of " << room << FirstDifference(ref.target, got.target);
      }
    }
  }
}

class ConvertFast : public ::testing::TestWithParam<Level> {};

TEST_P(ConvertFast, MatchesScalarOnValidAndRandomText) {
  using namespace vesk::unicode;
  const Level L = GetParam();
  Differential<U8, U16>(UTF8toUTF16At, L, 1);
  Differential<U8, U32>(UTF8toUTF32At, L, 2);
  Differential<U16, U8>(UTF16toUTF8At, L, 3);
  Differential<U32, U8>(UTF32toUTF8At, L, 4);
  Differential<U16, U32>(UTF16toUTF32At, L, 5);
  Differential<U32, U16>(UTF32toUTF16At, L, 6);
}

TEST_P(ConvertFast, MatchesScalarWithFaultsAtBlockEdges) {
  using namespace vesk::unicode;
  const Level L = GetParam();
  PlantedFaults<U8, U16>(UTF8toUTF16At, L, 11);
  PlantedFaults<U8, U32>(UTF8toUTF32At, L, 12);
  PlantedFaults<U16, U8>(UTF16toUTF8At, L, 13);
  PlantedFaults<U32, U8>(UTF32toUTF8At, L, 14);
  PlantedFaults<U16, U32>(UTF16toUTF32At, L, 15);
  PlantedFaults<U32, U16>(UTF32toUTF16At, L, 16);
}

TEST_P(ConvertFast, MatchesScalarAtUtf8BlockEdges) {
  using namespace vesk::unicode;
  const Level L = GetParam();
  Utf8BlockEdges<U16>(UTF8toUTF16At, L, 21);
  Utf8BlockEdges<U32>(UTF8toUTF32At, L, 22);
}

TEST_P(ConvertFast, MatchesScalarAcrossLongScalarStretches) {
  using namespace vesk::unicode;
  const Level L = GetParam();
  ScalarStretches<U8, U16>(UTF8toUTF16At, L, 51);
  ScalarStretches<U8, U32>(UTF8toUTF32At, L, 52);
  ScalarStretches<U16, U8>(UTF16toUTF8At, L, 53);
  ScalarStretches<U32, U8>(UTF32toUTF8At, L, 54);
  ScalarStretches<U16, U32>(UTF16toUTF32At, L, 55);
  ScalarStretches<U32, U16>(UTF32toUTF16At, L, 56);
}

TEST_P(ConvertFast, MatchesScalarWithPairsAtBlockEdges) {
  using namespace vesk::unicode;
  const Level L = GetParam();
  const std::vector<std::vector<U16>> u16 = {
      {0xD83D, 0xDE00}, {0xD83D, 0xDE00, 0xDBFF, 0xDFFF}, {0xD83D},
      {0xDE00},         {0xD83D, 0xD83D, 0xDE00},         {0x20},
      {0x3B1, 0x7FF}};
  PairsAcrossEdges<U16, U32>(UTF16toUTF32At, L, u16);
  PairsAcrossEdges<U16, U8>(UTF16toUTF8At, L, u16);
  const std::vector<std::vector<U32>> u32 = {{0x1F600}, {0x10000, 0x10FFFF}, {0xD83D}, {0x110000},
                                             {0x20},    {0x3B1, 0x7FF}};
  PairsAcrossEdges<U32, U16>(UTF32toUTF16At, L, u32);
  PairsAcrossEdges<U32, U8>(UTF32toUTF8At, L, u32);
}

TEST_P(ConvertFast, MatchesScalarAtEveryTargetOffset) {
  using namespace vesk::unicode;
  const Level L = GetParam();
  TargetOffsets<U8, U16>(UTF8toUTF16At, L, 41);
  TargetOffsets<U8, U32>(UTF8toUTF32At, L, 42);
  TargetOffsets<U16, U8>(UTF16toUTF8At, L, 43);
  TargetOffsets<U32, U8>(UTF32toUTF8At, L, 44);
  TargetOffsets<U16, U32>(UTF16toUTF32At, L, 45);
  TargetOffsets<U32, U16>(UTF32toUTF16At, L, 46);
}

INSTANTIATE_TEST_SUITE_P(Levels, ConvertFast, ::testing::ValuesIn(FastLevels()), LevelParamName);

// The AVX2 kernels that processors with microcoded bit deposits run, alternating with the scalar
// core as the converters alternate with a level's kernels; the scalar level is the real one.
template <class D>
ConvertResult WithoutDeposit(Level level, const U8** source, const U8* se, D** target, D* de,
                             ConvertFlags flags) {
  using namespace vesk::unicode;
  constexpr bool k16 = sizeof(D) == sizeof(U16);
  if (level == Level::kScalar) {
    if constexpr (k16) return UTF8toUTF16At(level, source, se, target, de, flags);
    if constexpr (!k16) return UTF8toUTF32At(level, source, se, target, de, flags);
  }
  const Kernels* k = Avx2KernelsWithoutDeposit();
  const U8* s = *source;
  D* d = *target;
  int r;
  for (;;) {
    if (se - s >= 16 && de - d >= 16) {
      if constexpr (k16) k->utf8to16(s, se, d, de);
      if constexpr (!k16) k->utf8to32(s, se, d, de);
    }
    if (s >= se) {
      r = ConvertOk;
      break;
    }
    // A stretch of the scalar core ends as the driver's do: a character cut at its end only
    // pauses it.
    const U8* stop = se - s > 32 ? s + 32 : se;
    if constexpr (k16) r = ScalarUTF8toUTF16(s, stop, d, de);
    if constexpr (!k16) r = ScalarUTF8toUTF32(s, stop, d, de);
    if (stop == se || (r != ConvertOk && r != ConvertSourceTruncated)) break;
  }
  *source = s;
  *target = d;
  return static_cast<ConvertResult>(r);
}

TEST(ConvertAvx2WithoutDeposit, MatchesScalar) {
  using namespace vesk::unicode;
  if (Avx2KernelsWithoutDeposit() == nullptr || !LevelAvailable(Level::kAvx2)) {
    GTEST_SKIP() << "no AVX2 kernels in this build or processor";
  }
  Differential<U8, U16>(WithoutDeposit<U16>, Level::kAvx2, 41);
  Differential<U8, U32>(WithoutDeposit<U32>, Level::kAvx2, 42);
  PlantedFaults<U8, U16>(WithoutDeposit<U16>, Level::kAvx2, 43);
  PlantedFaults<U8, U32>(WithoutDeposit<U32>, Level::kAvx2, 44);
  Utf8BlockEdges<U16>(WithoutDeposit<U16>, Level::kAvx2, 45);
  Utf8BlockEdges<U32>(WithoutDeposit<U32>, Level::kAvx2, 46);
}

// Long runs: outputs of several MiB take other store paths (past the caches) than short ones.
// ASCII or BMP text with a character of another kind every few hundred kilobytes, into targets
// at unit offsets across a 64-byte line, exactly as the scalar core gives.
template <class S, class D>
void LongRuns(AtFn<S, D> fn, Level level, std::uint32_t seed) {
  std::mt19937 rng(seed);
  // Past 8 MiB of output, in ASCII where the source or the target is UTF-8.
  std::vector<std::uint32_t> cps((std::size_t{17} << 19) / sizeof(D) + 4096);
  const bool ascii = sizeof(S) == 1 || sizeof(D) == 1;
  for (std::uint32_t& c : cps) c = ascii ? 0x20 + rng() % 0x5F : RandomBmp(rng, 0x20, 0xFFFF);
  for (std::size_t k = 0; k < 8; ++k) {
    cps[rng() % cps.size()] = 0x10000 + rng() % 0x100000;
    cps[rng() % cps.size()] = 0x80 + rng() % 0x780;
  }
  // The first run ends 40 units after its first 4096, just after it may turn to streaming stores.
  cps[4096 + 40] = ascii ? 0xE9 : 0x1F600;
  const std::vector<S> src = Encode<S>(cps);
  const std::size_t room = src.size() * 2 + 64;
  std::vector<D> ref(room), got(room);
  const std::size_t line = 64 / sizeof(D);
  const std::pair<std::size_t, ConvertFlags> runs[] = {{0, ConvertStrict},
                                                       {1, ConvertLenient},
                                                       {line / 2 - 1, ConvertStrict},
                                                       {line - 1, ConvertLenient}};
  for (const auto& [offset, mode] : runs) {
    std::fill(ref.begin(), ref.end(), Canary<D>());
    std::fill(got.begin(), got.end(), Canary<D>());
    const S* s1 = src.data();
    D* d1 = ref.data() + offset;
    const ConvertResult r1 =
        fn(Level::kScalar, &s1, src.data() + src.size(), &d1, ref.data() + room, mode);
    const S* s2 = src.data();
    D* d2 = got.data() + offset;
    const ConvertResult r2 = fn(level, &s2, src.data() + src.size(), &d2, got.data() + room, mode);
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(s2 - src.data(), s1 - src.data());
    EXPECT_EQ(d2 - got.data(), d1 - ref.data());
    EXPECT_TRUE(ref == got) << "offset " << offset << ", mode " << int(mode);
  }
}

class ConvertLong : public ::testing::TestWithParam<Level> {};

TEST_P(ConvertLong, SeveralMegabytes) {
  using namespace vesk::unicode;
  const Level L = GetParam();
  LongRuns<U8, U16>(UTF8toUTF16At, L, 31);
  LongRuns<U8, U32>(UTF8toUTF32At, L, 32);
  LongRuns<U16, U32>(UTF16toUTF32At, L, 33);
  LongRuns<U16, U8>(UTF16toUTF8At, L, 34);
  LongRuns<U32, U8>(UTF32toUTF8At, L, 35);
  LongRuns<U32, U16>(UTF32toUTF16At, L, 36);
}

INSTANTIATE_TEST_SUITE_P(Levels, ConvertLong, ::testing::ValuesIn(FastLevels()), LevelParamName);

// ---------------------------------------------------------------------------------------------
// Guard pages: the source ends, and the target ends, exactly where an inaccessible page begins.

template <class S, class D>
void GuardedRuns(AtFn<S, D> fn, Level level, std::uint32_t seed) {
  std::mt19937 rng(seed);
  for (Profile p : kProfiles) {
    for (std::size_t n :
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40, 63, 64, 65, 100, 129, 257}) {
      std::vector<S> text = Encode<S>(RandomText(rng, p, n));
      if (p == Profile::kEdges && !text.empty()) text.back() = static_cast<S>(rng());
      guarded::Region src_mem(text.size() * sizeof(S));
      ASSERT_TRUE(src_mem.ok());
      S* src = reinterpret_cast<S*>(src_mem.start());
      if (!text.empty()) std::memcpy(src, text.data(), text.size() * sizeof(S));
      const Run<S, D> full = Convert(fn, Level::kScalar, text, text.size() * 4 + 4, ConvertLenient);
      const std::size_t exact = static_cast<std::size_t>(full.written);
      for (std::size_t room : {exact, exact + 1, exact > 0 ? exact - 1 : 0, exact / 2}) {
        for (ConvertFlags mode : {ConvertStrict, ConvertLenient}) {
          guarded::Region dst_mem(room * sizeof(D));
          ASSERT_TRUE(dst_mem.ok());
          D* dst = reinterpret_cast<D*>(dst_mem.start());
          const S* s = src;
          D* d = dst;
          const ConvertResult r = fn(level, &s, src + text.size(), &d, dst + room, mode);
          const Run<S, D> ref = Convert(fn, Level::kScalar, text, room, mode);
          EXPECT_EQ(r, ref.result);
          EXPECT_EQ(s - src, ref.consumed);
          ASSERT_EQ(d - dst, ref.written);
          for (std::ptrdiff_t i = 0; i < ref.written; ++i) ASSERT_EQ(dst[i], ref.target[i]);
        }
      }
    }
  }
}

class ConvertGuarded : public ::testing::TestWithParam<Level> {};

TEST_P(ConvertGuarded, NothingReadOrWrittenPastTheEnds) {
  using namespace vesk::unicode;
  const Level L = GetParam();
  GuardedRuns<U8, U16>(UTF8toUTF16At, L, 21);
  GuardedRuns<U8, U32>(UTF8toUTF32At, L, 22);
  GuardedRuns<U16, U8>(UTF16toUTF8At, L, 23);
  GuardedRuns<U32, U8>(UTF32toUTF8At, L, 24);
  GuardedRuns<U16, U32>(UTF16toUTF32At, L, 25);
  GuardedRuns<U32, U16>(UTF32toUTF16At, L, 26);
}

INSTANTIATE_TEST_SUITE_P(Levels, ConvertGuarded, ::testing::ValuesIn(AvailableLevels()),
                         LevelParamName);

}  // namespace
