// Memory exhaustion inside the standard containers that the string conversions and FormatString
// fill: the n-th allocation throws std::bad_alloc, which must come out of the call with nothing
// leaked (the ASan leg checks) and nothing half-written into the caller's objects.
//
// Linux only: the test replaces the global operator new of the program, which the module's
// containers use too because the module shares the program's one C++ runtime by symbol lookup.
// On Windows the module's containers allocate inside the runtime DLL, out of a test's reach.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "vesk/util/string_convert.h"
#include "vesk/util/text.h"

namespace {

// 0: nothing fails. Otherwise the count of allocations left until the one that fails.
std::atomic<long> g_fail_in{0};
std::atomic<long> g_failed{0};

void* Allocate(std::size_t size) {
  if (g_fail_in.load(std::memory_order_relaxed) > 0 && g_fail_in.fetch_sub(1) == 1) {
    g_failed.fetch_add(1);
    throw std::bad_alloc();
  }
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using vesk::NarrowString;
using vesk::WideString;
namespace util = vesk::util;

// Calls `convert` with the first, second, ... allocation failing until it goes through; each
// failure must come out as std::bad_alloc. Returns the result of the call that went through.
template <typename Result>
Result EveryAllocationFails(const std::function<Result()>& convert, long* allocations) {
  for (long n = 1;; ++n) {
    g_failed = 0;
    g_fail_in = n;
    try {
      Result result = convert();
      const bool failed = g_failed.load() != 0;
      g_fail_in = 0;
      EXPECT_FALSE(failed) << "allocation " << n << " failed and nothing was thrown";
      *allocations = n - 1;
      return result;
    } catch (const std::bad_alloc&) {
      g_fail_in = 0;
      EXPECT_EQ(g_failed.load(), 1);
    }
    if (n > 1000) {
      ADD_FAILURE() << "the call never went through";
      return Result();
    }
  }
}

// Long enough that the results outgrow the scratch buffers and the strings grow several times.
NarrowString Utf8Text() {
  NarrowString text;
  for (int i = 0; i < 700; ++i) text += "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  return text;
}

NarrowString AsciiText() { return NarrowString(5000, 'q') + "end"; }

TEST(ContainerMemoryExhaustion, ConversionsThrowBadAllocAtEveryAllocation) {
  const NarrowString utf8 = Utf8Text();
  const WideString wide = util::Utf8ToWideString(utf8);
  const NarrowString ascii = AsciiText();
  const WideString wide_ascii = util::StringToWideString(ascii);
  struct Case {
    const char* what;
    std::function<NarrowString()> narrow;  // the call, or its result back in UTF-8
    NarrowString expected;
  };
  const Case cases[] = {
      {"Utf8ToWideString", [&] { return util::WideStringToUtf8(util::Utf8ToWideString(utf8)); },
       utf8},
      {"WideStringToUtf8", [&] { return util::WideStringToUtf8(wide); }, utf8},
      {"StringToWideString",
       [&] { return util::WideStringToString(util::StringToWideString(ascii)); }, ascii},
      {"WideStringToString", [&] { return util::WideStringToString(wide_ascii); }, ascii},
      {"Utf8ToString", [&] { return util::Utf8ToString(ascii); }, ascii},
      {"StringToUtf8", [&] { return util::StringToUtf8(ascii); }, ascii},
      {"FormatString", [&] { return util::FormatString("%s|%d|%ls", ascii.c_str(), 42, L"wide"); },
       ascii + "|42|wide"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    long allocations = 0;
    const NarrowString result = EveryAllocationFails<NarrowString>(c.narrow, &allocations);
    EXPECT_EQ(result, c.expected);
    EXPECT_GT(allocations, 0);
  }
}

// A conversion that throws leaves the caller's string as it was.
TEST(ContainerMemoryExhaustion, TheCallersStringIsUntouched) {
  const NarrowString utf8 = Utf8Text();
  NarrowString kept = "kept";
  g_failed = 0;
  g_fail_in = 1;
  EXPECT_THROW(kept = util::WideStringToUtf8(util::Utf8ToWideString(utf8)), std::bad_alloc);
  g_fail_in = 0;
  EXPECT_EQ(kept, "kept");
}

}  // namespace
