#include "positions.h"

#include "units.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesk_tool {
namespace {

// Line feeds in text[0..count), and surrogate pairs (a high unit followed by a low one).
void Count(const VeskUTF16* text, size_t count, size_t* feeds, size_t* pairs) {
  size_t f = 0, p = 0, i = 0;
#if defined(__SSE2__)
  // Eight units a step; a lane counts down by one at each match. The pair test reads the next
  // unit too, so the vector steps stop one unit before the end.
  const __m128i feed = _mm_set1_epi16(0x0A), top = _mm_set1_epi16(static_cast<short>(0xFC00));
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xD800));
  const __m128i low = _mm_set1_epi16(static_cast<short>(0xDC00));
  while (i + 9 <= count) {
    __m128i feed_lanes = _mm_setzero_si128(), pair_lanes = _mm_setzero_si128();
    for (int round = 0; round < 32767 && i + 9 <= count; ++round, i += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 1));
      feed_lanes = _mm_add_epi16(feed_lanes, _mm_cmpeq_epi16(v, feed));
      const __m128i is_high = _mm_cmpeq_epi16(_mm_and_si128(v, top), high);
      const __m128i is_low = _mm_cmpeq_epi16(_mm_and_si128(next, top), low);
      pair_lanes = _mm_add_epi16(pair_lanes, _mm_and_si128(is_high, is_low));
    }
    alignas(16) short f_sums[8], p_sums[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(f_sums), feed_lanes);
    _mm_store_si128(reinterpret_cast<__m128i*>(p_sums), pair_lanes);
    for (int k = 0; k < 8; ++k) {
      f += static_cast<size_t>(-static_cast<int>(f_sums[k]));
      p += static_cast<size_t>(-static_cast<int>(p_sums[k]));
    }
  }
#endif
  for (; i < count; ++i) {
    f += text[i] == 0x0A;
    p += i + 1 < count && IsHigh(text[i]) && IsLow(text[i + 1]);
  }
  *feeds = f;
  *pairs = p;
}

}  // namespace

void Position::Advance(const VeskUTF16* text, size_t count) {
  size_t feeds = 0, pairs = 0;
  Count(text, count, &feeds, &pairs);
  if (feeds == 0) {
    column += count - pairs;
    return;
  }
  line += feeds;
  size_t last = count;
  while (text[last - 1] != 0x0A) --last;
  Count(text + last, count - last, &feeds, &pairs);  // the tail holds no line feed
  column = 1 + (count - last) - pairs;
}

}  // namespace vesk_tool
