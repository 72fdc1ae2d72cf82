// Line and column of the next character of decoded UTF-16 text: lines end at U+000A, columns
// count characters (a surrogate pair is one) from 1.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vesk/unicode/convert.h>

namespace vesk_tool {

struct Position {
  std::uint64_t line = 1;
  std::uint64_t column = 1;

  // The text holds whole characters: it never ends between the units of a pair.
  void Advance(const VeskUTF16* text, size_t count);
};

}  // namespace vesk_tool
