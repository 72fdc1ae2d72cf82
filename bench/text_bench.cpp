// Text utilities beside their peers: ParseString vs std::from_chars (with the same blank and
// trailing checks) and the strtol route; FormatString vs snprintf counted and written into a
// std::string and vs fmt::format; Trim/ToLower vs plain std::isspace/std::tolower loops.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "util/parse_string_reference.h"
#include "vesk/util/text.h"

namespace {

// 1024 decimal texts of mixed lengths and signs, a few with blanks around them.
template <typename T>
std::vector<std::string> NumberTexts() {
  std::mt19937_64 random(42);
  std::vector<std::string> texts;
  for (int i = 0; i < 1024; ++i) {
    const int digits = 1 + static_cast<int>(random() % (sizeof(T) == 4 ? 10 : 19));
    long long value = static_cast<long long>(random() % 1000000000000000000ULL);
    std::string text = std::to_string(value).substr(0, static_cast<std::size_t>(digits));
    if (sizeof(T) == 4 && text.size() == 10 && text > "2147483647") {
      text[0] = '1';
    }
    if (random() % 2 == 0) {
      text = "-" + text;
    }
    if (random() % 8 == 0) {
      text = " " + text + " ";
    }
    texts.push_back(text);
  }
  return texts;
}

// The ParseString contract on std::from_chars: blanks before, one number, blanks after, errno 0
// or ERANGE as the library sets them.
template <typename T>
bool FromCharsParse(const char* text, T& value) {
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p)) != 0) {
    ++p;
  }
  if (*p == '\0') {
    return false;
  }
  errno = 0;
  const char* start = *p == '+' ? p + 1 : p;
  T parsed;
  const std::from_chars_result r = std::from_chars(start, start + std::strlen(start), parsed);
  if (r.ec == std::errc::result_out_of_range) {
    errno = ERANGE;
    return false;
  }
  if (r.ec != std::errc()) {
    return false;
  }
  for (const char* q = r.ptr; *q != '\0'; ++q) {
    if (std::isspace(static_cast<unsigned char>(*q)) == 0) {
      return false;
    }
  }
  value = parsed;
  return true;
}

// The C library's own strtol/strtoll through the same steps.
template <typename T>
bool LibcStrtolParse(const char* text, T& value) {
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p)) != 0) {
    ++p;
  }
  if (*p == '\0') {
    return false;
  }
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(p, &end, 10);
  if (errno != 0) {
    return false;
  }
  if (sizeof(T) == 4 && (parsed < -2147483647LL - 1 || parsed > 2147483647LL)) {
    return false;
  }
  for (const char* q = end; *q != '\0'; ++q) {
    if (std::isspace(static_cast<unsigned char>(*q)) == 0) {
      return false;
    }
  }
  value = static_cast<T>(parsed);
  return true;
}

