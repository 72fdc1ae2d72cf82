// Utf8ToWideString and WideStringToUtf8: tables of bytes in and units out, pass boundaries,
// lengths, and a differential test against the pass-by-pass procedure.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include <vesk/util/string_convert.h>

#include "util/string_convert_reference.h"
#include "util/string_convert_support.h"

namespace {

using vesk::NarrowString;
using vesk::WideString;
using vesk::util::Utf8ToWideString;
using vesk::util::WideStringToUtf8;
using vesk_test::Bytes;
using vesk_test::Hex;
using vesk_test::Units;

struct DecodeCase {
  const char* name;
  std::string bytes;
  WideString units;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

const DecodeCase kDecodeCases[] = {
    {"Latin", Bytes({0x68, 0xC3, 0xA9, 0x6C, 0x6C, 0x6F}), Units({0x68, 0xE9, 0x6C, 0x6C, 0x6F})},
    {"EmojiPair", Bytes({0xF0, 0x9F, 0x98, 0x80}), Units({0xD83D, 0xDE00})},
    {"AllLengths", Bytes({0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF4, 0x8F, 0xBF, 0xBF}),
     Units({0x41, 0xE9, 0x20AC, 0xDBFF, 0xDFFF})},
    {"ByteOrderMark", Bytes({0xEF, 0xBB, 0xBF, 0x41}), Units({0xFEFF, 0x41})},
    {"Noncharacter", Bytes({0xEF, 0xBF, 0xBF}), Units({0xFFFF})},
    {"CutInsideCharacter", Bytes({0x61, 0x62, 0xC3}), Units({0x61, 0x62})},
    {"IllFormedByteDropsRest", Bytes({0x61, 0x62, 0xFF, 0x63, 0x64}), Units({0x61, 0x62})},
    {"OverlongNul", Bytes({0xC0, 0x80}), Units({})},
    {"EncodedSurrogate", Bytes({0xED, 0xA0, 0x80}), Units({})},
    {"CutOffIllFormedIsTruncated", Bytes({0x61, 0xE0, 0x41}), Units({0x61})},
    {"IllFormedThreeByte", Bytes({0x61, 0xE0, 0x41, 0x42}), Units({0x61})},
    {"StrayContinuation", Bytes({0x61, 0x80, 0x62}), Units({0x61})},
    {"AboveMaximum", Bytes({0x41, 0xF4, 0x90, 0x80, 0x80}), Units({0x41})},
    {"FiveByteForm", Bytes({0x41, 0xF8, 0x88, 0x80, 0x80, 0x80}), Units({0x41})},
    {"SixByteLeadAlone", Bytes({0x41, 0xFC}), Units({0x41})},
    {"Nul", Bytes({0x00}), Units({0x0000})},
    {"EmbeddedNul", Bytes({0x61, 0x00, 0x62}), Units({0x61, 0x00, 0x62})},
};

class Utf8ToWideStringTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8ToWideStringTable, PointerAndStringOverloads) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(Hex(Utf8ToWideString(c.bytes.data(), static_cast<int>(c.bytes.size()))), Hex(c.units));
  EXPECT_EQ(Hex(Utf8ToWideString(c.bytes)), Hex(c.units));
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToWideStringTable, ::testing::ValuesIn(kDecodeCases),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) {
                           return std::string(info.param.name);
                         });

