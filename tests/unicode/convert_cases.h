// Case tables for the six converters and a runner that checks one converter against a table:
// result, final source offset, units written, and that the target units after the returned
// cursor (a canary-filled tail, up to and past the target end) stay untouched.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <vesk/unicode/convert.h>

namespace convert_cases {

constexpr int kBothModes = -1;     // the case holds for modes 0, 1, 2 and 0xFFFFFFFF alike
constexpr int kLenientModes = -2;  // the case holds for modes 1, 2 and 0xFFFFFFFF
constexpr std::size_t kAmple = 64;

template <class S, class D>
struct Case {
  const char* name;
  std::vector<S> source;
  std::size_t room;  // target units that may be written
  int mode;          // 0, 1, kBothModes or kLenientModes
  ConvertResult result;
  std::size_t consumed;  // final source offset
  std::vector<D> written;
};

template <class S, class D>
using Converter = ConvertResult (*)(const S**, const S*, D**, D*, ConvertFlags);

template <class D>
constexpr D Canary() {
  return static_cast<D>(0xA5A5A5A5u);
}

inline std::vector<ConvertFlags> ModesOf(int mode) {
  if (mode == kBothModes) {
    return {ConvertStrict, ConvertLenient, static_cast<ConvertFlags>(2),
            static_cast<ConvertFlags>(-1)};
  }
  if (mode == kLenientModes) {
    return {ConvertLenient, static_cast<ConvertFlags>(2), static_cast<ConvertFlags>(-1)};
  }
  return {static_cast<ConvertFlags>(mode)};
}

template <class S, class D, class Fn>
void RunCase(Fn fn, const Case<S, D>& c) {
  for (ConvertFlags mode : ModesOf(c.mode)) {
    SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(static_cast<int>(mode)));
    std::vector<S> src = c.source;
    std::vector<D> dst(c.room + 8, Canary<D>());
    const S* s = src.data();
    const S* se = src.data() + src.size();
    D* d = dst.data();
    D* de = dst.data() + c.room;
    const ConvertResult r = fn(&s, se, &d, de, mode);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(static_cast<std::size_t>(s - src.data()), c.consumed);
    ASSERT_EQ(static_cast<std::size_t>(d - dst.data()), c.written.size());
    for (std::size_t i = 0; i < c.written.size(); ++i) {
      EXPECT_EQ(static_cast<std::uint32_t>(dst[i]), static_cast<std::uint32_t>(c.written[i]))
          << "unit " << i;
    }
    for (std::size_t i = c.written.size(); i < dst.size(); ++i) {
      EXPECT_EQ(dst[i], Canary<D>()) << "unit " << i << " after the cursor was written";
    }
    EXPECT_EQ(src, c.source) << "the source was changed";
  }
}

template <class S, class D, class Fn>
void RunCases(Fn fn, const std::vector<Case<S, D>>& cases) {
  for (const auto& c : cases) RunCase(fn, c);
}

// The same case behind a run of `prefix` ASCII letters with room for them: every converter
// takes a letter as one unit to one unit, so the result stays, the source offset and the
// units written grow by `prefix`. Long enough a run sends the fast kernels ahead of the case.
template <class S, class D>
Case<S, D> BehindAscii(const Case<S, D>& c, std::size_t prefix) {
  Case<S, D> shifted = c;
  shifted.source.assign(prefix, static_cast<S>(0x61));
  shifted.source.insert(shifted.source.end(), c.source.begin(), c.source.end());
  shifted.room = c.room + prefix;
  shifted.consumed = c.consumed + prefix;
  shifted.written.assign(prefix, static_cast<D>(0x61));
  shifted.written.insert(shifted.written.end(), c.written.begin(), c.written.end());
  return shifted;
}

// Every case behind ASCII runs that end before, at and after the kernels' block sizes.
template <class S, class D, class Fn>
void RunCasesBehindAscii(Fn fn, const std::vector<Case<S, D>>& cases) {
  for (std::size_t prefix : {15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 100u, 129u}) {
    SCOPED_TRACE("behind " + std::to_string(prefix) + " letters");
    for (const auto& c : cases) RunCase(fn, BehindAscii(c, prefix));
  }
}

