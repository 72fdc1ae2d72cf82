// Guarded memory on POSIX systems: mmap, with the last page made inaccessible by mprotect.
#include <sys/mman.h>
#include <unistd.h>

#include "unicode/guarded_memory.h"

namespace guarded {

Region::Region(std::size_t bytes) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t usable = (bytes + page - 1) / page * page;
  total_ = usable + page;
  void* p = mmap(nullptr, total_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return;
  base_ = p;
  unsigned char* guard = static_cast<unsigned char*>(p) + usable;
  if (mprotect(guard, page, PROT_NONE) != 0) return;
  start_ = guard - bytes;
}

Region::~Region() {
  if (base_ != nullptr) munmap(base_, total_);
}

}  // namespace guarded
