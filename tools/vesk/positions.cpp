#include "positions.h"

namespace vesk_tool {

void Position::Advance(const std::uint32_t* text, size_t count) {
  // A plain count the compiler vectorises; the last line feed only when there is one.
  size_t feeds = 0;
  for (size_t i = 0; i < count; ++i) feeds += text[i] == 0x0A;
  if (feeds == 0) {
    column += count;
    return;
  }
  size_t last = count;
  while (text[last - 1] != 0x0A) --last;
  line += feeds;
  column = 1 + (count - last);
}

}  // namespace vesk_tool