// A source end before the source cursor: ConvertOk, nothing written, both cursors kept.
template <class S, class D, class Fn>
void CheckSourceEndBeforeCursor(Fn fn) {
  std::vector<S> src(4, static_cast<S>(0x41));
  std::vector<D> dst(4, Canary<D>());
  const S* s = src.data() + 3;
  D* d = dst.data();
  for (ConvertFlags mode : ModesOf(kBothModes)) {
    EXPECT_EQ(fn(&s, src.data() + 1, &d, dst.data() + 4, mode), ConvertOk);
    EXPECT_EQ(s, src.data() + 3);
    EXPECT_EQ(d, dst.data());
    EXPECT_EQ(fn(&s, src.data() + 1, &d, dst.data(), mode), ConvertOk);
    EXPECT_EQ(s, src.data() + 3);
    EXPECT_EQ(d, dst.data());
  }
  for (const D& u : dst) EXPECT_EQ(u, Canary<D>());
}

// A target end before the target cursor counts as no room at all.
template <class S, class D, class Fn>
void CheckTargetEndBeforeCursor(Fn fn, ConvertResult expected) {
  std::vector<S> src(40, static_cast<S>(0x41));
  std::vector<D> dst(40, Canary<D>());
  const S* s = src.data();
  D* d = dst.data() + 20;
  EXPECT_EQ(fn(&s, src.data() + src.size(), &d, dst.data() + 2, ConvertStrict), expected);
  EXPECT_EQ(s, src.data());
  EXPECT_EQ(d, dst.data() + 20);
  for (const D& u : dst) EXPECT_EQ(u, Canary<D>());
}

using U8 = VeskUTF8;
using U16 = VeskUTF16;
using U32 = VeskUTF32;

