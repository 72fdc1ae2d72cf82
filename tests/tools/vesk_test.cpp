// The vesk tool as a user runs it: (input bytes, arguments) -> (exit code, standard output,
// output bytes), on both legs.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/run_process.h"

namespace {

using vesk_test::ReadFileBytes;
using vesk_test::RunProgram;
using vesk_test::Shown;
using vesk_test::Text;
using vesk_test::WriteFileBytes;

constexpr size_t kChunk = size_t{64} << 10;  // the tool's read size

std::string Temp(const std::string& name) { return vesk_test::TempPath("tool_" + name); }

// Bytes from a literal that holds NULs.
template <size_t N>
std::string B(const char (&bytes)[N]) {
  return std::string(bytes, N - 1);
}

struct CheckCase {
  const char* label;
  std::string input;
  int exit_code;
  std::string out;  // with "IN" standing for the input's file name
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST(VeskCheck, ReportsTheFirstFaultWithLineColumnAndOffset) {
  const std::string big(kChunk - 1, 'a');
  const CheckCase cases[] = {
      {"well-formed", "caf\xc3\xa9 \xf0\x9f\x98\x80\n", 0, ""},
      {"empty", "", 0, ""},
      {"ill-formed on line 2", "hello\nw\xc3\xb6rld \xe0\x41 x\n", 1,
       "IN:2:7: byte offset 13: ill-formed sequence e0 41\n"},
      {"lone continuation", "ab\x80", 1, "IN:1:3: byte offset 2: ill-formed sequence 80\n"},
      {"truncated at the end", "ab\xe2\x82", 1,
       "IN:1:3: byte offset 2: truncated sequence e2 82\n"},
      {"surrogate", "\xed\xa0\x80", 1, "IN:1:1: byte offset 0: ill-formed sequence ed a0\n"},
      {"overlong", "x\xc0\xaf", 1, "IN:1:2: byte offset 1: ill-formed sequence c0\n"},
      {"five-byte form", "\xf8\x88\x80\x80\x80", 1,
       "IN:1:1: byte offset 0: ill-formed sequence f8\n"},
      {"valid across a chunk edge", big + "\xe2\x82\xac" + "z", 0, ""},
      {"fault across a chunk edge", big + "\xe2\x82\x41", 1,
       "IN:1:65536: byte offset 65535: ill-formed sequence e2 82 41\n"},
      {"truncated at a chunk edge", big + "\xf0\x9f", 1,
       "IN:1:65536: byte offset 65535: truncated sequence f0 9f\n"},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = Temp("check.txt");
    WriteFileBytes(path, c.input);
    const auto result = RunProgram("vesk", {"check", path}, "");
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    EXPECT_EQ(Text(result.out), Replace(c.out, "IN", Shown(path)));
    // Standard input gives the same verdict.
    const auto piped = RunProgram("vesk", {"check"}, c.input);
    EXPECT_EQ(piped.exit_code, c.exit_code);
    EXPECT_EQ(Text(piped.out), Replace(c.out, "IN", "<stdin>"));
  }
}

TEST(VeskCheck, MissingFileIsAnErrorAndTheOthersAreStillChecked) {
  const std::string good = Temp("good.txt"), bad = Temp("bad.txt");
  WriteFileBytes(good, "fine\n");
  WriteFileBytes(bad, "\xff");
  const std::string missing = Temp("missing.txt");
  std::remove(missing.c_str());
  const auto result = RunProgram("vesk", {"check", good, missing, bad}, "");
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.err.find(Shown(missing)), std::string::npos) << result.err;
  EXPECT_EQ(Text(result.out), Shown(bad) + ":1:1: byte offset 0: ill-formed sequence ff\n");
}

struct ConvertCase {
  const char* label;
  std::vector<std::string> args;  // before INPUT -o OUTPUT
  std::string input;
  int exit_code;
  std::string output;  // expected output file bytes when exit_code is 0
};

TEST(VeskConvert, ConvertsBetweenEncodings) {
  const std::string text = "A\xc3\xa9\xf0\x9f\x98\x80\n";  // A, e-acute, U+1F600, LF
  const std::string u16le("A\0\xe9\0\x3d\xd8\x00\xde\n\0", 10);
  const std::string u16be("\0A\0\xe9\xd8\x3d\xde\x00\0\n", 10);
  const std::string u32le("A\0\0\0\xe9\0\0\0\x00\xf6\x01\0\n\0\0\0", 16);
  const std::string u32be("\0\0\0A\0\0\0\xe9\0\x01\xf6\x00\0\0\0\n", 16);
  const ConvertCase cases[] = {
      {"utf-8 to utf-16le", {"--from", "utf-8", "--to", "utf-16le"}, text, 0, u16le},
      {"utf-8 to utf-16be", {"--from", "utf-8", "--to", "utf-16be"}, text, 0, u16be},
      {"utf-8 to utf-32le", {"--from", "utf-8", "--to", "utf-32le"}, text, 0, u32le},
      {"utf-8 to utf-32be", {"--from", "UTF-8", "--to", "utf-32be"}, text, 0, u32be},
      {"utf-16le to utf-8", {"--from", "utf-16le", "--to", "utf-8"}, u16le, 0, text},
      {"utf-16be to utf-32le", {"--from", "utf-16be", "--to", "utf-32le"}, u16be, 0, u32le},
      {"utf-32be to utf-16le", {"--from", "utf-32be", "--to", "utf-16le"}, u32be, 0, u16le},
      {"empty", {"--from", "utf-8", "--to", "utf-16le"}, "", 0, ""},
      {"bom added",
       {"--from", "utf-8", "--to", "utf-16le", "--bom"},
       "A",
       0,
       std::string("\xff\xfe"
                   "A\0",
                   4)},
      {"bom not doubled",
       {"--from", "utf-8", "--to", "utf-8", "--bom"},
       "\xef\xbb\xbf"
       "A",
       0,
       "\xef\xbb\xbf"
       "A"},
      {"bom stripped",
       {"--from", "utf-8", "--to", "utf-8", "--strip-bom"},
       "\xef\xbb\xbf"
       "A",
       0,
       "A"},
      {"bom kept as a character",
       {"--from", "utf-8", "--to", "utf-8"},
       "\xef\xbb\xbf"
       "A",
       0,
       "\xef\xbb\xbf"
       "A"},
      {"strict stops at a fault", {"--from", "utf-8", "--to", "utf-16le"}, "ab\xc3", 1, ""},
      {"unpaired surrogate strict",
       {"--from", "utf-16le", "--to", "utf-8"},
       std::string("a\0\x00\xd8"
                   "b\0",
                   6),
       1,
       ""},
      {"unpaired surrogate lenient",
       {"--from", "utf-16le", "--to", "utf-8", "--lenient"},
       std::string("a\0\x00\xd8"
                   "b\0",
                   6),
       0,
       "a\xed\xa0\x80"
       "b"},
      {"odd utf-16 length", {"--from", "utf-16le", "--to", "utf-8"}, std::string("a\0b", 3), 1, ""},
      {"utf-32 above U+10FFFF",
       {"--from", "utf-32le", "--to", "utf-8"},
       std::string("\0\0\x11\0", 4),
       1,
       ""},
      // One U+FFFD per maximal subpart: e0 80 is two parts, f0 9f 98 one, ed a0 two...
      {"replace",
       {"--from", "utf-8", "--to", "utf-8", "--replace"},
       "a\x80"
       "b\xe0\x80"
       "c\xf0\x9f\x98"
       "d\xed\xa0\x80"
       "e\xc3",
       0,
       "a\xef\xbf\xbd"
       "b\xef\xbf\xbd\xef\xbf\xbd"
       "c\xef\xbf\xbd"
       "d\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"
       "e\xef\xbf\xbd"},
      {"replace in utf-16",
       {"--from", "utf-16le", "--to", "utf-8", "--replace"},
       std::string("a\0\x00\xdc", 4),
       0,
       "a\xef\xbf\xbd"},
      // A high surrogate and an odd byte at the end are one fault, as Python and ICU count it.
      {"replace a cut pair",
       {"-f", "utf-16le", "-t", "utf-8", "--replace"},
       B("a\0\0\xd8x"),
       0,
       "a\xef\xbf\xbd"},
      {"replace a cut utf-32 unit",
       {"-f", "utf-32be", "-t", "utf-8", "--replace"},
       B("\0\0\0a\0\0"),
       0,
       "a\xef\xbf\xbd"},
      {"lenient high surrogate at the end",
       {"-f", "utf-16le", "-t", "utf-8", "--lenient"},
       B("a\0\0\xd8"),
       0,
       "a\xed\xa0\x80"},
      {"lenient high surrogate and an odd byte",
       {"-f", "utf-16le", "-t", "utf-8", "--lenient"},
       B("a\0\0\xd8x"),
       1,
       ""},
      {"lenient surrogate into utf-32",
       {"-f", "utf-16be", "-t", "utf-32le", "--lenient"},
       B("\xdc\0"),
       0,
       B("\0\xdc\0\0")},
      // -c drops what cannot be converted, a cut end included, and succeeds.
      {"drop",
       {"-c", "-f", "utf-8", "-t", "utf-16le"},
       "a\xff\xe0\x80"
       "b\xc3",
       0,
       B("a\0b\0")},
      {"drop grouped",
       {"-cf", "utf-16le", "-t", "utf-8"},
       B("a\0\0\xdc"
         "b\0"),
       0,
       "ab"},
      // The byte-order-mark forms, as glibc's iconv reads and writes them.
      {"utf-16 little-endian mark",
       {"-f", "utf-16", "-t", "utf-8"},
       B("\xff\xfe"
         "A\0"),
       0,
       "A"},
      {"utf-16 big-endian mark", {"-f", "UTF-16", "-t", "utf-8"}, B("\xfe\xff\0A"), 0, "A"},
      {"utf-16 without a mark", {"-f", "utf16", "-t", "utf-8"}, B("\0A"), 0, "\xe4\x84\x80"},
      {"utf-16 second mark",
       {"-f", "utf-16", "-t", "utf-8"},
       B("\xff\xfe"
         "A\0\xff\xfe"
         "B\0"),
       0,
       "A\xef\xbb\xbf"
       "B"},
      {"utf-32 marks", {"-f", "utf-32", "-t", "utf-16le"}, B("\0\0\xfe\xff\0\0\0A"), 0, B("A\0")},
      {"utf-32 without a mark", {"-f", "utf-32", "-t", "utf-8"}, B("A\0\0\0"), 0, "A"},
      {"to utf-16",
       {"-f", "utf-8", "-t", "utf-16"},
       "A",
       0,
       B("\xff\xfe"
         "A\0")},
      {"to utf-16 empty", {"-f", "utf-8", "-t", "utf-16"}, "", 0, ""},
      {"to utf-16 keeps an input mark",
       {"-f", "utf-8", "-t", "utf-16"},
       "\xef\xbb\xbf"
       "A",
       0,
       B("\xff\xfe\xff\xfe"
         "A\0")},
      {"to utf-32",
       {"-f", "utf-8", "-t", "UTF-32"},
       "A",
       0,
       B("\xff\xfe\0\0"
         "A\0\0\0")},
      {"aliases", {"-f", "UTF8", "-t", "Utf16Be"}, "A", 0, B("\0A")},
      {"aliases 32", {"-f", "utf32le", "-t", "UTF-32BE"}, B("A\0\0\0"), 0, B("\0\0\0A")},
  };
  const std::string in = Temp("in.bin"), out = Temp("out.bin");
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(c.label);
    WriteFileBytes(in, c.input);
    std::remove(out.c_str());
    std::vector<std::string> args = {"convert"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {in, "-o", out});
    const auto result = RunProgram("vesk", args, "");
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    bool exists = false;
    const std::string written = ReadFileBytes(out, &exists);
    if (c.exit_code == 0) {
      EXPECT_TRUE(exists);
      EXPECT_EQ(written, c.output);
    } else {
      // A failed conversion leaves no output file behind.
      EXPECT_FALSE(exists);
      EXPECT_NE(result.err.find("byte offset"), std::string::npos) << result.err;
    }
  }
}

