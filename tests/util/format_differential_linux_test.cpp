// FormatString's engine against glibc's snprintf over generated directives and values, in the
// C, a Latin-1 and a UTF-8 locale: every conversion, flag, width, precision and size that both
// define the same way. Results must be the same text, or a refusal from both. The bounded writer
// behind _vsnprintf must give a prefix of the same text at any buffer size.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/crt.h"
#include "platform/format.h"
#include "util/text_locale.h"

#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

namespace {

namespace vp = vesk::platform;

struct Outcome {
  int length;
  std::string text;
};

Outcome Glibc(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  Outcome out{length, std::string()};
  if (length >= 0) {
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, again);
    out.text.assign(buffer.data(), static_cast<std::size_t>(length));
  }
  va_end(again);
  return out;
}

Outcome Engine(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Outcome out{0, std::string()};
  out.length = vp::FormatToString(out.text, format, args);
  va_end(args);
  return out;
}

// _vsnprintf into `count` bytes of a buffer with canaries behind them.
int Bounded(std::vector<char>& buffer, std::size_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = vp::_vsnprintf(buffer.data(), count, format, args);
  va_end(args);
  return n;
}

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : random_(seed) {}

  std::uint64_t Bits() { return random_(); }
  int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
  bool OneIn(int n) { return Below(n) == 0; }

  long long Integer() {
    static const long long kSpecial[] = {0,         1,         -1,        9,        10,
                                         99,        100,       INT_MAX,   INT_MIN,  UINT_MAX,
                                         LLONG_MAX, LLONG_MIN, SCHAR_MIN, SHRT_MAX, 0x8000};
    if (OneIn(3)) return kSpecial[Below(sizeof kSpecial / sizeof kSpecial[0])];
    const int bits = 1 + Below(64);
    const std::uint64_t value = Bits() >> (64 - bits);
    return static_cast<long long>(value);
  }

  double Double() {
    switch (Below(8)) {
      case 0: {  // any bit pattern: huge, tiny, subnormal, inf and nan included
        const std::uint64_t bits = Bits();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
      }
      case 1: {  // subnormals
        const std::uint64_t bits = Bits() & ((std::uint64_t{1} << 52) - 1);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return OneIn(2) ? -d : d;
      }
      case 2:  // halves and other exact ties
        return (2.0 * Below(2000) + 1) / std::ldexp(1.0, Below(12));
      case 3: {
        static const double kSpecial[] = {
            0.0,  -0.0,        0.5,     1.5,     2.5,      0.1,       1e23,      9.5,
            0.05, 1e-300,      DBL_MAX, DBL_MIN, 5e-324,   999.9995,  9.9999999, 1e15,
            1e16, 123456789.0, 0.0001,  0.00001, HUGE_VAL, -HUGE_VAL, NAN};
        return kSpecial[Below(sizeof kSpecial / sizeof kSpecial[0])];
      }
      case 4:
        return std::ldexp(static_cast<double>(Bits() >> 11), Below(200) - 100);
      default:  // ordinary magnitudes
        return (static_cast<double>(Bits() >> 11) / 9007199254740992.0 - 0.5) *
               std::pow(10.0, Below(40) - 20);
    }
  }

  long double LongDouble() {
    const long double d = Double();
    switch (Below(4)) {
      case 0:
        return d * 1e300L * 1e300L;
      case 1:
        return d / 1e300L / 1e300L;
      case 2:
        return d / 3.0L;
      default:
        return d;
    }
  }

  // Bytes of any value but NUL.
  std::string Text() {
    static const char* const kTexts[] = {"", "a", "hello", "a b\tc", "\x7f\x80\xff\xe9"};
    if (OneIn(2)) return kTexts[Below(5)];
    std::string text(static_cast<std::size_t>(Below(40)), 'x');
    for (char& c : text) c = static_cast<char>(1 + Below(255));
    return text;
  }

  wchar_t Wide() {
    switch (Below(6)) {
      case 0:
        return static_cast<wchar_t>(0x20 + Below(0x5F));
      case 1:
        return static_cast<wchar_t>(0x80 + Below(0x80));
      case 2:
        return static_cast<wchar_t>(Below(0x10000));
      case 3:
        return static_cast<wchar_t>(0x10000 + Below(0x100000));
      case 4:
        return static_cast<wchar_t>(0xD800 + Below(0x800));
      default:
        return static_cast<wchar_t>(0x41 + Below(26));
    }
  }

 private:
  std::mt19937_64 random_;
};

struct Totals {
  int cases = 0;
  int refused = 0;
  int mismatches = 0;
};

// One generated directive between literal text, its arguments and both results.
class DifferentialRun {
 public:
  DifferentialRun(std::uint64_t seed, Totals& totals) : gen_(seed), totals_(totals) {}

