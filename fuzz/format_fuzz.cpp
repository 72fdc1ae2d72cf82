// Fuzz target: the formatting engine on arbitrary formats with a fixed argument list. The
// arguments come from a recorder, so the target sees every argument the engine reads: it must
// read exactly the arguments the format names, of the types they name (fewer when it refuses a
// directive, and none behind it). The output goes to a heap buffer of the size the first
// input byte picks (ASan catches a write past it), and must agree with the counting pass and the
// growing string. The second byte picks the locale; the rest, up to a NUL, is the format.
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/format.h"
#include "platform/format_engine.h"

namespace {

namespace vp = vesk::platform;
using vesk::WideChar;

const wchar_t kWide[] = {L'w', static_cast<wchar_t>(0xE9), 0};
const WideChar kWide16[] = {0xE9, 'x', 0xD83D, 0xDE00, 0};

// Hands out values of the type asked for, and records the types.
struct Recorder {
  std::vector<std::type_index> reads;
  template <typename T>
  T Get() {
    reads.emplace_back(typeid(T));
    const std::size_t n = reads.size();
    if constexpr (std::is_same<T, const char*>::value) {
      return n % 5 == 0 ? nullptr : "fuzz text";
    } else if constexpr (std::is_same<T, const wchar_t*>::value) {
      return kWide;
    } else if constexpr (std::is_same<T, const WideChar*>::value) {
      return kWide16;
    } else if constexpr (std::is_same<T, const void*>::value) {
      return reinterpret_cast<const void*>(n * 0x1234567);
    } else if constexpr (std::is_floating_point<T>::value) {
      const T values[] = {T(1.5),
                          T(-0.0),
                          T(1e300),
                          std::numeric_limits<T>::quiet_NaN(),
                          std::numeric_limits<T>::infinity(),
                          std::numeric_limits<T>::denorm_min(),
                          std::numeric_limits<T>::max(),
                          T(0.1)};
      return values[n % 8];
    } else {
      const long long values[] = {0, -1, 42, 1000000, -2147483647 - 1, 65, 0x7FFFFFFF, 7};
      return static_cast<T>(values[n % 8]);
    }
  }
};

// Steps over decimal digits; false when their value is beyond INT_MAX (leading zeros aside).
bool SkipNumber(const char*& p) {
  p += std::strspn(p, "0");
  const std::size_t digits = std::strspn(p, "0123456789");
  const bool fits = digits < 10 || (digits == 10 && std::strncmp(p, "2147483647", 10) <= 0);
  p += digits;
  return fits;
}

// The types a well-formed format names, by a reading of the format of its own. Returns false at
// the first directive it does not accept (the types before it stay in `types`).
bool NamedTypes(const char* p, std::vector<std::type_index>& types) {
  for (; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    p += std::strspn(p, "-+ #0");
    int stars = 0;
    if (*p == '*') {
      ++stars;
      ++p;
    } else if (!SkipNumber(p)) {
      return false;
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        ++stars;
        ++p;
      } else if (!SkipNumber(p)) {
        return false;
      }
    }
    std::string size;
    for (const char* s : {"hh", "h", "ll", "l", "L", "j", "z", "t", "w", "I64", "I32", "I"}) {
      if (std::strncmp(p, s, std::strlen(s)) == 0) {
        size = s;
        p += size.size();
        break;
      }
    }
    const char c = *p;
    if (c == '\0') return false;
    const bool integer = std::strchr("diuoxX", c) != nullptr;
    const bool is_signed = c == 'd' || c == 'i';
    std::type_index type = typeid(void);
    if (integer) {
      if (size == "" || size == "hh" || size == "h" || size == "I32") {
        type = is_signed ? std::type_index(typeid(int)) : std::type_index(typeid(unsigned));
      } else if (size == "l") {
        type = is_signed ? std::type_index(typeid(long)) : std::type_index(typeid(unsigned long));
      } else if (size == "ll" || size == "I64") {
        type = is_signed ? std::type_index(typeid(long long))
                         : std::type_index(typeid(unsigned long long));
      } else if (size == "j") {
        type = is_signed ? std::type_index(typeid(std::intmax_t))
                         : std::type_index(typeid(std::uintmax_t));
      } else if (size == "z" || size == "t" || size == "I") {
        type = is_signed ? std::type_index(typeid(std::ptrdiff_t))
                         : std::type_index(typeid(std::size_t));
      } else {
        return false;
      }
    } else if (std::strchr("eEfFgGaA", c) != nullptr) {
      if (size == "" || size == "l") {
        type = typeid(double);
      } else if (size == "L") {
        type = typeid(long double);
      } else {
        return false;
      }
    } else if (c == 'c' || c == 'C' || c == 's' || c == 'S') {
      const bool text = c == 's' || c == 'S';
      const bool narrow = size == "h" || (size == "" && (c == 'c' || c == 's'));
      if (narrow) {
        type = text ? std::type_index(typeid(const char*)) : std::type_index(typeid(int));
      } else if (size == "l") {
        type = text ? std::type_index(typeid(const wchar_t*))
                    : std::type_index(typeid(vp::format::PassedWint));
      } else if (size == "" || size == "w") {
        type = text ? std::type_index(typeid(const WideChar*)) : std::type_index(typeid(int));
      } else {
        return false;
      }
    } else if (c == 'p' && size.empty()) {
      type = typeid(const void*);
    } else {
      return false;
    }
    for (int i = 0; i < stars; ++i) types.emplace_back(typeid(int));
    types.push_back(type);
  }
  return true;
}