TEST(VeskConvert, Utf16SurrogatesAreJudgedAtEveryPlaceOfARun) {
  // A pair, a lone high and a lone low surrogate at each place of a run of 40 units, so that
  // every lane and block edge of a vector check meets each of them.
  const std::string a("a\0", 2), high("\x3d\xd8", 2), low("\x00\xde", 2);
  for (size_t at = 0; at < 40; ++at) {
    SCOPED_TRACE(at);
    std::string units;
    for (size_t i = 0; i < at; ++i) units += a;
    std::string tail;
    for (int i = 0; i < 24; ++i) tail += a;
    const std::string paired = units + high + low + tail, lone_high = units + high + tail,
                      lone_low = units + low + tail;
    const auto p = RunProgram("vesk", {"convert", "-f", "utf-16le", "-t", "utf-8"}, paired);
    EXPECT_EQ(p.exit_code, 0) << p.err;
    EXPECT_EQ(p.out, std::string(at, 'a') + "\xf0\x9f\x98\x80" + std::string(24, 'a'));
    for (const std::string* lone : {&lone_high, &lone_low}) {
      const auto strict = RunProgram("vesk", {"convert", "-f", "utf-16le", "-t", "utf-8"}, *lone);
      EXPECT_EQ(strict.exit_code, 1);
      EXPECT_NE(strict.err.find(":1:" + std::to_string(at + 1) + ": byte offset " +
                                std::to_string(2 * at) + ": ill-formed"),
                std::string::npos)
          << strict.err;
      const auto lenient =
          RunProgram("vesk", {"convert", "-f", "utf-16le", "-t", "utf-8", "--lenient"}, *lone);
      EXPECT_EQ(lenient.out, std::string(at, 'a') +
                                 (lone == &lone_high ? "\xed\xa0\xbd" : "\xed\xb8\x80") +
                                 std::string(24, 'a'));
    }
  }
}

