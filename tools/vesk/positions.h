// Line and column of the next character of decoded text: lines end at U+000A, columns count
// characters from 1.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk_tool {

struct Position {
  std::uint64_t line = 1;
  std::uint64_t column = 1;

  void Advance(const std::uint32_t* text, size_t count);
};

}  // namespace vesk_tool
