#include "progress.h"

#include <cstdio>

namespace vesk_tool {

Progress::~Progress() {
  if (enabled_ && last_percent_ >= 0) std::fputs("\r\033[K", stderr);
}

void Progress::Update(std::uint64_t done) {
  if (!enabled_) return;
  const int percent = static_cast<int>(done * 100 / static_cast<std::uint64_t>(total_));
  if (percent == last_percent_) return;
  last_percent_ = percent;
  char bar[41];
  const int filled = percent * 40 / 100;
  for (int i = 0; i < 40; ++i) bar[i] = i < filled ? '#' : '.';
  bar[40] = 0;
  std::fprintf(stderr, "\rvesk: [%s] %3d%%", bar, percent);
  std::fflush(stderr);
}

}  // namespace vesk_tool