TEST(VeskConvert, StrictFaultKeepsAnExistingOutputAndReportsLikeCheck) {
  const std::string in = Temp("fault.txt"), out = Temp("keep.txt");
  WriteFileBytes(in, "line\nab\xe0\x41");
  WriteFileBytes(out, "old contents");
  const auto result =
      RunProgram("vesk", {"convert", "--from", "utf-8", "--to", "utf-32le", in, "-o", out}, "");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(Text(result.err), Shown(in) + ":2:3: byte offset 7: ill-formed sequence e0 41\n");
  EXPECT_EQ(ReadFileBytes(out, nullptr), "old contents");
}

TEST(VeskConvert, ReplaceCountsTheReplacements) {
  const auto result =
      RunProgram("vesk", {"convert", "--from", "utf-8", "--to", "utf-8", "--replace"},
                 "x\xff\xfe"
                 "y");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out,
            "x\xef\xbf\xbd\xef\xbf\xbd"
            "y");
  EXPECT_NE(result.err.find("2 replacements"), std::string::npos) << result.err;
}

TEST(VeskConvert, StreamsAcrossChunkEdges) {
  // A character straddles the first chunk edge; the output must equal a whole conversion.
  std::string input(kChunk - 2, 'a');
  input +=
      "\xf0\x9f\x98\x80"
      "b";
  std::string expected;
  for (size_t i = 0; i < kChunk - 2; ++i) expected += std::string("a\0", 2);
  expected += std::string(
      "\x3d\xd8\x00\xde"
      "b\0",
      6);
  const std::string in = Temp("edge.txt"), out = Temp("edge16.txt");
  WriteFileBytes(in, input);
  const auto result =
      RunProgram("vesk", {"convert", "--from", "utf-8", "--to", "utf-16le", in, "-o", out}, "");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(ReadFileBytes(out, nullptr) == expected);
}

