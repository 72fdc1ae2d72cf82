// Test helper: switches the process's C locale for one scope and restores the previous one.
#pragma once

#include <clocale>
#include <string>

namespace vesk_test {

// Locales the text tests run under, by role, with the spellings of each C runtime.
struct LocaleChoice {
  const char* label;     // readable name for test output
  const char* names[3];  // candidates for setlocale, first that the runtime accepts wins
};

#if defined(_WIN32)
constexpr LocaleChoice kPosixLocale = {"POSIX", {"C", nullptr, nullptr}};
constexpr LocaleChoice kLatin1Locale = {"Latin1", {"French_France.1252", ".1252", nullptr}};
constexpr LocaleChoice kTextLocales[] = {
    {"C", {"C", nullptr, nullptr}},
    {"French_1252", {"French_France.1252", nullptr, nullptr}},
    {"German_1252", {"German_Germany.1252", nullptr, nullptr}},
    {"Japanese_932", {"Japanese_Japan.932", ".932", nullptr}},
    {"Chinese_936", {"Chinese_China.936", ".936", nullptr}},
};
#else
constexpr LocaleChoice kPosixLocale = {"POSIX", {"POSIX", "C", nullptr}};
constexpr LocaleChoice kLatin1Locale = {"Latin1",
                                        {"fr_FR.ISO-8859-1", "de_DE.ISO-8859-1", nullptr}};
constexpr LocaleChoice kTextLocales[] = {
    {"C", {"C", nullptr, nullptr}},
    {"C_UTF8", {"C.UTF-8", "C.utf8", nullptr}},
    {"fr_FR_ISO8859_1", {"fr_FR.ISO-8859-1", nullptr, nullptr}},
    {"de_DE_ISO8859_1", {"de_DE.ISO-8859-1", nullptr, nullptr}},
    {"ja_JP_EUCJP", {"ja_JP.EUC-JP", nullptr, nullptr}},
    {"zh_CN_GB18030", {"zh_CN.GB18030", nullptr, nullptr}},
};
#endif

// Sets LC_ALL to the first accepted candidate; the destructor restores the locale found at
// construction. ok() tells whether a candidate was accepted; use it to skip the test otherwise.
class ScopedLocale {
 public:
  explicit ScopedLocale(const LocaleChoice& choice) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    saved_ = current != nullptr ? current : "C";
    for (const char* name : choice.names) {
      if (name != nullptr && std::setlocale(LC_ALL, name) != nullptr) {
        name_ = name;
        ok_ = true;
        break;
      }
    }
  }
  ~ScopedLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

  bool ok() const { return ok_; }
  const std::string& name() const { return name_; }

 private:
  std::string saved_;
  std::string name_;
  bool ok_ = false;
};

// Message for GTEST_SKIP when a locale is missing.
inline std::string MissingLocale(const LocaleChoice& choice) {
  std::string message = std::string("locale ") + choice.label + " is not installed (tried";
  for (const char* name : choice.names) {
    if (name != nullptr) message += std::string(" ") + name;
  }
  return message + "); install it to run this test";
}

}  // namespace vesk_test