inline std::vector<Case<U8, U16>> Utf8To16Cases() {
  return {
      {"empty", {}, 0, kBothModes, ConvertOk, 0, {}},
      {"empty source, room", {}, 4, kBothModes, ConvertOk, 0, {}},
      {"ascii", {0x41, 0x42}, kAmple, kBothModes, ConvertOk, 2, {0x41, 0x42}},
      {"zero unit", {0x00, 0x41}, kAmple, kBothModes, ConvertOk, 2, {0x0000, 0x41}},
      {"mixed",
       {0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80},
       kAmple,
       kBothModes,
       ConvertOk,
       7,
       {0x41, 0xE9, 0xD83D, 0xDE00}},
      {"exact fit",
       {0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80},
       4,
       kBothModes,
       ConvertOk,
       7,
       {0x41, 0xE9, 0xD83D, 0xDE00}},
      {"exact fit minus one",
       {0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80},
       3,
       kBothModes,
       ConvertTargetFull,
       3,
       {0x41, 0xE9}},
      {"room 1", {0x41, 0xC3, 0xA9}, 1, kBothModes, ConvertTargetFull, 1, {0x41}},
      {"room 0", {0x41}, 0, kBothModes, ConvertTargetFull, 0, {}},
      {"max into 2", {0xF4, 0x8F, 0xBF, 0xBF}, 2, kBothModes, ConvertOk, 4, {0xDBFF, 0xDFFF}},
      {"max into 1", {0xF4, 0x8F, 0xBF, 0xBF}, 1, kBothModes, ConvertTargetFull, 0, {}},
      {"three-byte",
       {0xE2, 0x82, 0xAC, 0xEF, 0xBF, 0xBF},
       kAmple,
       kBothModes,
       ConvertOk,
       6,
       {0x20AC, 0xFFFF}},
      {"bom", {0xEF, 0xBB, 0xBF, 0x41}, kAmple, kBothModes, ConvertOk, 4, {0xFEFF, 0x41}},
      {"smallest forms",
       {0xC2, 0x80, 0xE0, 0xA0, 0x80, 0xF0, 0x90, 0x80, 0x80},
       kAmple,
       kBothModes,
       ConvertOk,
       9,
       {0x80, 0x800, 0xD800, 0xDC00}},
      {"edge of surrogates",
       {0xED, 0x9F, 0xBF, 0xEE, 0x80, 0x80},
       kAmple,
       kBothModes,
       ConvertOk,
       6,
       {0xD7FF, 0xE000}},
      {"truncated before ill-formed",
       {0x61, 0xE0, 0x41},
       kAmple,
       kBothModes,
       ConvertSourceTruncated,
       1,
       {0x61}},
      {"ill-formed", {0x61, 0xE0, 0x41, 0x42}, kAmple, kBothModes, ConvertSourceIllegal, 1, {0x61}},
      {"continuation as lead",
       {0x61, 0x80, 0x62},
       kAmple,
       kBothModes,
       ConvertSourceIllegal,
       1,
       {0x61}},
      {"overlong C0", {0xC0, 0x80}, kAmple, kBothModes, ConvertSourceIllegal, 0, {}},
      {"overlong C1", {0xC1, 0xBF}, kAmple, kBothModes, ConvertSourceIllegal, 0, {}},
      {"overlong E0", {0xE0, 0x9F, 0xBF}, kAmple, kBothModes, ConvertSourceIllegal, 0, {}},
      {"overlong F0", {0xF0, 0x8F, 0xBF, 0xBF}, kAmple, kBothModes, ConvertSourceIllegal, 0, {}},
      {"encoded surrogate", {0xED, 0xA0, 0x80}, kAmple, kBothModes, ConvertSourceIllegal, 0, {}},
      {"above max", {0xF4, 0x90, 0x80, 0x80}, kAmple, kBothModes, ConvertSourceIllegal, 0, {}},
      {"lead F5", {0xF5, 0x80, 0x80, 0x80}, kAmple, kBothModes, ConvertSourceIllegal, 0, {}},
      {"five-byte form",
       {0xF8, 0x88, 0x80, 0x80, 0x80},
       kAmple,
       kBothModes,
       ConvertSourceIllegal,
       0,
       {}},
      {"five-byte form cut", {0xF8, 0x88, 0x80}, kAmple, kBothModes, ConvertSourceTruncated, 0, {}},
      {"FF alone", {0xFF}, kAmple, kBothModes, ConvertSourceTruncated, 0, {}},
      {"FF and five",
       {0xFF, 0x41, 0x41, 0x41, 0x41, 0x41},
       kAmple,
       kBothModes,
       ConvertSourceIllegal,
       0,
       {}},
      {"FF and four",
       {0xFF, 0x41, 0x41, 0x41, 0x41},
       kAmple,
       kBothModes,
       ConvertSourceTruncated,
       0,
       {}},
      {"bad second byte", {0xC2, 0x41}, kAmple, kBothModes, ConvertSourceIllegal, 0, {}},
      {"bad second byte C0", {0xC2, 0xC0}, kAmple, kBothModes, ConvertSourceIllegal, 0, {}},
      {"bad third byte", {0xE1, 0x80, 0x41}, kAmple, kBothModes, ConvertSourceIllegal, 0, {}},
      {"bad fourth byte",
       {0xF1, 0x80, 0x80, 0xC0},
       kAmple,
       kBothModes,
       ConvertSourceIllegal,
       0,
       {}},
      {"room 0 ascii", {0x41}, 0, kBothModes, ConvertTargetFull, 0, {}},
      {"room 0 ill-formed", {0x80}, 0, kBothModes, ConvertSourceIllegal, 0, {}},
      {"room 0 truncated", {0xE0}, 0, kBothModes, ConvertSourceTruncated, 0, {}},
      {"four-byte cut",
       {0x41, 0xF0, 0x9F, 0x98},
       kAmple,
       kBothModes,
       ConvertSourceTruncated,
       1,
       {0x41}},
      {"two-byte cut", {0x41, 0xC3}, kAmple, kBothModes, ConvertSourceTruncated, 1, {0x41}},
  };
}