TEST(VeskConvert, LocaleEncodingFollowsTheEnvironment) {
  // A Latin-1 locale on Linux; code page 1252 (the default under Wine) on Windows: both map
  // e9 to U+00E9 and cannot hold U+4E16.
#if defined(_WIN32)
  const std::string locale;
#else
  const std::string locale = "fr_FR.ISO-8859-1";
  if (std::setlocale(LC_ALL, locale.c_str()) == nullptr) {
    GTEST_SKIP() << "locale " << locale << " is not installed";
  }
  std::setlocale(LC_ALL, "C");
#endif
  const auto in =
      RunProgram("vesk", {"convert", "--from", "locale", "--to", "utf-8"}, "caf\xe9", locale);
  EXPECT_EQ(in.exit_code, 0) << in.err;
  EXPECT_EQ(in.out, "caf\xc3\xa9");
  const auto out =
      RunProgram("vesk", {"convert", "--from", "utf-8", "--to", "locale"}, "caf\xc3\xa9", locale);
  EXPECT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "caf\xe9");
  const auto refused = RunProgram("vesk", {"convert", "--from", "utf-8", "--to", "locale"},
                                  "a\n\xe4\xb8\x96", locale);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find(":2:1: character U+4E16 cannot be represented"), std::string::npos)
      << refused.err;
  const auto replaced =
      RunProgram("vesk", {"convert", "--from", "utf-8", "--to", "locale", "--replace"},
                 "a\xe4\xb8\x96", locale);
  EXPECT_EQ(replaced.exit_code, 0);
  EXPECT_EQ(replaced.out, "a?");
  EXPECT_NE(replaced.err.find("1 replacement"), std::string::npos) << replaced.err;
}

