// ToUpper and ToLower: map every byte through the current locale's toupper()/tolower().
#include <cstddef>
#include <cstring>

#include "platform/crt.h"
#include "vesk/util/text.h"

namespace vesk {
namespace util {
namespace {

// From this length on, asking the runtime once for each of the 256 bytes and mapping through
// that table is cheaper than one runtime call per byte of the text.
constexpr std::size_t kTableFrom = 256;

// The low byte of map(byte) for every byte of the NUL-terminated text, in order.
template <int (*Map)(int)>
NarrowString MapBytes(const char* text) {
  if (text == nullptr) {
    return NarrowString();
  }
  const std::size_t length = std::strlen(text);
  NarrowString result(length, '\0');
  const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
  if (length < kTableFrom) {
    for (std::size_t i = 0; i < length; ++i) {
      result[i] = static_cast<char>(static_cast<unsigned char>(Map(in[i])));
    }
    return result;
  }
  char table[256];
  for (int b = 0; b < 256; ++b) {
    table[b] = static_cast<char>(static_cast<unsigned char>(Map(b)));
  }
  for (std::size_t i = 0; i < length; ++i) {
    result[i] = table[in[i]];
  }
  return result;
}

}  // namespace

NarrowString ToUpper(const char* text) { return MapBytes<platform::toupper>(text); }
NarrowString ToUpper(const NarrowString& text) { return ToUpper(text.c_str()); }
NarrowString ToLower(const char* text) { return MapBytes<platform::tolower>(text); }
NarrowString ToLower(const NarrowString& text) { return ToLower(text.c_str()); }

}  // namespace util
}  // namespace vesk