inline std::vector<Case<U8, U32>> Utf8To32Cases() {
  return {
      {"empty", {}, 0, kBothModes, ConvertOk, 0, {}},
      {"mixed",
       {0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80},
       kAmple,
       kBothModes,
       ConvertOk,
       7,
       {0x41, 0xE9, 0x1F600}},
      {"exact fit",
       {0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80},
       3,
       kBothModes,
       ConvertOk,
       7,
       {0x41, 0xE9, 0x1F600}},
      {"exact fit minus one",
       {0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80},
       2,
       kBothModes,
       ConvertTargetFull,
       3,
       {0x41, 0xE9}},
      {"room 1", {0x41, 0x42}, 1, kBothModes, ConvertTargetFull, 1, {0x41}},
      {"room 0", {0x41}, 0, kBothModes, ConvertTargetFull, 0, {}},
      {"max into 1", {0xF4, 0x8F, 0xBF, 0xBF}, 1, kBothModes, ConvertOk, 4, {0x10FFFF}},
      {"zero unit", {0x00}, kAmple, kBothModes, ConvertOk, 1, {0}},
      {"truncated", {0x61, 0xE1, 0x80}, kAmple, kBothModes, ConvertSourceTruncated, 1, {0x61}},
      {"ill-formed", {0x61, 0xE1, 0x80, 0xC0}, kAmple, kBothModes, ConvertSourceIllegal, 1, {0x61}},
      {"encoded surrogate", {0xED, 0xBF, 0xBF}, kAmple, kBothModes, ConvertSourceIllegal, 0, {}},
      {"FF alone", {0xFF}, kAmple, kBothModes, ConvertSourceTruncated, 0, {}},
      {"room 0 ill-formed", {0xC0, 0x80}, 0, kBothModes, ConvertSourceIllegal, 0, {}},
      {"room 0 truncated", {0xF0, 0x9F}, 0, kBothModes, ConvertSourceTruncated, 0, {}},
  };
}

inline std::vector<Case<U16, U8>> Utf16To8Cases() {
  const std::vector<U16> sample = {0x0041, 0x00E9, 0x20AC, 0xD83D, 0xDE00};
  const std::vector<U8> encoded = {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80};
  return {
      {"empty", {}, 0, kBothModes, ConvertOk, 0, {}},
      {"sample", sample, 10, kBothModes, ConvertOk, 5, encoded},
      {"sample ample", sample, kAmple, kBothModes, ConvertOk, 5, encoded},
      {"sample into 9",
       sample,
       9,
       kBothModes,
       ConvertTargetFull,
       3,
       {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}},
      {"sample into 6",
       sample,
       6,
       kBothModes,
       ConvertTargetFull,
       3,
       {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}},
      {"sample into 1", sample, 1, kBothModes, ConvertTargetFull, 1, {0x41}},
      {"room 0", {0x41}, 0, kBothModes, ConvertTargetFull, 0, {}},
      {"three-byte into 2", {0x20AC}, 2, kBothModes, ConvertTargetFull, 0, {}},
      {"zero unit", {0x0000, 0x0041}, kAmple, kBothModes, ConvertOk, 2, {0x00, 0x41}},
      {"truncated", {0x0061, 0xD800}, kAmple, kBothModes, ConvertSourceTruncated, 1, {0x61}},
      {"truncated room 0", {0xD800}, 0, kBothModes, ConvertSourceTruncated, 0, {}},
      {"unpaired high lenient",
       {0xD800, 0x0061},
       kAmple,
       kLenientModes,
       ConvertOk,
       2,
       {0xED, 0xA0, 0x80, 0x61}},
      {"unpaired high strict",
       {0xD800, 0x0061},
       kAmple,
       ConvertStrict,
       ConvertSourceIllegal,
       0,
       {}},
      {"unpaired low lenient",
       {0x0061, 0xDC00, 0x0062},
       kAmple,
       kLenientModes,
       ConvertOk,
       3,
       {0x61, 0xED, 0xB0, 0x80, 0x62}},
      {"unpaired low strict",
       {0x0061, 0xDC00, 0x0062},
       kAmple,
       ConvertStrict,
       ConvertSourceIllegal,
       1,
       {0x61}},
      {"unpaired low strict room 0", {0xDC00}, 0, ConvertStrict, ConvertSourceIllegal, 0, {}},
      {"two highs lenient",
       {0xD800, 0xD800},
       kAmple,
       kLenientModes,
       ConvertSourceTruncated,
       1,
       {0xED, 0xA0, 0x80}},
      {"max pair", {0xDBFF, 0xDFFF}, kAmple, kBothModes, ConvertOk, 2, {0xF4, 0x8F, 0xBF, 0xBF}},
      {"pair into 3", {0xDBFF, 0xDFFF}, 3, kBothModes, ConvertTargetFull, 0, {}},
      {"FFFF", {0xFFFF}, kAmple, kBothModes, ConvertOk, 1, {0xEF, 0xBF, 0xBF}},
      {"length edges",
       {0x07FF, 0x0800},
       kAmple,
       kBothModes,
       ConvertOk,
       2,
       {0xDF, 0xBF, 0xE0, 0xA0, 0x80}},
      {"7F 80", {0x007F, 0x0080}, kAmple, kBothModes, ConvertOk, 2, {0x7F, 0xC2, 0x80}},
      {"DFFF lenient", {0xDFFF}, kAmple, kLenientModes, ConvertOk, 1, {0xED, 0xBF, 0xBF}},
  };
}