TEST(VeskConvert, LocaleDecoderValuesOutsideUnicodeAreIllFormed) {
  // glibc's UTF-8 decoder yields values above U+10FFFF; they are faults like any other.
  const std::string locale = "C.UTF-8";
  if (std::setlocale(LC_ALL, locale.c_str()) == nullptr) {
    GTEST_SKIP() << "no C library UTF-8 locale " << locale;
  }
  std::setlocale(LC_ALL, "C");
  const std::string input =
      "a\xf4\x90\x80\x80"
      "b";
  for (const char* to : {"utf-8", "utf-16le", "utf-32le"}) {
    SCOPED_TRACE(to);
    const auto strict = RunProgram("vesk", {"convert", "-f", "locale", "-t", to}, input, locale);
    EXPECT_EQ(strict.exit_code, 1);
    EXPECT_EQ(Text(strict.err), "<stdin>:1:2: byte offset 1: ill-formed sequence f4 90 80 80\n");
  }
  const auto replaced =
      RunProgram("vesk", {"convert", "-f", "locale", "-t", "utf-8", "--replace"}, input, locale);
  EXPECT_EQ(replaced.exit_code, 0);
  EXPECT_EQ(replaced.out,
            "a\xef\xbf\xbd"
            "b");
}

// A stream's positions are counted as the text passes; a file's are found by reading it again
// up to the fault. Both give the same report, also past chunk edges that cut a character.
TEST(VeskConvert, PositionsInAFileEqualThoseInAStream) {
  const std::string lines = std::string(kChunk - 1, 'a') + "\xc3\xa9\n" + std::string(70000, 'b');
  std::string u16be, u32le;
  for (unsigned char c : lines) {
    u16be += std::string{'\0', static_cast<char>(c)};
    u32le += std::string{static_cast<char>(c), '\0', '\0', '\0'};
  }
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string input;
    std::string fault;  // the report's part after the name
  } cases[] = {
      {"utf-8", {"-f", "utf-8", "-t", "utf-16le"}, lines + "\xe4\xb8\x96\xff", ""},
      {"utf-16be with a mark",
       {"-f", "utf-16be", "-t", "utf-8", "--strip-bom"},
       B("\xfe\xff") + u16be + B("\xd8\x3d\xde\x00\xdc\x00"),
       ""},
      {"utf-32le, lenient",
       {"-f", "utf-32le", "-t", "utf-8", "--lenient"},
       u32le + B("\0\xd8\0\0\0\0\x11\0"),
       ""},
      {"a character the output cannot hold",
       {"-f", "utf-8", "-t", "locale"},
       lines + "\xe4\xb8\x96",
       ":2:70001: character U+4E16 cannot be represented in the output encoding\n"},
  };
  // A Latin-1 locale (code page 1252 on Windows), as in LocaleEncodingFollowsTheEnvironment.
#if defined(_WIN32)
  const std::string latin1;
#else
  const std::string latin1 = "fr_FR.ISO-8859-1";
#endif
  const std::string path = Temp("positions.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string locale = c.args.back() == "locale" ? latin1 : "C";
#if !defined(_WIN32)
    if (std::setlocale(LC_ALL, locale.c_str()) == nullptr) {
      std::printf("skipped, locale %s is not installed: %s\n", locale.c_str(), c.label);
      continue;
    }
    std::setlocale(LC_ALL, "C");
#endif
    WriteFileBytes(path, c.input);
    std::vector<std::string> args = {"convert"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto streamed = RunProgram("vesk", args, c.input, locale);
    args.push_back(path);
    const auto file = RunProgram("vesk", args, "", locale);
    EXPECT_EQ(streamed.exit_code, 1);
    EXPECT_EQ(file.exit_code, 1);
    const std::string report = Text(streamed.err);
    ASSERT_EQ(report.compare(0, 8, "<stdin>:"), 0) << report;
    EXPECT_EQ(Text(file.err), Shown(path) + report.substr(7));
    EXPECT_NE(report.find(":2:"), std::string::npos) << report;
    if (!c.fault.empty()) {
      EXPECT_EQ(report.substr(7), c.fault);
    }
  }
}

