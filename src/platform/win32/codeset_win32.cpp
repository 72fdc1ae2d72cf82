// Windows backend of EncodeCharacter: one call of the exact wcrtomb for a 16-bit character, the
// locale's code page on the surrogate pair for one beyond U+FFFF.
#include <errno.h>
#include <limits.h>
#include <locale.h>
#include <wchar.h>

#include "platform/codeset.h"
#include "platform/crt.h"

namespace vesk {
namespace platform {

size_t EncodeCharacter(char32_t character, char* buffer, mbstate_t* state) {
  if (character < 0x10000) return platform::wcrtomb(buffer, static_cast<wchar_t>(character), state);
  const UINT code_page = ::___lc_codepage_func();
  const char32_t offset = character - 0x10000;
  const wchar_t pair[2] = {static_cast<wchar_t>(0xD800 + (offset >> 10)),
                           static_cast<wchar_t>(0xDC00 + (offset & 0x3FF))};
  // Code page 0 is the "C" locale, whose bytes stand for U+0000-U+00FF only.
  int written = 0;
  if (code_page != 0) {
    BOOL used_default = FALSE;
    written = ::WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, pair, 2, buffer, MB_LEN_MAX,
                                    nullptr, &used_default);
    if (written <= 0 && ::GetLastError() == ERROR_INVALID_FLAGS) {
      // Code pages that refuse the flag: accept the bytes only when they convert back exactly.
      written = ::WideCharToMultiByte(code_page, 0, pair, 2, buffer, MB_LEN_MAX, nullptr, nullptr);
      wchar_t back[3] = {0, 0, 0};
      if (written > 0 &&
          (::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, buffer, written, back, 3) != 2 ||
           back[0] != pair[0] || back[1] != pair[1])) {
        written = 0;
      }
    } else if (used_default) {
      written = 0;
    }
  }
  if (written <= 0) {
    errno = EILSEQ;
    return static_cast<size_t>(-1);
  }
  return static_cast<size_t>(written);
}

}  // namespace platform
}  // namespace vesk
