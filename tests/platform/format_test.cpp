// The formatting engine itself, on every leg: which arguments it reads, the sinks that write into
// a bounded buffer, count, or grow a string, and the INT_MAX limit of a count.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/format.h"
#include "platform/format_engine.h"

namespace {

namespace vp = vesk::platform;
using vesk::WideChar;

// Records the type of every argument the engine reads and hands out harmless values.
struct Recorder {
  std::vector<std::type_index> reads;
  template <typename T>
  T Get() {
    reads.emplace_back(typeid(T));
    if constexpr (std::is_same<T, const char*>::value) {
      return "s";
    } else if constexpr (std::is_same<T, const wchar_t*>::value) {
      return L"u";
    } else if constexpr (std::is_same<T, const WideChar*>::value) {
      static const WideChar text[] = {'u', 0};
      return text;
    } else if constexpr (std::is_pointer<T>::value) {
      return nullptr;
    } else {
      return T(3);
    }
  }
};

std::vector<std::type_index> Reads(const char* format, int* result = nullptr) {
  vp::BoundedFormatSink counter(nullptr, 0);
  Recorder args;
  const int n = vp::format::Run(counter, format, args);
  if (result != nullptr) *result = n;
  return args.reads;
}

std::vector<std::type_index> Types(std::initializer_list<std::type_index> types) { return types; }

TEST(FormatEngine, ReadsTheArgumentsTheFormatNamesOfTheirTypes) {
  using T = std::type_index;
  EXPECT_EQ(Reads("%d %hhu %hd %ld %lld %I64x %I32u %Iu %zd %jx %td"),
            Types({T(typeid(int)), T(typeid(unsigned)), T(typeid(int)), T(typeid(long)),
                   T(typeid(long long)), T(typeid(unsigned long long)), T(typeid(unsigned)),
                   T(typeid(std::size_t)), T(typeid(std::ptrdiff_t)), T(typeid(std::uintmax_t)),
                   T(typeid(std::ptrdiff_t))}));
  EXPECT_EQ(Reads("%*.*f|%Lg|%p|%%|%s|%ls|%ws|%S|%c|%wc|%C|%hs"),
            Types({T(typeid(int)), T(typeid(int)), T(typeid(double)), T(typeid(long double)),
                   T(typeid(const void*)), T(typeid(const char*)), T(typeid(const wchar_t*)),
                   T(typeid(const WideChar*)), T(typeid(const WideChar*)), T(typeid(int)),
                   T(typeid(int)), T(typeid(int)), T(typeid(const char*))}));
}

TEST(FormatEngine, ReadsNothingOfARefusedSpecificationOrBehindIt) {
  using T = std::type_index;
  const char* const refused[] = {"%d%n%d", "%d%*q%d", "%d%.*", "%d%I64", "%d%5%%d", "%d%Ls%d"};
  for (const char* format : refused) {
    int result = 0;
    EXPECT_EQ(Reads(format, &result), Types({T(typeid(int))})) << format;
    EXPECT_EQ(result, -1) << format;
  }
}

TEST(FormatEngine, BoundedSinkKeepsThePrefixAndWritesNothingPastIt) {
  std::string whole;
  {
    vp::StringFormatSink sink(whole);
    Recorder args;
    ASSERT_EQ(vp::format::Run(sink, "<%-8s|%05d|%.3f|%ws>", args), 24);
    sink.Finish();
  }
  ASSERT_EQ(whole, "<s       |00003|3.000|u>");
  for (std::size_t room = 0; room <= whole.size() + 1; ++room) {
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    vp::BoundedFormatSink sink(buffer, room);
    Recorder args;
    EXPECT_EQ(vp::format::Run(sink, "<%-8s|%05d|%.3f|%ws>", args), 24) << room;
    const std::size_t kept = room < whole.size() ? room : whole.size();
    EXPECT_EQ(std::string(buffer, kept), whole.substr(0, kept)) << room;
    for (std::size_t i = kept; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << room;
  }
}

int Count(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vp::BoundedFormatSink counter(nullptr, 0);
  const int n = vp::FormatV(counter, format, args);
  va_end(args);
  return n;
}

std::string Grow(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = "old content";
  const int n = vp::FormatToString(text, format, args);
  va_end(args);
  EXPECT_EQ(n < 0 ? 0u : static_cast<std::size_t>(n), text.size());
  return text;
}

TEST(FormatEngine, CountsUpToIntMaxAndRefusesMore) {
  EXPECT_EQ(Count("%*d", INT_MAX, 1), INT_MAX);
  EXPECT_EQ(Count("%*d%*d", INT_MAX / 2 + 1, 1, INT_MAX / 2 + 1, 1), -1);
  EXPECT_EQ(Count("x%*d", INT_MAX, 1), -1);
  EXPECT_EQ(Count("%.*f", INT_MAX - 2, 1.0), INT_MAX);
  // Precisions near INT_MAX on every floating conversion: zeros past the value's digits.
  EXPECT_EQ(Count("%.*e", INT_MAX - 6, 1.5), INT_MAX);
  EXPECT_EQ(Count("%.*f", INT_MAX, 1e-300), -1);
  EXPECT_EQ(Count("%.*g", INT_MAX, 0.1),
            57);  // 0.1000000000000000055511151231257827021181583404541015625
  EXPECT_EQ(Count("%#.*g", INT_MAX - 1, 1.0), INT_MAX);
  EXPECT_EQ(Count("%.*a", INT_MAX - 7, 1.0), INT_MAX);
  EXPECT_EQ(Count("%.*Le", INT_MAX - 6, 1.5L), INT_MAX);
}

// The string sink starts in its own buffer and moves to the string on the first growth: lengths
// around that step come out whole.
TEST(FormatEngine, StringSinkGrowsAcrossItsOwnBuffer) {
  for (int length : {0, 1, 15, 16, 254, 255, 256, 257, 511, 4096, 100000}) {
    const std::string text(static_cast<std::size_t>(length), 'q');
    EXPECT_EQ(Grow("%s", text.c_str()), text) << length;
    EXPECT_EQ(Grow("%s|%d", text.c_str(), 42), text + "|42") << length;
    EXPECT_EQ(Grow("%*s", length, ""), std::string(static_cast<std::size_t>(length), ' '));
  }
  EXPECT_EQ(Grow("%q"), "");
}

}  // namespace