  void Once() {
    static const char kConversions[] = "diuoxXcsfFeEgGaAcs";
    const char conversion = kConversions[gen_.Below(sizeof kConversions - 1)];
    const bool is_integer = std::strchr("diuoxX", conversion) != nullptr;
    const bool is_float = std::strchr("fFeEgGaA", conversion) != nullptr;
    const bool is_text = conversion == 'c' || conversion == 's';

    std::string directive = "%";
    for (const char flag : {'-', '+', ' ', '#', '0'}) {
      // glibc pads %s and %c with spaces under '0'; the engine pads with zeros, as Microsoft does.
      if (flag == '0' && is_text) continue;
      if (gen_.OneIn(4)) directive += flag;
    }
    stars_.clear();
    switch (gen_.Below(6)) {
      case 0:
        directive += std::to_string(gen_.Below(30));
        break;
      case 1:
        directive += '*';
        stars_.push_back(gen_.Below(61) - 30);
        break;
      case 2:
        directive += std::to_string(gen_.Below(400));
        break;
      default:
        break;
    }
    // %a without a precision prints the whole mantissa (Microsoft's form); glibc drops its zeros.
    // %#g gets a written precision, for the oracle below.
    hash_g_ = (conversion == 'g' || conversion == 'G') && directive.find('#') != std::string::npos;
    const bool need_precision = conversion == 'a' || conversion == 'A' || hash_g_;
    head_ = directive;
    precision_ = -1;
    if (conversion != 'c' && (need_precision || gen_.OneIn(2))) {
      switch (gen_.Below(need_precision ? 3 : 5)) {
        case 0:
          precision_ = gen_.Below(20);
          break;
        case 1:
          precision_ = gen_.Below(15);
          break;
        case 2:
          precision_ = 20 + gen_.Below(1200);
          break;
        case 3:
          directive += ".";
          break;
        default:
          directive += ".*";
          stars_.push_back(gen_.Below(46) - 5);
          break;
      }
    }
    if (precision_ >= 0) directive += "." + std::to_string(precision_);
    std::string size;
    if (is_integer) {
      static const char* const kSizes[] = {"", "hh", "h", "l", "ll", "j", "z", "t"};
      size = kSizes[gen_.Below(8)];
    } else if (is_float) {
      static const char* const kSizes[] = {"", "l", "L"};
      size = kSizes[gen_.Below(3)];
    } else if (gen_.OneIn(2)) {
      size = "l";
    }
    directive += size;
    directive += conversion;
    size_ = size;
    conversion_ = conversion;
    before_ = gen_.OneIn(2) ? "<" : "";
    after_ = std::string(gen_.OneIn(3) ? "%%|" : "") + (gen_.OneIn(2) ? ">" : "");
    format_ = before_ + directive + after_;

    if (is_integer) {
      const long long v = gen_.Integer();
      if (size == "hh" || size == "h" || size.empty()) {
        Run(static_cast<int>(v));
      } else if (size == "l") {
        Run(static_cast<long>(v));
      } else if (size == "j") {
        Run(static_cast<std::intmax_t>(v));
      } else if (size == "z" || size == "t") {
        Run(static_cast<std::ptrdiff_t>(v));
      } else {
        Run(v);
      }
    } else if (is_float) {
      if (size == "L") {
        Run(gen_.LongDouble());
      } else {
        Run(gen_.Double());
      }
    } else if (conversion == 'c') {
      if (size == "l") {
        Run(static_cast<wint_t>(gen_.Wide()));
      } else {
        Run(gen_.Below(256));  // 0 included: an embedded NUL
      }
    } else if (size == "l") {
      std::wstring wide(static_cast<std::size_t>(gen_.Below(6)), L'a');
      for (wchar_t& w : wide) w = gen_.Wide();
      Run(wide.c_str());
    } else {
      const std::string text = gen_.Text();
      Run(text.c_str());
    }
  }

 private:
  // glibc's %#g loses the zeros of a value that rounds up to the next power of ten (999.5 with
  // %#.3g prints 1.e+03, not 1.00e+03), so %#g is checked against the rule C gives for it, on
  // glibc's %e and %f: the exponent X of %.(P-1)e picks %.(P-1-X)f when P > X >= -4, else
  // %.(P-1)e, with every other part of the directive kept.
  template <typename T>
  std::string HashGOracle(T value) const {
    const int p = precision_ == 0 ? 1 : precision_;
    const char* length = size_ == "L" ? "L" : "";
    const std::string probe = std::string("%.*") + length + "e";
    const Outcome scientific = Glibc(probe.c_str(), p - 1, value);
    const std::size_t e = scientific.text.find('e');
    const int x = e == std::string::npos ? 0 : std::stoi(scientific.text.substr(e + 1));
    const bool fixed = p > x && x >= -4;
    const bool upper = conversion_ == 'G';
    return before_ + head_ + "." + std::to_string(fixed ? p - 1 - x : p - 1) + size_ +
           (fixed ? (upper ? 'F' : 'f') : (upper ? 'E' : 'e')) + after_;
  }