template <typename T, bool (*Parse)(const char*, T&)>
void RunParse(benchmark::State& state) {
  const std::vector<std::string> texts = NumberTexts<T>();
  std::size_t i = 0;
  for (auto _ : state) {
    T value = 0;
    const bool ok = Parse(texts[i].c_str(), value);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(value);
    i = (i + 1) & 1023;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

bool VeskInt(const char* text, int& value) { return vesk::util::ParseString(text, value); }
bool VeskLongLong(const char* text, long long& value) {
  return vesk::util::ParseString(text, value);
}
bool RuntimeInt(const char* text, int& value) {
  std::int32_t v;
  if (!vesk::util::reference::ParseLong(text, v)) {
    return false;
  }
  value = v;
  return true;
}
bool RuntimeLongLong(const char* text, long long& value) {
  std::int64_t v;
  if (!vesk::util::reference::ParseInt64(text, v)) {
    return false;
  }
  value = v;
  return true;
}

void BM_ParseStringInt(benchmark::State& s) { RunParse<int, VeskInt>(s); }
void BM_ParseStringIntFromChars(benchmark::State& s) { RunParse<int, FromCharsParse<int>>(s); }
void BM_ParseStringIntPlatformStrtol(benchmark::State& s) { RunParse<int, RuntimeInt>(s); }
void BM_ParseStringIntLibcStrtol(benchmark::State& s) { RunParse<int, LibcStrtolParse<int>>(s); }
void BM_ParseStringLongLong(benchmark::State& s) { RunParse<long long, VeskLongLong>(s); }
void BM_ParseStringLongLongFromChars(benchmark::State& s) {
  RunParse<long long, FromCharsParse<long long>>(s);
}
void BM_ParseStringLongLongPlatformStrtoi64(benchmark::State& s) {
  RunParse<long long, RuntimeLongLong>(s);
}
void BM_ParseStringLongLongLibcStrtoll(benchmark::State& s) {
  RunParse<long long, LibcStrtolParse<long long>>(s);
}
BENCHMARK(BM_ParseStringInt);
BENCHMARK(BM_ParseStringIntFromChars);
BENCHMARK(BM_ParseStringIntPlatformStrtol);
BENCHMARK(BM_ParseStringIntLibcStrtol);
BENCHMARK(BM_ParseStringLongLong);
BENCHMARK(BM_ParseStringLongLongFromChars);
BENCHMARK(BM_ParseStringLongLongPlatformStrtoi64);
BENCHMARK(BM_ParseStringLongLongLibcStrtoll);

// snprintf counted, then written into a std::string of that size: the two-pass route.
__attribute__((format(printf, 1, 2))) std::string TwoPassSnprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int count = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string result;
  if (count > 0) {
    result.resize(static_cast<std::size_t>(count));
    std::vsnprintf(&result[0], static_cast<std::size_t>(count) + 1, format, again);
  }
  va_end(again);
  return result;
}

void BM_FormatStringShort(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vesk::util::FormatString("%d-%s", ++n, "x"));
  }
}
void BM_FormatStringShortSnprintfTwoPass(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TwoPassSnprintf("%d-%s", ++n, "x"));
  }
}
void BM_FormatStringShortFmt(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fmt::format("{}-{}", ++n, "x"));
  }
}
BENCHMARK(BM_FormatStringShort);
BENCHMARK(BM_FormatStringShortSnprintfTwoPass);
BENCHMARK(BM_FormatStringShortFmt);

const std::string& Text4K() {
  static const std::string text(4090, 'k');
  return text;
}

void BM_FormatString4K(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vesk::util::FormatString("%s-%d", Text4K().c_str(), ++n));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4096);
}
void BM_FormatString4KSnprintfTwoPass(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TwoPassSnprintf("%s-%d", Text4K().c_str(), ++n));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4096);
}
void BM_FormatString4KFmt(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fmt::format("{}-{}", Text4K(), ++n));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_FormatString4K);
BENCHMARK(BM_FormatString4KSnprintfTwoPass);
BENCHMARK(BM_FormatString4KFmt);

// 1 KiB of mixed-case words with blanks at both ends.
const std::string& Text1K() {
  static const std::string text = [] {
    std::string t(24, ' ');
    const char* words[] = {"Alpha ", "BETA ", "gamma ", "Delta\t", "EpsiLon "};
    for (int i = 0; t.size() < 1000; ++i) {
      t += words[i % 5];
    }
    t.resize(1000);
    t += std::string(24, ' ');
    return t;
  }();
  return text;
}

std::string PlainTrim(const char* text) {
  const char* first = text;
  while (*first != '\0' && std::isspace(static_cast<unsigned char>(*first)) != 0) {
    ++first;
  }
  if (*first == '\0') {
    return std::string();
  }
  const char* last = first + std::strlen(first);
  while (std::isspace(static_cast<unsigned char>(last[-1])) != 0) {
    --last;
  }
  return std::string(first, last);
}

std::string PlainToLower(const char* text) {
  std::string result;
  for (const char* p = text; *p != '\0'; ++p) {
    result.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
  }
  return result;
}

void BM_Trim1K(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(vesk::util::Trim(Text1K()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1024);
}
void BM_Trim1KPlainLoop(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(PlainTrim(Text1K().c_str()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1024);
}
void BM_ToLower1K(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(vesk::util::ToLower(Text1K()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1024);
}
void BM_ToLower1KPlainLoop(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(PlainToLower(Text1K().c_str()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1024);
}
BENCHMARK(BM_Trim1K);
BENCHMARK(BM_Trim1KPlainLoop);
BENCHMARK(BM_ToLower1K);
BENCHMARK(BM_ToLower1KPlainLoop);

}  // namespace

BENCHMARK_MAIN();