class FuzzSink : public vp::FormatSink {
 public:
  FuzzSink(char* buffer, std::size_t size)
      : vp::FormatSink(Kind::kBounded, buffer, buffer + size) {}
};

const char* const kLocales[] = {"C", "C.UTF-8", "fr_FR.ISO-8859-1"};

void UseLocale(std::size_t index) {
  static std::size_t current = 99;
  if (index == current) return;
  if (std::setlocale(LC_ALL, kLocales[index]) == nullptr) std::setlocale(LC_ALL, "C");
  current = index;
}

[[noreturn]] void Fail(const std::string& format, const char* what) {
  std::fprintf(stderr, "format \"%s\": %s\n", format.c_str(), what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t room = data[0];
  UseLocale(data[1] % 3);
  const std::string format(reinterpret_cast<const char*>(data + 2),
                           ::strnlen(reinterpret_cast<const char*>(data + 2), size - 2));

  std::vector<std::type_index> named;
  const bool well_formed = NamedTypes(format.c_str(), named);

  // Bounded: exactly `room` bytes on the heap.
  char* buffer = static_cast<char*>(std::malloc(room == 0 ? 1 : room));
  FuzzSink bounded(room == 0 ? nullptr : buffer, room);
  Recorder bounded_args;
  const int length = vp::format::Run(bounded, format.c_str(), bounded_args);

  if (bounded_args.reads.size() > named.size()) Fail(format, "read more arguments than named");
  for (std::size_t i = 0; i < bounded_args.reads.size(); ++i) {
    if (bounded_args.reads[i] != named[i]) Fail(format, "read an argument of another type");
  }
  if (length >= 0 && !well_formed) Fail(format, "formatted a format it should refuse");
  if (length >= 0 && bounded_args.reads.size() != named.size()) Fail(format, "skipped arguments");

  // Counting pass and growing string give the same length and bytes.
  vp::BoundedFormatSink counter(nullptr, 0);
  Recorder counting_args;
  if (vp::format::Run(counter, format.c_str(), counting_args) != length) {
    Fail(format, "counting pass differs");
  }
  if (length >= 0 && length < (1 << 20)) {
    std::string text;
    vp::StringFormatSink grow(text);
    Recorder string_args;
    if (vp::format::Run(grow, format.c_str(), string_args) != length) {
      Fail(format, "string pass differs");
    }
    grow.Finish();
    const std::size_t kept =
        static_cast<std::size_t>(length) < room ? static_cast<std::size_t>(length) : room;
    if (text.size() != static_cast<std::size_t>(length) ||
        std::memcmp(text.data(), buffer, kept) != 0) {
      Fail(format, "bounded bytes differ from the string");
    }
  }
  std::free(buffer);
  return 0;
}