struct EncodeCase {
  const char* name;
  WideString units;
  std::string bytes;
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

const EncodeCase kEncodeCases[] = {
    {"Latin", Units({0xE9}), Bytes({0xC3, 0xA9})},
    {"Pair", Units({0xD83D, 0xDE00}), Bytes({0xF0, 0x9F, 0x98, 0x80})},
    {"EuroWaitsForSecondPass", Units({0x61, 0x61, 0x61, 0x61, 0x20AC}),
     Bytes({0x61, 0x61, 0x61, 0x61, 0xE2, 0x82, 0xAC})},
    {"PairAfterFourLetters", Units({0x61, 0x61, 0x61, 0x61, 0xD83D, 0xDE00}),
     Bytes({0x61, 0x61, 0x61, 0x61, 0xF0, 0x9F, 0x98, 0x80})},
    {"FinalHighSurrogateDropped", Units({0x61, 0xD800}), Bytes({0x61})},
    {"UnpairedHighSurrogate", Units({0xD800, 0x61}), Bytes({0xED, 0xA0, 0x80, 0x61})},
    {"LoneLowSurrogate", Units({0xDC00}), Bytes({0xED, 0xB0, 0x80})},
    {"TwoHighSurrogates", Units({0xD800, 0xD800}), Bytes({0xED, 0xA0, 0x80})},
    {"LowThenHigh", Units({0xDC00, 0xD800, 0x62}),
     Bytes({0xED, 0xB0, 0x80, 0xED, 0xA0, 0x80, 0x62})},
    {"LargestPair", Units({0xDBFF, 0xDFFF}), Bytes({0xF4, 0x8F, 0xBF, 0xBF})},
    {"LargestUnit", Units({0xFFFF}), Bytes({0xEF, 0xBF, 0xBF})},
    {"TwoThreeByteEdge", Units({0x07FF, 0x0800}), Bytes({0xDF, 0xBF, 0xE0, 0xA0, 0x80})},
    {"EmbeddedNul", Units({0x61, 0x00, 0x62}), Bytes({0x61, 0x00, 0x62})},
};

class WideStringToUtf8Table : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(WideStringToUtf8Table, PointerAndStringOverloads) {
  const EncodeCase& c = GetParam();
  EXPECT_EQ(Hex(WideStringToUtf8(c.units.data(), static_cast<int>(c.units.size()))), Hex(c.bytes));
  EXPECT_EQ(Hex(WideStringToUtf8(c.units)), Hex(c.bytes));
}

INSTANTIATE_TEST_SUITE_P(Cases, WideStringToUtf8Table, ::testing::ValuesIn(kEncodeCases),
                         [](const ::testing::TestParamInfo<EncodeCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Utf8ToWideString, NegativeLengthStopsAtNul) {
  const std::string text = Bytes({0x61, 0x00, 0x62});
  EXPECT_EQ(Hex(Utf8ToWideString(text.data(), -1)), Hex(Units({0x61})));
  EXPECT_EQ(Hex(Utf8ToWideString("h\xC3\xA9llo", -7)), Hex(Units({0x68, 0xE9, 0x6C, 0x6C, 0x6F})));
}

TEST(Utf8ToWideString, NullEmptyAndZeroLength) {
  for (int length : {-1, 0, 1, 5, 1000}) {
    EXPECT_TRUE(Utf8ToWideString(nullptr, length).empty()) << length;
  }
  EXPECT_TRUE(Utf8ToWideString("abc", 0).empty());
  EXPECT_TRUE(Utf8ToWideString("", -1).empty());
  EXPECT_TRUE(Utf8ToWideString(NarrowString()).empty());
}

TEST(WideStringToUtf8, NegativeLengthStopsAtNul) {
  const WideString text = Units({0xE9, 0x00, 0x62});
  EXPECT_EQ(Hex(WideStringToUtf8(text.data(), -1)), Hex(Bytes({0xC3, 0xA9})));
}

TEST(WideStringToUtf8, NullEmptyAndZeroLength) {
  for (int length : {-1, 0, 1, 5, 1000}) {
    EXPECT_TRUE(WideStringToUtf8(nullptr, length).empty()) << length;
  }
  const WideString abc = Units({0x61, 0x62, 0x63});
  EXPECT_TRUE(WideStringToUtf8(abc.data(), 0).empty());
  EXPECT_TRUE(WideStringToUtf8(WideString()).empty());
}

// The pair that does not fit the first 512-unit pass is produced whole by the next one.
TEST(Utf8ToWideString, PairAcrossThePassBoundary) {
  const std::string text = std::string(511, 'a') + Bytes({0xF0, 0x9F, 0x98, 0x80, 0x7A});
  const WideString out = Utf8ToWideString(text);
  ASSERT_EQ(out.size(), 514u);
  EXPECT_EQ(out.substr(0, 511), WideString(511, static_cast<vesk::WideChar>('a')));
  EXPECT_EQ(Hex(out.substr(511)), Hex(Units({0xD83D, 0xDE00, 0x7A})));
}

TEST(Utf8ToWideString, LongAsciiText) {
  for (size_t size : {7u, 16u, 64u, 67u, 511u, 512u, 513u, 1536u, 8191u, 8192u, 8193u, 100000u}) {
    std::string text(size, 'x');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
    const WideString out = Utf8ToWideString(text);
    ASSERT_EQ(out.size(), size);
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(out[i], static_cast<vesk::WideChar>(text[i])) << i;
    EXPECT_EQ(WideStringToUtf8(out), text);
  }
}

// Every character kind and every fault, placed at every offset around the 512-unit pass edge
// and around the larger pieces a direct conversion may work in, gives what the passes give.
TEST(Utf8ToWideString, MatchesPassesAroundBoundaries) {
  size_t fault_count = 0;
  const std::string* faults = vesk_test::Utf8Faults(&fault_count);
  std::vector<std::string> inserts(faults, faults + fault_count);
  for (uint32_t cp : {0x41u, 0xE9u, 0x20ACu, 0x1F600u}) {
    std::string s;
    vesk_test::AppendUtf8(s, cp);
    inserts.push_back(s);
  }
  std::vector<size_t> offsets;
  for (size_t base : {0u, 256u, 512u, 1024u, 4096u, 8192u, 16384u}) {
    for (size_t d = 0; d < 8; ++d) {
      if (base >= d) offsets.push_back(base - d);
      offsets.push_back(base + d);
    }
  }
  const std::string tail = "tail\xE2\x82\xAC";
  for (const std::string& insert : inserts) {
    for (size_t offset : offsets) {
      // An ASCII lead-in gives one unit per byte; a run of two-byte letters shifts the units.
      for (int lead = 0; lead < 2; ++lead) {
        std::string text = lead == 0 ? std::string(offset, 'q') : std::string();
        while (lead == 1 && text.size() < offset) text += "\xC3\xA9";
        text += insert + tail;
        const int length = static_cast<int>(text.size());
        ASSERT_EQ(Hex(Utf8ToWideString(text.data(), length)),
                  Hex(vesk_test::ReferenceUtf8ToWideString(text.data(), length)))
            << "offset " << offset << " insert " << Hex(insert);
      }
    }
  }
}

TEST(Utf8ToWideString, MatchesPassesOnRandomText) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 400; ++round) {
    const size_t count = rng() % 3000;
    const std::string text = round % 2 == 0 ? vesk_test::RandomValidUtf8(rng, count)
                                            : vesk_test::RandomUtf8WithFaults(rng, count);
    const int length = static_cast<int>(text.size());
    ASSERT_EQ(Hex(Utf8ToWideString(text.data(), length)),
              Hex(vesk_test::ReferenceUtf8ToWideString(text.data(), length)))
        << "round " << round;
  }
}

