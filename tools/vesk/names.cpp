#include "names.h"

#include <cstdio>

#include "decoders.h"

namespace vesk_tool {
namespace {

void AppendHex(std::string* out, unsigned char b) {
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02x", b);
  *out += hex;
}

// The escape letter of a C0 control that has one, or 0.
char EscapeLetter(unsigned char b) {
  switch (b) {
    case '\a':
      return 'a';
    case '\b':
      return 'b';
    case '\t':
      return 't';
    case '\n':
      return 'n';
    case '\v':
      return 'v';
    case '\f':
      return 'f';
    case '\r':
      return 'r';
    case 0x1B:
      return 'e';
    default:
      return 0;
  }
}

}  // namespace

std::string ShowName(const std::string& name) {
  std::string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(name.data());
  const size_t n = name.size();
  for (size_t i = 0; i < n;) {
    const unsigned char b = p[i];
    if (b == '\\') {
      out += "\\\\";
      ++i;
    } else if (b < 0x20 || b == 0x7F) {
      const char letter = EscapeLetter(b);
      if (letter != 0) {
        out += '\\';
        out += letter;
      } else {
        AppendHex(&out, b);
      }
      ++i;
    } else if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
    } else {
      // A well-formed sequence is its maximal subpart at its full length.
      const size_t length = Utf8MaximalSubpart(p + i, n - i);
      const size_t full = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      const bool c1 = b == 0xC2 && length == 2 && p[i + 1] < 0xA0;  // U+0080..U+009F
      if (b < 0xC2 || b > 0xF4 || length != full || c1) {
        for (size_t k = 0; k < (c1 ? 2 : length); ++k) AppendHex(&out, p[i + k]);
        i += c1 ? 2 : length;
      } else {
        out.append(name, i, length);
        i += length;
      }
    }
  }
  return out;
}

}  // namespace vesk_tool