inline std::vector<Case<U32, U8>> Utf32To8Cases() {
  return {
      {"empty", {}, 0, kBothModes, ConvertOk, 0, {}},
      {"above max recorded",
       {0x41, 0x110000, 0x42},
       10,
       kBothModes,
       ConvertSourceIllegal,
       3,
       {0x41, 0xEF, 0xBF, 0xBD, 0x42}},
      {"above max then full", {0x41, 0x110000, 0x42}, 3, kBothModes, ConvertTargetFull, 1, {0x41}},
      {"recorded then full",
       {0x41, 0x110000, 0x42},
       4,
       kBothModes,
       ConvertTargetFull,
       2,
       {0x41, 0xEF, 0xBF, 0xBD}},
      {"exact fit recorded",
       {0x41, 0x110000, 0x42},
       5,
       kBothModes,
       ConvertSourceIllegal,
       3,
       {0x41, 0xEF, 0xBF, 0xBD, 0x42}},
      {"surrogate strict",
       {0x41, 0xD800, 0x42},
       kAmple,
       ConvertStrict,
       ConvertSourceIllegal,
       1,
       {0x41}},
      {"surrogate lenient",
       {0x41, 0xD800, 0x42},
       kAmple,
       kLenientModes,
       ConvertOk,
       3,
       {0x41, 0xED, 0xA0, 0x80, 0x42}},
      {"max and FFFFFFFF",
       {0x10FFFF, 0xFFFFFFFF},
       kAmple,
       kLenientModes,
       ConvertSourceIllegal,
       2,
       {0xF4, 0x8F, 0xBF, 0xBF, 0xEF, 0xBF, 0xBD}},
      {"surrogate strict room 0", {0xD800}, 0, ConvertStrict, ConvertSourceIllegal, 0, {}},
      {"above max room 0", {0x110000}, 0, ConvertStrict, ConvertTargetFull, 0, {}},
      {"room 0", {0x41}, 0, kBothModes, ConvertTargetFull, 0, {}},
      {"room 1", {0x41, 0x42}, 1, kBothModes, ConvertTargetFull, 1, {0x41}},
      {"four-byte into 3", {0x1F600}, 3, kBothModes, ConvertTargetFull, 0, {}},
      {"four-byte exact", {0x1F600}, 4, kBothModes, ConvertOk, 1, {0xF0, 0x9F, 0x98, 0x80}},
      {"zero unit", {0x0, 0x7F, 0x80}, kAmple, kBothModes, ConvertOk, 3, {0x00, 0x7F, 0xC2, 0x80}},
  };
}

inline std::vector<Case<U16, U32>> Utf16To32Cases() {
  const std::vector<U16> sample = {0x0041, 0xD83D, 0xDE00, 0x0042};
  return {
      {"empty", {}, 0, kBothModes, ConvertOk, 0, {}},
      {"sample", sample, kAmple, kBothModes, ConvertOk, 4, {0x41, 0x1F600, 0x42}},
      {"sample exact", sample, 3, kBothModes, ConvertOk, 4, {0x41, 0x1F600, 0x42}},
      {"sample into 2", sample, 2, kBothModes, ConvertTargetFull, 3, {0x41, 0x1F600}},
      {"sample into 1", sample, 1, kBothModes, ConvertTargetFull, 1, {0x41}},
      {"room 0", {0x41}, 0, kBothModes, ConvertTargetFull, 0, {}},
      {"truncated", {0x0061, 0xD800}, kAmple, kBothModes, ConvertSourceTruncated, 1, {0x61}},
      {"truncated room 0", {0xD800}, 0, kBothModes, ConvertSourceTruncated, 0, {}},
      {"unpaired high lenient",
       {0xD800, 0x0061},
       kAmple,
       kLenientModes,
       ConvertOk,
       2,
       {0xD800, 0x61}},
      {"unpaired high strict",
       {0xD800, 0x0061},
       kAmple,
       ConvertStrict,
       ConvertSourceIllegal,
       0,
       {}},
      {"unpaired low lenient",
       {0xDC00, 0x0061},
       kAmple,
       kLenientModes,
       ConvertOk,
       2,
       {0xDC00, 0x61}},
      {"unpaired low strict",
       {0x0061, 0xDC00},
       kAmple,
       ConvertStrict,
       ConvertSourceIllegal,
       1,
       {0x61}},
      {"unpaired low strict room 0", {0xDC00}, 0, ConvertStrict, ConvertSourceIllegal, 0, {}},
      {"high then pair lenient",
       {0xD800, 0xD800, 0xDC00},
       kAmple,
       kLenientModes,
       ConvertOk,
       3,
       {0xD800, 0x10000}},
      {"zero unit", {0x0000}, kAmple, kBothModes, ConvertOk, 1, {0}},
  };
}

