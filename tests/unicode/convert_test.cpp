// The six exported converters against the case tables, plus the cursor rules that the tables
// cannot express: a source end before the source cursor, a target end before the target
// cursor, and resuming after ConvertTargetFull through a small target.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <vesk/unicode/convert.h>

#include "unicode/convert_cases.h"

namespace {

using namespace convert_cases;

TEST(ConvertTable, Utf8ToUtf16) { RunCases<U8, U16>(ConvertUTF8toUTF16, Utf8To16Cases()); }
TEST(ConvertTable, Utf8ToUtf32) { RunCases<U8, U32>(ConvertUTF8toUTF32, Utf8To32Cases()); }
TEST(ConvertTable, Utf16ToUtf8) { RunCases<U16, U8>(ConvertUTF16toUTF8, Utf16To8Cases()); }
TEST(ConvertTable, Utf32ToUtf8) { RunCases<U32, U8>(ConvertUTF32toUTF8, Utf32To8Cases()); }
TEST(ConvertTable, Utf16ToUtf32) { RunCases<U16, U32>(ConvertUTF16toUTF32, Utf16To32Cases()); }
TEST(ConvertTable, Utf32ToUtf16) { RunCases<U32, U16>(ConvertUTF32toUTF16, Utf32To16Cases()); }

// The same cases after a run of letters long enough for the fast paths to go first: each result,
// cursor and untouched unit is decided the same way after a kernel as at the start of a call.
TEST(ConvertTable, BehindAsciiRuns) {
  RunCasesBehindAscii<U8, U16>(ConvertUTF8toUTF16, Utf8To16Cases());
  RunCasesBehindAscii<U8, U32>(ConvertUTF8toUTF32, Utf8To32Cases());
  RunCasesBehindAscii<U16, U8>(ConvertUTF16toUTF8, Utf16To8Cases());
  RunCasesBehindAscii<U32, U8>(ConvertUTF32toUTF8, Utf32To8Cases());
  RunCasesBehindAscii<U16, U32>(ConvertUTF16toUTF32, Utf16To32Cases());
  RunCasesBehindAscii<U32, U16>(ConvertUTF32toUTF16, Utf32To16Cases());
}

TEST(ConvertCursor, SourceEndBeforeCursor) {
  CheckSourceEndBeforeCursor<U8, U16>(ConvertUTF8toUTF16);
  CheckSourceEndBeforeCursor<U8, U32>(ConvertUTF8toUTF32);
  CheckSourceEndBeforeCursor<U16, U8>(ConvertUTF16toUTF8);
  CheckSourceEndBeforeCursor<U32, U8>(ConvertUTF32toUTF8);
  CheckSourceEndBeforeCursor<U16, U32>(ConvertUTF16toUTF32);
  CheckSourceEndBeforeCursor<U32, U16>(ConvertUTF32toUTF16);
}

TEST(ConvertCursor, TargetEndBeforeCursor) {
  CheckTargetEndBeforeCursor<U8, U16>(ConvertUTF8toUTF16, ConvertTargetFull);
  CheckTargetEndBeforeCursor<U8, U32>(ConvertUTF8toUTF32, ConvertTargetFull);
  CheckTargetEndBeforeCursor<U16, U8>(ConvertUTF16toUTF8, ConvertTargetFull);
  CheckTargetEndBeforeCursor<U32, U8>(ConvertUTF32toUTF8, ConvertTargetFull);
  CheckTargetEndBeforeCursor<U16, U32>(ConvertUTF16toUTF32, ConvertTargetFull);
  CheckTargetEndBeforeCursor<U32, U16>(ConvertUTF32toUTF16, ConvertTargetFull);
}

// Mode 2 is lenient, only 0 is strict.
TEST(ConvertMode, OnlyZeroIsStrict) {
  const U32 src[] = {0xD800};
  for (std::int32_t mode : {1, 2, 7, -1}) {
    const U32* s = src;
    U16 out[2] = {0, 0};
    U16* d = out;
    EXPECT_EQ(ConvertUTF32toUTF16(&s, src + 1, &d, out + 2, static_cast<ConvertFlags>(mode)),
              ConvertOk);
    EXPECT_EQ(out[0], 0xFFFD);
    EXPECT_EQ(d, out + 1);
  }
  const U32* s = src;
  U16 out[2] = {0, 0};
  U16* d = out;
  EXPECT_EQ(ConvertUTF32toUTF16(&s, src + 1, &d, out + 2, ConvertStrict), ConvertSourceIllegal);
  EXPECT_EQ(s, src);
  EXPECT_EQ(d, out);
}

// Converting through a small target, making room after each ConvertTargetFull, gives the same
// text as one call with ample room: nothing lost, nothing converted twice.
TEST(ConvertCursor, ResumeAfterTargetFull) {
  std::vector<U8> text;
  const char* pieces[] = {"abc", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "z"};
  for (int rep = 0; rep < 40; ++rep) {
    for (const char* p : pieces) {
      for (const char* c = p; *c; ++c) text.push_back(static_cast<U8>(*c));
    }
  }
  std::vector<U16> whole(text.size());
  const U8* s = text.data();
  U16* d = whole.data();
  ASSERT_EQ(ConvertUTF8toUTF16(&s, text.data() + text.size(), &d, whole.data() + whole.size(),
                               ConvertLenient),
            ConvertOk);
  whole.resize(static_cast<std::size_t>(d - whole.data()));
  for (std::size_t room = 2; room <= 7; ++room) {
    std::vector<U16> pieced;
    s = text.data();
    for (;;) {
      U16 buf[8];
      d = buf;
      const ConvertResult r =
          ConvertUTF8toUTF16(&s, text.data() + text.size(), &d, buf + room, ConvertLenient);
      pieced.insert(pieced.end(), buf, d);
      if (r == ConvertOk) break;
      ASSERT_EQ(r, ConvertTargetFull);
    }
    EXPECT_EQ(pieced, whole) << "room " << room;
  }
  // And back: UTF-16 to UTF-8 through a five-byte target.
  std::vector<U8> back;
  const U16* s16 = whole.data();
  for (;;) {
    U8 buf[5];
    U8* d8 = buf;
    const ConvertResult r =
        ConvertUTF16toUTF8(&s16, whole.data() + whole.size(), &d8, buf + 5, ConvertLenient);
    back.insert(back.end(), buf, d8);
    if (r == ConvertOk) break;
    ASSERT_EQ(r, ConvertTargetFull);
  }
  EXPECT_EQ(back, text);
}

}  // namespace