TEST(WideStringToUtf8, MatchesPassesOnRandomText) {
  std::mt19937 rng(54321);
  for (int round = 0; round < 400; ++round) {
    const size_t count = rng() % 3000;
    WideString text =
        round % 2 == 0 ? vesk_test::RandomValidWide(rng, count) : vesk_test::RandomWide(rng, count);
    if (round % 5 == 0) text.push_back(static_cast<vesk::WideChar>(0xD800 + rng() % 0x400));
    const int length = static_cast<int>(text.size());
    ASSERT_EQ(Hex(WideStringToUtf8(text.data(), length)),
              Hex(vesk_test::ReferenceWideStringToUtf8(text.data(), length)))
        << "round " << round;
  }
}

TEST(WideStringToUtf8, MatchesPassesAroundPieceEdges) {
  // Three-byte and four-byte characters straddling every output offset near the piece sizes, and
  // texts just below and above the short-text size.
  for (size_t units : {250u, 251u, 252u, 253u, 254u, 255u, 256u, 5461u, 5462u, 5463u, 8191u, 8192u,
                       16383u, 16384u, 16385u}) {
    for (const WideString& insert :
         {Units({0x20AC}), Units({0xD83D, 0xDE00}), Units({0xD800}), Units({0xDC00, 0x41})}) {
      WideString text(units, static_cast<vesk::WideChar>(0x4E2D));
      text += insert;
      text += Units({0x61, 0xDBFF});
      const int length = static_cast<int>(text.size());
      ASSERT_EQ(Hex(WideStringToUtf8(text.data(), length)),
                Hex(vesk_test::ReferenceWideStringToUtf8(text.data(), length)))
          << units;
    }
  }
}

