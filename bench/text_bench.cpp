// Text utilities beside their peers: ParseString vs std::from_chars (with the same blank and
// trailing checks) and the strtol route; FormatString vs absl::StrFormat, fmt::sprintf,
// fmt::format and glibc's snprintf; Trim/ToLower vs plain std::isspace/std::tolower loops; Trim,
// ToUpper and ToLower by size vs Poco::trim and absl::AsciiStrToUpper/AsciiStrToLower.
#include <benchmark/benchmark.h>
#if defined(VESK_BENCH_FMT)
#include <fmt/format.h>
#include <fmt/printf.h>
#endif
#if defined(VESK_BENCH_ABSL)
#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#endif
#if defined(VESK_BENCH_POCO)
#include <Poco/NumberFormatter.h>
#include <Poco/String.h>
#endif
#if defined(VESK_BENCH_QT)
#include <QByteArray>
#include <QString>
#endif

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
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

// FormatString beside each peer on the same work. BM_Format<Case> is the library; the suffix
// names the peer: Absl (absl::StrFormat), AbslStrCat (absl::StrCat), Poco (POCO's
// NumberFormatter), Qt (QString::asprintf, then UTF-8 bytes, which is how a Qt caller gets a
// narrow string), FmtSprintf (fmt::sprintf), Fmt (fmt::format),
// Snprintf (glibc into a stack buffer, the text left there) and SnprintfTwoPass (glibc counted,
// then written into a std::string).
#define VESK_FORMAT_BENCH(name, expression)       \
  void BM_Format##name(benchmark::State& state) { \
    int n = 0;                                    \
    for (auto _ : state) {                        \
      ++n;                                        \
      benchmark::DoNotOptimize(expression);       \
    }                                             \
    state.SetItemsProcessed(state.iterations());  \
  }                                               \
  BENCHMARK(BM_Format##name)

// Glibc's snprintf into a stack buffer: the C library's cost without a string.
__attribute__((format(printf, 1, 2))) int StackSnprintf(const char* format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  benchmark::DoNotOptimize(buffer);
  return n;
}

// "%d-%s"
VESK_FORMAT_BENCH(IntDashText, vesk::util::FormatString("%d-%s", n, "x"));
#if defined(VESK_BENCH_ABSL)
VESK_FORMAT_BENCH(IntDashTextAbsl, absl::StrFormat("%d-%s", n, "x"));
#endif
#if defined(VESK_BENCH_FMT)
VESK_FORMAT_BENCH(IntDashTextFmtSprintf, fmt::sprintf("%d-%s", n, "x"));
VESK_FORMAT_BENCH(IntDashTextFmt, fmt::format("{}-{}", n, "x"));
#endif
#if defined(VESK_BENCH_POCO)
VESK_FORMAT_BENCH(IntDashTextPoco, Poco::NumberFormatter::format(n) + "-" + "x");
#endif
#if defined(VESK_BENCH_QT)
VESK_FORMAT_BENCH(IntDashTextQt, QString::asprintf("%d-%s", n, "x").toUtf8());
#endif
VESK_FORMAT_BENCH(IntDashTextSnprintf, StackSnprintf("%d-%s", n, "x"));
VESK_FORMAT_BENCH(IntDashTextSnprintfTwoPass, TwoPassSnprintf("%d-%s", n, "x"));

// "%d"
VESK_FORMAT_BENCH(Int, vesk::util::FormatString("%d", n * 7919));
#if defined(VESK_BENCH_ABSL)
VESK_FORMAT_BENCH(IntAbsl, absl::StrFormat("%d", n * 7919));
VESK_FORMAT_BENCH(IntAbslStrCat, absl::StrCat(n * 7919));
#endif
#if defined(VESK_BENCH_FMT)
VESK_FORMAT_BENCH(IntFmtSprintf, fmt::sprintf("%d", n * 7919));
VESK_FORMAT_BENCH(IntFmt, fmt::format("{}", n * 7919));
#endif
#if defined(VESK_BENCH_POCO)
VESK_FORMAT_BENCH(IntPoco, Poco::NumberFormatter::format(n * 7919));
#endif
#if defined(VESK_BENCH_QT)
VESK_FORMAT_BENCH(IntQt, QString::asprintf("%d", n * 7919).toUtf8());
#endif
VESK_FORMAT_BENCH(IntSnprintf, StackSnprintf("%d", n * 7919));
VESK_FORMAT_BENCH(IntSnprintfTwoPass, TwoPassSnprintf("%d", n * 7919));

const std::string& Text4K() {
  static const std::string text(4090, 'k');
  return text;
}

// "%s-%d" of 4 KiB
VESK_FORMAT_BENCH(Text4K, vesk::util::FormatString("%s-%d", Text4K().c_str(), n));
#if defined(VESK_BENCH_ABSL)
VESK_FORMAT_BENCH(Text4KAbsl, absl::StrFormat("%s-%d", Text4K().c_str(), n));
#endif
#if defined(VESK_BENCH_FMT)
VESK_FORMAT_BENCH(Text4KFmtSprintf, fmt::sprintf("%s-%d", Text4K().c_str(), n));
VESK_FORMAT_BENCH(Text4KFmt, fmt::format("{}-{}", Text4K(), n));
#endif
#if defined(VESK_BENCH_QT)
VESK_FORMAT_BENCH(Text4KQt, QString::asprintf("%s-%d", Text4K().c_str(), n).toUtf8());
#endif
VESK_FORMAT_BENCH(Text4KSnprintfTwoPass, TwoPassSnprintf("%s-%d", Text4K().c_str(), n));

// 1024 doubles of mixed magnitudes and signs.
const std::vector<double>& RandomDoubles() {
  static const std::vector<double> values = [] {
    std::mt19937_64 random(7);
    std::vector<double> v;
    for (int i = 0; i < 1024; ++i) {
      const double mantissa = static_cast<double>(random() >> 11) / 9007199254740992.0;
      const int exponent = static_cast<int>(random() % 25) - 12;
      v.push_back((random() % 2 == 0 ? 1 : -1) * mantissa * std::pow(10.0, exponent));
    }
    return v;
  }();
  return values;
}
#define VESK_DOUBLE (RandomDoubles()[static_cast<std::size_t>(n) & 1023])

// "%.3f", "%e", "%g" of random doubles
VESK_FORMAT_BENCH(Fixed3, vesk::util::FormatString("%.3f", VESK_DOUBLE));
VESK_FORMAT_BENCH(Fixed3Snprintf, StackSnprintf("%.3f", VESK_DOUBLE));
VESK_FORMAT_BENCH(Exp, vesk::util::FormatString("%e", VESK_DOUBLE));
VESK_FORMAT_BENCH(ExpSnprintf, StackSnprintf("%e", VESK_DOUBLE));
VESK_FORMAT_BENCH(General, vesk::util::FormatString("%g", VESK_DOUBLE));
VESK_FORMAT_BENCH(GeneralSnprintf, StackSnprintf("%g", VESK_DOUBLE));
#if defined(VESK_BENCH_ABSL)
VESK_FORMAT_BENCH(Fixed3Absl, absl::StrFormat("%.3f", VESK_DOUBLE));
VESK_FORMAT_BENCH(ExpAbsl, absl::StrFormat("%e", VESK_DOUBLE));
VESK_FORMAT_BENCH(GeneralAbsl, absl::StrFormat("%g", VESK_DOUBLE));
#endif
#if defined(VESK_BENCH_FMT)
VESK_FORMAT_BENCH(Fixed3FmtSprintf, fmt::sprintf("%.3f", VESK_DOUBLE));
VESK_FORMAT_BENCH(Fixed3Fmt, fmt::format("{:.3f}", VESK_DOUBLE));
VESK_FORMAT_BENCH(ExpFmtSprintf, fmt::sprintf("%e", VESK_DOUBLE));
VESK_FORMAT_BENCH(ExpFmt, fmt::format("{:e}", VESK_DOUBLE));
VESK_FORMAT_BENCH(GeneralFmtSprintf, fmt::sprintf("%g", VESK_DOUBLE));
VESK_FORMAT_BENCH(GeneralFmt, fmt::format("{:g}", VESK_DOUBLE));
#endif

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

// Trim, ToUpper and ToLower of 40 B, 4 KiB and 1 MiB: mixed-case words between blanks, four at
// each end; beside Poco::trim and absl::AsciiStrToUpper / AsciiStrToLower where the build found
// them.
const std::string& SizedText(std::int64_t size) {
  static std::map<std::int64_t, std::string> texts;
  std::string& text = texts[size];
  if (text.empty()) {
    const auto n = static_cast<std::size_t>(size);
    text.assign(4, ' ');
    const char* words[] = {"Alpha ", "BETA ", "gamma ", "Delta\t", "EpsiLon "};
    for (int i = 0; text.size() < n - 4; ++i) {
      text += words[i % 5];
    }
    text.resize(n - 4);
    text += "\t \n ";
  }
  return text;
}

template <typename Op>
void RunSized(benchmark::State& state, Op op) {
  const std::string& text = SizedText(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(op(text));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_Trim(benchmark::State& s) {
  RunSized(s, [](const std::string& t) { return vesk::util::Trim(t); });
}
void BM_ToUpper(benchmark::State& s) {
  RunSized(s, [](const std::string& t) { return vesk::util::ToUpper(t); });
}
void BM_ToLower(benchmark::State& s) {
  RunSized(s, [](const std::string& t) { return vesk::util::ToLower(t); });
}
BENCHMARK(BM_Trim)->Arg(40)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_ToUpper)->Arg(40)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_ToLower)->Arg(40)->Arg(4096)->Arg(1 << 20);
#if defined(VESK_BENCH_POCO)
void BM_TrimPoco(benchmark::State& s) {
  RunSized(s, [](const std::string& t) { return Poco::trim(t); });
}
BENCHMARK(BM_TrimPoco)->Arg(40)->Arg(4096)->Arg(1 << 20);
#endif
#if defined(VESK_BENCH_ABSL)
void BM_ToUpperAbsl(benchmark::State& s) {
  RunSized(s, [](const std::string& t) { return absl::AsciiStrToUpper(t); });
}
void BM_ToLowerAbsl(benchmark::State& s) {
  RunSized(s, [](const std::string& t) { return absl::AsciiStrToLower(t); });
}
BENCHMARK(BM_ToUpperAbsl)->Arg(40)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_ToLowerAbsl)->Arg(40)->Arg(4096)->Arg(1 << 20);
#endif

}  // namespace

BENCHMARK_MAIN();
