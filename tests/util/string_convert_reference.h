// Reference models for the whole-string conversions, written step by step after the procedures
// they stand for, for differential tests and the fuzz target.
//
// ReferenceUtf8ToWideString and ReferenceWideStringToUtf8 drive the engine through a 512-unit
// and a 5-byte scratch buffer, one pass after the other, exactly as the documented procedure
// does. ReferenceStringToWideString and ReferenceWideStringToString call mbrtowc / wcrtomb once
// per character under the current locale (through the platform layer, as the library does).
#pragma once

#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <wchar.h>

#include <string>

#include <vesk/config.h>
#include <vesk/unicode/convert.h>

namespace vesk_test {

inline vesk::WideString ReferenceUtf8ToWideString(const char* text, int length) {
  vesk::WideString out;
  if (text == nullptr) return out;
  size_t size = static_cast<size_t>(length);
  if (length < 0) {
    size = strlen(text);
    if (size > static_cast<size_t>(INT_MAX)) return out;
  }
  if (size == 0) return out;
  const VeskUTF8* source = reinterpret_cast<const VeskUTF8*>(text);
  const VeskUTF8* const source_end = source + size;
  VeskUTF16 scratch[512];
  for (;;) {
    const VeskUTF8* const before = source;
    VeskUTF16* target = scratch;
    const ConvertResult result =
        ConvertUTF8toUTF16(&source, source_end, &target, scratch + 512, ConvertLenient);
    out.append(scratch, static_cast<size_t>(target - scratch));
    if (result == ConvertTargetFull && source > before) continue;
    return out;
  }
}

inline vesk::NarrowString ReferenceWideStringToUtf8(const vesk::WideChar* text, int length) {
  vesk::NarrowString out;
  if (text == nullptr) return out;
  size_t size = static_cast<size_t>(length);
  if (length < 0) {
    size = std::char_traits<vesk::WideChar>::length(text);
    if (size > static_cast<size_t>(INT_MAX)) return out;
  }
  if (size == 0) return out;
  size_t position = 0;
  VeskUTF8 scratch[5];
  for (;;) {
    const VeskUTF16* source = text + position;
    VeskUTF8* target = scratch;
    const ConvertResult result =
        ConvertUTF16toUTF8(&source, text + size, &target, scratch + 5, ConvertLenient);
    out.append(reinterpret_cast<const char*>(scratch), static_cast<size_t>(target - scratch));
    if (result == ConvertOk || result == ConvertSourceTruncated) return out;
    size_t consumed = static_cast<size_t>(source - (text + position));
    if (consumed < 1) consumed = 1;
    position += consumed;
    if (position >= size) return out;
  }
}

// The per-character procedures take the C library's functions as parameters, so tests can hand
// in the platform layer's (the library's own) or the runtime's.
template <class Mbrtowc>
vesk::WideString ReferenceStringToWideString(const char* text, int length, Mbrtowc mbrtowc_fn) {
  if (text == nullptr) return vesk::WideString();
  size_t size = static_cast<size_t>(length);
  if (length < 0) {
    size = strlen(text);
    if (size > static_cast<size_t>(INT_MAX)) return vesk::WideString();
  }
  vesk::WideString out;
  out.reserve(size);
  mbstate_t state;
  memset(&state, 0, sizeof state);
  const char* cursor = text;
  size_t remaining = size;
  while (remaining > 0) {
    wchar_t wide = 0;
    const size_t r = mbrtowc_fn(&wide, cursor, remaining, &state);
    if (r > static_cast<size_t>(INT_MAX)) return vesk::WideString();
    if (r == 0) {
      out.push_back(0);
      cursor += 1;
      remaining -= 1;
      continue;
    }
    const uint32_t value = static_cast<uint32_t>(wide);
    if (value > 0x10FFFF) return vesk::WideString();  // no UTF-16 text holds it
    if (value > 0xFFFF) {
      out.push_back(static_cast<vesk::WideChar>(0xD800 + ((value - 0x10000) >> 10)));
      out.push_back(static_cast<vesk::WideChar>(0xDC00 + ((value - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<vesk::WideChar>(value));
    }
    cursor += r;
    remaining -= r;
  }
  return out;
}

template <class Wcrtomb>
vesk::NarrowString ReferenceWideStringToString(const vesk::WideChar* text, int length,
                                               Wcrtomb wcrtomb_fn) {
  if (text == nullptr) return vesk::NarrowString();
  size_t size = static_cast<size_t>(length);
  if (length < 0) {
    size = std::char_traits<vesk::WideChar>::length(text);
    if (size > static_cast<size_t>(INT_MAX)) return vesk::NarrowString();
  }
  vesk::NarrowString out;
  mbstate_t state;
  memset(&state, 0, sizeof state);
  char buffer[MB_LEN_MAX];
  for (size_t i = 0; i < size; ++i) {
    uint32_t value = text[i];
    // A 32-bit wchar_t gets the character of a valid pair; a 16-bit one each unit alone.
    if (sizeof(wchar_t) == 4 && value >= 0xD800 && value <= 0xDBFF && i + 1 < size &&
        text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      value = ((value - 0xD800) << 10) + (text[i + 1] - 0xDC00u) + 0x10000;
      ++i;
    }
    const size_t r = wcrtomb_fn(buffer, static_cast<wchar_t>(value), &state);
    if (r > static_cast<size_t>(INT_MAX)) return vesk::NarrowString();
    if (r == 0) {
      out.push_back('?');
    } else {
      out.append(buffer, r);
    }
  }
  return out;
}

}  // namespace vesk_test
