// Helpers for the string conversion tests: byte and unit literals, hex printing, a scoped C
// locale and generators of random text.
#pragma once

#include <locale.h>
#include <stdint.h>
#include <stdio.h>

#include <initializer_list>
#include <random>
#include <string>

#include <vesk/config.h>

namespace vesk_test {

inline std::string Bytes(std::initializer_list<unsigned> values) {
  std::string out;
  for (unsigned v : values) out.push_back(static_cast<char>(v));
  return out;
}

inline vesk::WideString Units(std::initializer_list<unsigned> values) {
  vesk::WideString out;
  for (unsigned v : values) out.push_back(static_cast<vesk::WideChar>(v));
  return out;
}

inline std::string Hex(const std::string& bytes) {
  std::string out;
  char cell[4];
  for (unsigned char b : bytes) {
    snprintf(cell, sizeof cell, "%02X ", b);
    out += cell;
  }
  return out.empty() ? "(empty)" : out;
}

inline std::string Hex(const vesk::WideString& units) {
  std::string out;
  char cell[6];
  for (vesk::WideChar u : units) {
    snprintf(cell, sizeof cell, "%04X ", static_cast<unsigned>(u));
    out += cell;
  }
  return out.empty() ? "(empty)" : out;
}

// Switches LC_ALL for the life of the object and restores the previous locale after.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) {
    const char* previous = setlocale(LC_ALL, nullptr);
    previous_ = previous != nullptr ? previous : "C";
    ok_ = setlocale(LC_ALL, name) != nullptr;
    if (!ok_) setlocale(LC_ALL, previous_.c_str());
  }
  ~ScopedLocale() { setlocale(LC_ALL, previous_.c_str()); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string previous_;
  bool ok_ = false;
};

// The names under which the tests look for their locales.
#if defined(_WIN32)
constexpr const char* kUtf8Locale = nullptr;  // the runtime cannot select UTF-8
constexpr const char* kLatin1Locale = ".1252";
constexpr const char* kCjkLocale = ".932";
#else
constexpr const char* kUtf8Locale = "C.UTF-8";
constexpr const char* kLatin1Locale = "fr_FR.ISO-8859-1";
constexpr const char* kCjkLocale = "ja_JP.EUC-JP";
#endif

// Appends the UTF-16 form of one code point.
inline void AppendCodePoint(vesk::WideString& out, uint32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<vesk::WideChar>(cp));
  } else {
    out.push_back(static_cast<vesk::WideChar>(0xD800 + ((cp - 0x10000) >> 10)));
    out.push_back(static_cast<vesk::WideChar>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
  }
}

// A random scalar value (no surrogates), weighted towards ASCII and the planes' edges.
inline uint32_t RandomScalar(std::mt19937& rng) {
  switch (rng() % 8) {
    case 0:
    case 1:
    case 2:
      return rng() % 0x80;
    case 3:
      return 0x80 + rng() % (0x800 - 0x80);
    case 4:
      return 0x800 + rng() % (0xD800 - 0x800);
    case 5:
      return 0xE000 + rng() % (0x10000 - 0xE000);
    case 6:
      return 0x10000 + rng() % (0x110000 - 0x10000);
    default: {
      static const uint32_t kEdges[] = {0x0,     0x7F,    0x80,    0x7FF,   0x800,
                                        0xD7FF,  0xE000,  0xFFFD,  0xFEFF,  0xFFFF,
                                        0x10000, 0x1F600, 0xFFFFF, 0x10FFFF};
      return kEdges[rng() % (sizeof kEdges / sizeof kEdges[0])];
    }
  }
}

// A random valid UTF-16 text of `count` code points.
inline vesk::WideString RandomValidWide(std::mt19937& rng, size_t count) {
  vesk::WideString out;
  for (size_t i = 0; i < count; ++i) AppendCodePoint(out, RandomScalar(rng));
  return out;
}

// A random UTF-16 text that also holds unpaired surrogates.
inline vesk::WideString RandomWide(std::mt19937& rng, size_t count) {
  vesk::WideString out;
  for (size_t i = 0; i < count; ++i) {
    if (rng() % 16 == 0) {
      out.push_back(static_cast<vesk::WideChar>(0xD800 + rng() % 0x800));
    } else {
      AppendCodePoint(out, RandomScalar(rng));
    }
  }
  return out;
}

// UTF-8 of a code point (also of a surrogate value, giving its three-byte form).
inline void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

inline std::string RandomValidUtf8(std::mt19937& rng, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) AppendUtf8(out, RandomScalar(rng));
  return out;
}

// Byte sequences that the UTF-8 decoder refuses or finds cut off, to splice into valid text.
inline const std::string* Utf8Faults(size_t* count) {
  static const std::string kFaults[] = {
      Bytes({0x80}),                    // stray continuation byte
      Bytes({0xBF}),                    // stray continuation byte
      Bytes({0xC0, 0x80}),              // overlong NUL
      Bytes({0xC1, 0xBF}),              // overlong
      Bytes({0xE0, 0x9F, 0xBF}),        // overlong three-byte form
      Bytes({0xED, 0xA0, 0x80}),        // encoded high surrogate
      Bytes({0xED, 0xBF, 0xBF}),        // encoded low surrogate
      Bytes({0xF0, 0x8F, 0xBF, 0xBF}),  // overlong four-byte form
      Bytes({0xF4, 0x90, 0x80, 0x80}),  // above U+10FFFF
      Bytes({0xF5, 0x80, 0x80, 0x80}),  // lead above F4
      Bytes({0xF8, 0x88, 0x80, 0x80, 0x80}),
      Bytes({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}),
      Bytes({0xFF}),
      Bytes({0xC3}),              // lead without its continuation byte
      Bytes({0xE2, 0x82}),        // three-byte form cut short
      Bytes({0xF0, 0x9F, 0x98}),  // four-byte form cut short
      Bytes({0xC3, 0x41}),        // continuation byte missing
  };
  *count = sizeof kFaults / sizeof kFaults[0];
  return kFaults;
}

// Random bytes: valid text with faults spliced in, or plain noise.
inline std::string RandomUtf8WithFaults(std::mt19937& rng, size_t count) {
  size_t fault_count = 0;
  const std::string* faults = Utf8Faults(&fault_count);
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    const unsigned pick = rng() % 64;
    if (pick == 0) {
      out += faults[rng() % fault_count];
    } else if (pick == 1) {
      out.push_back(static_cast<char>(rng() & 0xFF));
    } else {
      AppendUtf8(out, RandomScalar(rng));
    }
  }
  return out;
}

}  // namespace vesk_test
