// Fuzz target: every integer ParseString overload against the procedure on the C runtime's
// conversions (same answer, value, errno). The first input byte picks the locale, the rest is
// the text (up to its first NUL). Any difference aborts with the texts and answers on stderr.
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tests/util/parse_string_compare.h"

namespace {

const char* const kLocales[] = {"C", "C.UTF-8", "fr_FR.ISO-8859-1", "ja_JP.EUC-JP",
                                "zh_CN.GB18030"};
constexpr std::size_t kLocaleCount = sizeof kLocales / sizeof kLocales[0];

// Switches only when the choice changes: setlocale is slow compared with a parse.
void UseLocale(std::size_t index) {
  static std::size_t current = kLocaleCount;
  if (index == current) {
    return;
  }
  if (std::setlocale(LC_ALL, kLocales[index]) == nullptr) {
    std::setlocale(LC_ALL, "C");
  }
  current = index;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  UseLocale(data[0] % kLocaleCount);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string mismatch;
  if (!vesk_test::AllOverloadsAgree(text.c_str(), &mismatch)) {
    std::fprintf(stderr, "locale %s:\n%s", kLocales[data[0] % kLocaleCount], mismatch.c_str());
    std::abort();
  }
  return 0;
}