// Short texts of every script kind and every length up to 80, cut anywhere (a character cut by
// the end included), each with one fault at every position, give what the passes give.
uint32_t ShortTextCodePoint(int kind, size_t i) {
  if (i % 7 == 6) return ' ';
  const uint32_t k = static_cast<uint32_t>(i * 37 % 64);
  switch (kind == 5 ? i % 5 : kind) {
    case 0:
      return 'a' + k % 26;
    case 1:
      return i % 3 == 0 ? 0xE0 + k % 32 : 'a' + k % 26;  // Latin: accented letters among plain
    case 2:
      return 0x400 + k * 7;  // Cyrillic and others up to U+07FF: two bytes each
    case 3:
      return 0x4E00 + k * 331;  // three bytes
    default:
      return 0x1F300 + k * 1021;  // four bytes, a pair
  }
}

TEST(Utf8ToWideString, ShortTextsMatchPasses) {
  size_t fault_count = 0;
  const std::string* faults = vesk_test::Utf8Faults(&fault_count);
  for (int kind = 0; kind < 6; ++kind) {
    std::string text;
    for (size_t i = 0; text.size() < 80; ++i)
      vesk_test::AppendUtf8(text, ShortTextCodePoint(kind, i));
    for (size_t length = 0; length <= 80; ++length) {
      const std::string clean = text.substr(0, length);
      const std::string& fault = faults[(length + static_cast<size_t>(kind)) % fault_count];
      for (size_t at = 0; at <= length + 1; ++at) {
        const std::string t = at > length ? clean : clean.substr(0, at) + fault + clean.substr(at);
        const int size = static_cast<int>(t.size());
        ASSERT_EQ(Hex(Utf8ToWideString(t.data(), size)),
                  Hex(vesk_test::ReferenceUtf8ToWideString(t.data(), size)))
            << "kind " << kind << " length " << length << " fault at " << at;
      }
    }
  }
}

TEST(WideStringToUtf8, ShortTextsMatchPasses) {
  const WideString faults[] = {
      Units({0xD800}),         Units({0xDBFF, 0x41}), Units({0xDC00}),      Units({0xDFFF, 0xD800}),
      Units({0xD800, 0xD800}), Units({0x7F, 0x80}),   Units({0x7FF, 0x800})};
  const size_t fault_count = sizeof faults / sizeof faults[0];
  for (int kind = 0; kind < 6; ++kind) {
    WideString text;
    for (size_t i = 0; text.size() < 80; ++i) {
      vesk_test::AppendCodePoint(text, ShortTextCodePoint(kind, i));
    }
    for (size_t length = 0; length <= 80; ++length) {
      const WideString clean = text.substr(0, length);
      const WideString& fault = faults[(length + static_cast<size_t>(kind)) % fault_count];
      for (size_t at = 0; at <= length + 1; ++at) {
        const WideString t = at > length ? clean : clean.substr(0, at) + fault + clean.substr(at);
        const int size = static_cast<int>(t.size());
        ASSERT_EQ(Hex(WideStringToUtf8(t.data(), size)),
                  Hex(vesk_test::ReferenceWideStringToUtf8(t.data(), size)))
            << "kind " << kind << " length " << length << " fault at " << at;
      }
    }
  }
}

TEST(RoundTrip, ValidTextSurvives) {
  std::mt19937 rng(777);
  for (int round = 0; round < 200; ++round) {
    const WideString text = vesk_test::RandomValidWide(rng, rng() % 2000);
    EXPECT_EQ(Hex(Utf8ToWideString(WideStringToUtf8(text))), Hex(text)) << round;
  }
}

TEST(RoundTrip, UnpairedSurrogateEndsTheWayBack) {
  for (unsigned lone : {0xD800u, 0xDBFFu, 0xDC00u, 0xDFFFu}) {
    WideString text = Units({0x41, 0xE9, 0xD83D, 0xDE00});
    const WideString before = text;
    text.push_back(static_cast<vesk::WideChar>(lone));
    text += Units({0x42, 0x43});
    const NarrowString utf8 = WideStringToUtf8(text);
    EXPECT_EQ(Hex(Utf8ToWideString(utf8)), Hex(before));
  }
}

}  // namespace
