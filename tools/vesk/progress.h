// The progress bar a long conversion draws on a terminal's standard error.
#pragma once

#include <cstdint>

namespace vesk_tool {

class Progress {
 public:
  // Draws nothing unless `enabled`; `total` is the input size in bytes.
  Progress(bool enabled, std::int64_t total) : enabled_(enabled && total > 0), total_(total) {}
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress();  // clears the bar

  void Update(std::uint64_t done);

 private:
  bool enabled_;
  std::int64_t total_;
  int last_percent_ = -1;
};

}  // namespace vesk_tool
