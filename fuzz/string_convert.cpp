// Fuzz target for the whole-string conversions.
//
// The input is taken as UTF-8 bytes and as UTF-16 units. Checks: both UTF-8 conversions equal the
// pass-by-pass procedure; decoding and re-encoding gives back the input up to where decoding
// stopped; in a UTF-8 locale the locale conversions equal one mbrtowc / wcrtomb per character.
#include <locale.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <vesk/util/string_convert.h>

#include "platform/crt.h"
#include "util/string_convert_reference.h"

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

size_t PlatformMbrtowc(wchar_t* wide, const char* bytes, size_t count, mbstate_t* state) {
  return vesk::platform::mbrtowc(wide, bytes, count, state);
}

size_t PlatformWcrtomb(char* buffer, wchar_t wide, mbstate_t* state) {
  return vesk::platform::wcrtomb(buffer, wide, state);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Prefer a UTF-8 locale so the whole-text locale paths are exercised; C works too.
  if (setlocale(LC_ALL, "C.UTF-8") == nullptr) setlocale(LC_ALL, "C");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const int length = static_cast<int>(size);

  // UTF-8 -> UTF-16 and back.
  const vesk::WideString wide = vesk::util::Utf8ToWideString(bytes, length);
  Check(wide == vesk_test::ReferenceUtf8ToWideString(bytes, length));
  const vesk::NarrowString again = vesk::util::WideStringToUtf8(wide);
  Check(again.size() <= size && memcmp(again.data(), bytes, again.size()) == 0);
  Check(vesk::util::Utf8ToWideString(again) == wide);

  // The same bytes as UTF-16 units (unpaired surrogates included).
  vesk::WideString units(size / 2, 0);
  if (!units.empty()) memcpy(&units[0], data, units.size() * 2);
  const int unit_count = static_cast<int>(units.size());
  const vesk::NarrowString utf8 = vesk::util::WideStringToUtf8(units.data(), unit_count);
  Check(utf8 == vesk_test::ReferenceWideStringToUtf8(units.data(), unit_count));

  // The locale conversions against one C library call per character.
  Check(vesk::util::StringToWideString(bytes, length) ==
        vesk_test::ReferenceStringToWideString(bytes, length, PlatformMbrtowc));
  Check(vesk::util::WideStringToString(units.data(), unit_count) ==
        vesk_test::ReferenceWideStringToString(units.data(), unit_count, PlatformWcrtomb));
  // The composites are the two steps chained.
  Check(vesk::util::Utf8ToString(bytes, length) == vesk::util::WideStringToString(wide));
  return 0;
}