  template <typename T>
  void Run(T value) {
    const char* f = format_.c_str();
    Outcome want, got;
    int bounded = 0;
    std::vector<char> buffer(1400, '#');
    const std::size_t count = static_cast<std::size_t>(gen_.Below(1300));
    std::string oracle = format_;
    if constexpr (std::is_floating_point<T>::value) {
      if (hash_g_) oracle = HashGOracle(value);
    }
    const char* o = oracle.c_str();
    switch (stars_.size()) {
      case 0:
        want = Glibc(o, value);
        got = Engine(f, value);
        bounded = Bounded(buffer, count, f, value);
        break;
      case 1:
        want = Glibc(o, stars_[0], value);
        got = Engine(f, stars_[0], value);
        bounded = Bounded(buffer, count, f, stars_[0], value);
        break;
      default:
        want = Glibc(o, stars_[0], stars_[1], value);
        got = Engine(f, stars_[0], stars_[1], value);
        bounded = Bounded(buffer, count, f, stars_[0], stars_[1], value);
        break;
    }
    ++totals_.cases;
    if (want.length < 0) ++totals_.refused;
    const bool same =
        (want.length < 0 && got.length < 0) || (want.length == got.length && want.text == got.text);
    bool bounded_ok = true;
    if (got.length >= 0) {
      const std::size_t length = static_cast<std::size_t>(got.length);
      const std::size_t kept = length < count ? length : count;
      bounded_ok = std::memcmp(buffer.data(), got.text.data(), kept) == 0 &&
                   bounded == (length <= count ? got.length : -1) &&
                   (length >= count || buffer[length] == '\0');
      for (std::size_t i = kept + (length < count ? 1 : 0); i < buffer.size(); ++i) {
        if (buffer[i] != '#') bounded_ok = false;
      }
    } else {
      bounded_ok = bounded == -1;
    }
    if ((!same || !bounded_ok) && ++totals_.mismatches <= 20) {
      ADD_FAILURE() << "format \"" << format_ << "\" stars " << stars_.size() << ": glibc "
                    << want.length << " [" << want.text.substr(0, 200) << "], engine " << got.length
                    << " [" << got.text.substr(0, 200) << "]"
                    << (bounded_ok ? "" : " (bounded writer differs)");
    }
  }

  Generator gen_;
  Totals& totals_;
  std::string format_;
  std::vector<int> stars_;
  std::string head_;  // '%', flags and width
  std::string size_;
  std::string before_;
  std::string after_;
  int precision_ = -1;  // written precision, -1 for none or '*'
  char conversion_ = 'd';
  bool hash_g_ = false;
};

class FormatDifferential : public ::testing::TestWithParam<vesk_test::LocaleChoice> {};

TEST_P(FormatDifferential, EngineMatchesGlibc) {
  vesk_test::ScopedLocale locale(GetParam());
  if (!locale.ok()) GTEST_SKIP() << vesk_test::MissingLocale(GetParam());
  Totals totals;
  DifferentialRun run(0x5eed0000u + static_cast<std::uint64_t>(std::strlen(GetParam().label)),
                      totals);
  for (int i = 0; i < 40000; ++i) run.Once();
  EXPECT_EQ(totals.mismatches, 0) << "of " << totals.cases << " cases";
  // The generator reaches the refusals too (wide text the locale cannot hold).
  RecordProperty("cases", totals.cases);
  RecordProperty("refused", totals.refused);
}

// %e and %g of up to 15 significant digits over every scale of double: random bit patterns,
// short decimals, halves at every digit (the ties) and integers scaled by powers of two, which
// reach both the integer-arithmetic routes and the general one at their edges.
TEST(FormatDifferentialDigits, SignificantDigitsAtEveryScale) {
  std::mt19937_64 random(0x5eed1600u);
  int mismatches = 0;
  for (int i = 0; i < 200000; ++i) {
    double value;
    switch (i % 4) {
      case 0: {
        const std::uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof value);
        break;
      }
      case 1:
        value = static_cast<double>(random() % 100000000) /
                std::pow(10.0, static_cast<int>(random() % 30) - 10);
        break;
      case 2:
        value = static_cast<double>(random() % 2000001) * 0.5 *
                std::pow(10.0, static_cast<int>(random() % 20) - 10);
        break;
      default:
        value =
            std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 200) - 150);
        break;
    }
    char format[16];
    std::snprintf(format, sizeof format, "%%.%d%c", static_cast<int>(random() % 16),
                  "eEgG"[random() % 4]);
    const Outcome want = Glibc(format, value);
    const Outcome got = Engine(format, value);
    if (got.length != want.length || got.text != want.text) {
      if (++mismatches <= 10) {
        ADD_FAILURE() << format << " of " << std::hexfloat << value << ": \"" << got.text
                      << "\", glibc \"" << want.text << "\"";
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

constexpr vesk_test::LocaleChoice kLocales[] = {
    {"C", {"C", nullptr, nullptr}},
    {"Latin1", {"fr_FR.ISO-8859-1", "de_DE.ISO-8859-1", nullptr}},
    {"UTF8", {"en_US.UTF-8", "C.UTF-8", nullptr}},
};

INSTANTIATE_TEST_SUITE_P(Locales, FormatDifferential, ::testing::ValuesIn(kLocales),
                         [](const ::testing::TestParamInfo<vesk_test::LocaleChoice>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
