// Windows backend of the locale's encoding query.
#pragma once

namespace vesk {
namespace platform {

// Always false: wchar_t holds one 16-bit unit here, so the runtime's wcrtomb takes each unit of a
// surrogate pair by itself, and its setlocale offers no UTF-8 code page to begin with. Every
// locale conversion therefore goes one character at a time.
inline bool LocaleIsUtf8() { return false; }

}  // namespace platform
}  // namespace vesk
