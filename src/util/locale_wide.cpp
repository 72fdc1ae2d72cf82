// StringToWideString and WideStringToString: the current C locale's multibyte encoding and wide
// strings, one mbrtowc or wcrtomb call per character with one conversion state per text, all or
// nothing.
//
// Where the locale's encoding is UTF-8 the engine converts the whole text instead. That gives
// the same result as the per-character calls: the C library's UTF-8 accepts the well-formed
// sequences the engine accepts, plus five- and six-byte forms and values above U+10FFFF, which
// no UTF-16 text can hold and which are refused below as well; its wcrtomb refuses a surrogate
// on its own exactly where the strict engine does.
#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#include <string>

#include <vesk/unicode/convert.h>
#include <vesk/util/string_convert.h>

#include "platform/codeset.h"
#include "platform/crt.h"
#include "util/utf8_append.h"

namespace vesk {
namespace util {
namespace {

constexpr bool kWideCharIs32Bits = sizeof(wchar_t) == 4;

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Appends one character that mbrtowc delivered. A 16-bit wchar_t is one unit; a wider one above
// U+FFFF becomes a surrogate pair, and one above U+10FFFF cannot be held (false).
bool AppendCharacter(WideString& out, wchar_t wide) {
  const uint32_t value = static_cast<uint32_t>(wide);
  if (value <= 0xFFFF) {
    out.push_back(static_cast<WideChar>(value));
    return true;
  }
  if (value > 0x10FFFF) return false;
  const uint32_t offset = value - 0x10000;
  out.push_back(static_cast<WideChar>(0xD800 + (offset >> 10)));
  out.push_back(static_cast<WideChar>(0xDC00 + (offset & 0x3FF)));
  return true;
}

WideString DecodePerCharacter(const char* text, size_t size) {
  WideString out;
  out.reserve(size);
  mbstate_t state{};
  const char* cursor = text;
  size_t remaining = size;
  while (remaining > 0) {
    wchar_t wide = 0;
    const size_t used = platform::mbrtowc(&wide, cursor, remaining, &state);
    // (size_t)-1 invalid, (size_t)-2 incomplete; nothing sane is above INT_MAX or remaining.
    if (used > static_cast<size_t>(INT_MAX) || used > remaining) return WideString();
    if (used == 0) {
      out.push_back(0);  // the null character, one byte
      ++cursor;
      --remaining;
      continue;
    }
    if (!AppendCharacter(out, wide)) return WideString();
    cursor += used;
    remaining -= used;
  }
  return out;
}

// Three bytes per unit, or less where that product does not fit the string.
size_t ExpectedNarrowSize(size_t units, size_t max_size) {
  return units > max_size / 3 ? max_size / 3 : units * 3;
}

NarrowString EncodePerCharacter(const WideChar* text, size_t size) {
  NarrowString out;
  out.reserve(ExpectedNarrowSize(size, out.max_size()));
  mbstate_t state{};
  char buffer[MB_LEN_MAX];
  for (size_t i = 0; i < size; ++i) {
    uint32_t value = static_cast<uint32_t>(text[i]);
    // A 32-bit wchar_t holds the character a valid pair stands for; a 16-bit one takes each
    // unit by itself, and an unpaired surrogate always goes alone.
    if (kWideCharIs32Bits && IsHighSurrogate(value) && i + 1 < size &&
        IsLowSurrogate(static_cast<uint32_t>(text[i + 1]))) {
      value = ((value - 0xD800) << 10) + (static_cast<uint32_t>(text[i + 1]) - 0xDC00) + 0x10000;
      ++i;
    }
    const size_t written = platform::wcrtomb(buffer, static_cast<wchar_t>(value), &state);
    if (written > static_cast<size_t>(INT_MAX) || written > sizeof buffer) return NarrowString();
    if (written == 0) {
      out.push_back('?');
    } else {
      out.append(buffer, written);
    }
  }
  return out;
}

}  // namespace

WideString StringToWideString(const char* text, int length) {
  if (text == nullptr) return WideString();
  size_t size = static_cast<size_t>(length);
  if (length < 0) {
    size = std::char_traits<char>::length(text);
    if (size > static_cast<size_t>(INT_MAX)) return WideString();
  }
  if (size == 0) return WideString();
  if (platform::LocaleIsUtf8()) {
    WideString out;
    if (detail::AppendUtf8AsUtf16(out, text, size) != ConvertOk) return WideString();
    return out;
  }
  return DecodePerCharacter(text, size);
}

WideString StringToWideString(const NarrowString& text) {
  if (text.size() > static_cast<size_t>(INT_MAX)) return WideString();
  return StringToWideString(text.data(), static_cast<int>(text.size()));
}

NarrowString WideStringToString(const WideChar* text, int length) {
  if (text == nullptr) return NarrowString();
  size_t size = static_cast<size_t>(length);
  if (length < 0) {
    size = detail::MeasureWide(text);
    if (size > static_cast<size_t>(INT_MAX)) return NarrowString();
  }
  if (size == 0) return NarrowString();
  if (kWideCharIs32Bits && platform::LocaleIsUtf8()) {
    // Strict: an unpaired surrogate (ConvertSourceIllegal) or a final high surrogate
    // (ConvertSourceTruncated) is a unit wcrtomb refuses.
    NarrowString out;
    if (detail::AppendUtf16AsUtf8(out, text, size, ConvertStrict) != ConvertOk) {
      return NarrowString();
    }
    return out;
  }
  return EncodePerCharacter(text, size);
}

NarrowString WideStringToString(const WideString& text) {
  if (text.size() > static_cast<size_t>(INT_MAX)) return NarrowString();
  return WideStringToString(text.data(), static_cast<int>(text.size()));
}

}  // namespace util
}  // namespace vesk
