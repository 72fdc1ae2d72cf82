// Differential check of the integer ParseString overloads against the procedure written on the C
// runtime's conversions (util/parse_string_reference.h): same answer, same value written or left
// alone, same errno. Shared by the differential test and the fuzz target.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "util/parse_string_reference.h"
#include "vesk/util/text.h"

namespace vesk_test {

// Escapes a text for a failure message: printable ASCII as is, everything else as \xHH.
inline std::string Escaped(const char* text) {
  if (text == nullptr) return "(null)";
  std::string out = "'";
  for (const char* p = text; *p != '\0'; ++p) {
    const unsigned char b = static_cast<unsigned char>(*p);
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out.push_back(static_cast<char>(b));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out + "'";
}

// errno before each call: a value neither side sets, so a side that leaves errno alone shows.
constexpr int kErrnoSentinel = EDOM;

// Runs `library` and `reference` on text, each with a value holding `sentinel` and errno holding
// kErrnoSentinel. Appends a line to mismatch and returns false when they differ.
template <typename A, typename B, typename LibraryParse, typename ReferenceParse>
bool SameAnswer(const char* what, const char* text, LibraryParse library, ReferenceParse reference,
                std::string* mismatch) {
  A a = static_cast<A>(99);
  errno = kErrnoSentinel;
  const bool ok_a = library(text, a);
  const int errno_a = errno;
  B b = static_cast<B>(99);
  errno = kErrnoSentinel;
  const bool ok_b = reference(text, b);
  const int errno_b = errno;
  const bool same_value = static_cast<long long>(a) == static_cast<long long>(b) &&
                          static_cast<unsigned long long>(a) == static_cast<unsigned long long>(b);
  if (ok_a == ok_b && same_value && errno_a == errno_b) return true;
  if (mismatch != nullptr) {
    *mismatch += std::string(what) + " " + Escaped(text) + ": library " +
                 (ok_a ? "true" : "false") + " value " + std::to_string(static_cast<long long>(a)) +
                 " errno " + std::to_string(errno_a) + ", runtime " + (ok_b ? "true" : "false") +
                 " value " + std::to_string(static_cast<long long>(b)) + " errno " +
                 std::to_string(errno_b) + "\n";
  }
  return false;
}

// Every integer overload against its runtime procedure; true when all agree.
inline bool AllOverloadsAgree(const char* text, std::string* mismatch) {
  namespace ref = vesk::util::reference;
  using vesk::util::ParseString;
  bool same = true;
  same &= SameAnswer<long, std::int32_t>(
      "long", text, [](const char* t, long& v) { return ParseString(t, v); }, ref::ParseLong,
      mismatch);
  same &= SameAnswer<int, std::int32_t>(
      "int", text, [](const char* t, int& v) { return ParseString(t, v); }, ref::ParseLong,
      mismatch);
  same &= SameAnswer<short, std::int16_t>(
      "short", text, [](const char* t, short& v) { return ParseString(t, v); }, ref::ParseShort,
      mismatch);
  same &= SameAnswer<unsigned long, std::uint32_t>(
      "unsigned long", text, [](const char* t, unsigned long& v) { return ParseString(t, v); },
      ref::ParseULong, mismatch);
  same &= SameAnswer<unsigned int, std::uint32_t>(
      "unsigned int", text, [](const char* t, unsigned int& v) { return ParseString(t, v); },
      ref::ParseULong, mismatch);
  same &= SameAnswer<unsigned short, std::uint16_t>(
      "unsigned short", text, [](const char* t, unsigned short& v) { return ParseString(t, v); },
      ref::ParseUShort, mismatch);
  same &= SameAnswer<long long, std::int64_t>(
      "long long", text, [](const char* t, long long& v) { return ParseString(t, v); },
      ref::ParseInt64, mismatch);
  same &= SameAnswer<unsigned long long, std::uint64_t>(
      "unsigned long long", text,
      [](const char* t, unsigned long long& v) { return ParseString(t, v); }, ref::ParseUInt64,
      mismatch);
  return same;
}

}  // namespace vesk_test
