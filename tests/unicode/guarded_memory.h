// Memory followed by an inaccessible page, so that a read or write just past the end faults.
#pragma once

#include <cstddef>

namespace guarded {

// `bytes` usable bytes ending exactly where the inaccessible page begins.
class Region {
 public:
  explicit Region(std::size_t bytes);
  ~Region();
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;

  // Start of the usable bytes; start() + bytes is the first byte of the guard page.
  unsigned char* start() const { return start_; }
  bool ok() const { return start_ != nullptr; }

 private:
  void* base_ = nullptr;
  std::size_t total_ = 0;
  unsigned char* start_ = nullptr;
};

}  // namespace guarded