TEST(VeskConvert, SeveralInputsAreConcatenatedEachWithItsOwnDecoder) {
  const std::string a = Temp("part_a"), b = Temp("part_b"), c = Temp("part_c");
  // Each utf-16 input has its own mark (or none: little-endian).
  WriteFileBytes(a, B("\xff\xfe"
                      "A\0"));
  WriteFileBytes(b, B("\xfe\xff\0B"));
  WriteFileBytes(c, B("C\0"));
  const auto joined =
      RunProgram("vesk", {"convert", "-f", "utf-16", "-t", "utf-8", a, b, "--", c}, "");
  EXPECT_EQ(joined.exit_code, 0) << joined.err;
  EXPECT_EQ(joined.out, "ABC");
  // A character cut between two inputs is a fault of the first.
  WriteFileBytes(a, "x\xc3");
  WriteFileBytes(b, "\xa9");
  const auto cut = RunProgram("vesk", {"convert", "-f", "utf-8", "-t", "utf-8", a, b}, "");
  EXPECT_EQ(cut.exit_code, 1);
  EXPECT_EQ(Text(cut.err), Shown(a) + ":1:2: byte offset 1: truncated sequence c3\n");
  // Standard input may be one of them.
  WriteFileBytes(c, "C");
  const auto piped = RunProgram("vesk", {"convert", "-f", "utf-8", "-t", "utf-8", c, "-"}, "z");
  EXPECT_EQ(piped.out, "Cz");
}

TEST(VeskConvert, UsageAndFileErrors) {
  const std::string missing_dir = Temp("no_such_dir") + "/out.txt";
  const std::string in = Temp("usage.txt");
  WriteFileBytes(in, "text");
  struct Case {
    const char* label;
    std::vector<std::string> args;
    const char* err_part;
  } cases[] = {
      {"no encodings", {"convert", in}, "--from and --to"},
      {"unknown encoding", {"convert", "--from", "latin-9", "--to", "utf-8", in}, "latin-9"},
      {"unknown option", {"convert", "--fast", in}, "--fast"},
      {"missing value", {"convert", "--from"}, "needs a value"},
      {"lenient and replace",
       {"convert", "--from", "utf-8", "--to", "utf-8", "--lenient", "--replace", in},
       "exclude"},
      {"missing input",
       {"convert", "--from", "utf-8", "--to", "utf-8", Temp("absent.txt")},
       "absent.txt"},
      {"output folder missing",
       {"convert", "--from", "utf-8", "--to", "utf-8", in, "-o", missing_dir},
       "cannot create"},
      {"unknown command", {"frobnicate"}, "unknown command"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto result = RunProgram("vesk", c.args, "");
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.err.find(c.err_part), std::string::npos) << result.err;
  }
  bool exists = true;
  ReadFileBytes(missing_dir, &exists);
  EXPECT_FALSE(exists);
}

TEST(VeskTool, HelpVersionAndInfo) {
  for (const char* command : {"check", "convert", "info"}) {
    const auto help = RunProgram("vesk", {command, "--help"}, "");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find(std::string("usage: vesk ") + command), std::string::npos);
  }
  const auto version = RunProgram("vesk", {"--version"}, "");
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(Text(version.out), "vesk 1.3\n");
  const auto info = RunProgram("vesk", {"info"}, "");
  EXPECT_EQ(info.exit_code, 0);
  EXPECT_NE(info.out.find("vesk_basics-"), std::string::npos);
  EXPECT_NE(info.out.find("version:    1.3"), std::string::npos);
  EXPECT_NE(info.out.find("fast paths: unicode "), std::string::npos);
  // The level line shows what VESK_FORCE_LEVEL (inherited from this test) asked for; the scalar
  // and portable levels run everywhere, so asking for them is what runs.
  const char* forced = std::getenv("VESK_FORCE_LEVEL");
  if (forced == nullptr || *forced == '\0') {
    EXPECT_NE(info.out.find("VESK_FORCE_LEVEL not set"), std::string::npos) << info.out;
  } else {
    EXPECT_NE(info.out.find(std::string("level:      VESK_FORCE_LEVEL=") + forced + " asked"),
              std::string::npos)
        << info.out;
    for (const char* always : {"scalar", "portable"}) {
      if (std::string(forced) == always) {
        EXPECT_NE(info.out.find(std::string("fast paths: unicode ") + always), std::string::npos)
            << info.out;
        EXPECT_NE(info.out.find(std::string(", ") + always + " runs"), std::string::npos)
            << info.out;
      }
    }
  }
}

}  // namespace