inline std::vector<Case<U32, U16>> Utf32To16Cases() {
  return {
      {"empty", {}, 0, kBothModes, ConvertOk, 0, {}},
      {"sample",
       {0x41, 0x1F600, 0x42},
       kAmple,
       kBothModes,
       ConvertOk,
       3,
       {0x41, 0xD83D, 0xDE00, 0x42}},
      {"sample exact",
       {0x41, 0x1F600, 0x42},
       4,
       kBothModes,
       ConvertOk,
       3,
       {0x41, 0xD83D, 0xDE00, 0x42}},
      {"sample into 2", {0x41, 0x1F600, 0x42}, 2, kBothModes, ConvertTargetFull, 1, {0x41}},
      {"sample into 3",
       {0x41, 0x1F600, 0x42},
       3,
       kBothModes,
       ConvertTargetFull,
       2,
       {0x41, 0xD83D, 0xDE00}},
      {"pair exact", {0x41, 0x1F600}, 3, kBothModes, ConvertOk, 2, {0x41, 0xD83D, 0xDE00}},
      {"room 1", {0x41, 0x42}, 1, kBothModes, ConvertTargetFull, 1, {0x41}},
      {"above max strict",
       {0x41, 0x110000, 0x42},
       kAmple,
       ConvertStrict,
       ConvertSourceIllegal,
       3,
       {0x41, 0x42}},
      {"above max lenient",
       {0x41, 0x110000, 0x42},
       kAmple,
       kLenientModes,
       ConvertOk,
       3,
       {0x41, 0xFFFD, 0x42}},
      {"surrogate strict",
       {0x41, 0xDC00, 0x42},
       kAmple,
       ConvertStrict,
       ConvertSourceIllegal,
       1,
       {0x41}},
      {"surrogate lenient",
       {0x41, 0xDC00, 0x42},
       kAmple,
       kLenientModes,
       ConvertOk,
       3,
       {0x41, 0xFFFD, 0x42}},
      {"single surrogate lenient", {0xD800}, kAmple, kLenientModes, ConvertOk, 1, {0xFFFD}},
      {"single surrogate strict", {0xD800}, kAmple, ConvertStrict, ConvertSourceIllegal, 0, {}},
      {"above max into 1 strict", {0x41, 0x110000}, 1, ConvertStrict, ConvertTargetFull, 1, {0x41}},
      {"room 0 above max", {0x110000}, 0, ConvertStrict, ConvertTargetFull, 0, {}},
      {"room 0 surrogate", {0xD800}, 0, ConvertStrict, ConvertTargetFull, 0, {}},
      {"room 0 ascii", {0x41}, 0, ConvertStrict, ConvertTargetFull, 0, {}},
      {"above max last strict", {0x110000}, 0, ConvertStrict, ConvertTargetFull, 0, {}},
      {"above max only strict", {0x110000}, 1, ConvertStrict, ConvertSourceIllegal, 1, {}},
      {"recorded then full",
       {0x110000, 0x41, 0x42},
       1,
       ConvertStrict,
       ConvertTargetFull,
       2,
       {0x41}},
      {"FFFFFFFF lenient", {0xFFFFFFFF}, 1, kLenientModes, ConvertOk, 1, {0xFFFD}},
      {"max", {0x10FFFF}, 2, kBothModes, ConvertOk, 1, {0xDBFF, 0xDFFF}},
      {"max into 1", {0x10FFFF}, 1, kBothModes, ConvertTargetFull, 0, {}},
      {"FFFF", {0xFFFF, 0x0}, 2, kBothModes, ConvertOk, 2, {0xFFFF, 0x0}},
  };
}

}  // namespace convert_cases
