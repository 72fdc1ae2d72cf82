// Windows backend of wcrtomb: the current locale's code page without best-fit mapping.
//
// The runtime's own wcrtomb lets WideCharToMultiByte substitute a similar character for one the
// code page lacks (U+00E9 becomes 'e' in code page 932, U+0100 becomes 'A' in 1252), which
// silently changes text. Here a character counts as representable only when the code page has it
// exactly. The code pages setlocale accepts carry no shift state, so `state` is passed on only to
// the runtime's own call.
#include <errno.h>
#include <limits.h>
#include <locale.h>
#include <wchar.h>

#include "platform/crt.h"

namespace vesk {
namespace platform {
namespace {

// Converts one unit with flags 0 and accepts the bytes only when they convert back to the same
// unit: for the code pages that refuse WC_NO_BEST_FIT_CHARS (ERROR_INVALID_FLAGS).
int ConvertExactly(UINT code_page, wchar_t wide, char* buffer) {
  const int written =
      ::WideCharToMultiByte(code_page, 0, &wide, 1, buffer, MB_LEN_MAX, nullptr, nullptr);
  if (written <= 0) return 0;
  wchar_t back[2] = {0, 0};
  const int units =
      ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, buffer, written, back, 2);
  return units == 1 && back[0] == wide ? written : 0;
}

}  // namespace

namespace backend {

size_t wcrtomb(char* buffer, wchar_t wide, mbstate_t* state) {
  char scratch[MB_LEN_MAX];
  if (buffer == nullptr) {
    // As the C library defines it: the call stands for writing the null character.
    buffer = scratch;
    wide = L'\0';
  }
  const UINT code_page = ::___lc_codepage_func();
  // Code page 0 is the "C" locale, whose bytes are the runtime's own business (0x00-0xFF stand
  // for U+0000-U+00FF); the runtime answers that without any best fit.
  if (code_page == 0) return ::wcrtomb(buffer, wide, state);
  BOOL used_default = FALSE;
  int written = ::WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, &wide, 1, buffer, MB_LEN_MAX,
                                      nullptr, &used_default);
  if (written <= 0 && ::GetLastError() == ERROR_INVALID_FLAGS) {
    used_default = FALSE;
    written = ConvertExactly(code_page, wide, buffer);
  }
  if (written <= 0 || used_default) {
    errno = EILSEQ;
    return static_cast<size_t>(-1);
  }
  return static_cast<size_t>(written);
}

}  // namespace backend
}  // namespace platform
}  // namespace vesk
