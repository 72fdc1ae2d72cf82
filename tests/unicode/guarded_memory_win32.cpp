// Guarded memory on Windows: VirtualAlloc, with the last page made PAGE_NOACCESS.
#include <windows.h>

#include "unicode/guarded_memory.h"

namespace guarded {

Region::Region(std::size_t bytes) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  const std::size_t page = info.dwPageSize;
  const std::size_t usable = (bytes + page - 1) / page * page;
  total_ = usable + page;
  void* p = VirtualAlloc(nullptr, total_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (p == nullptr) return;
  base_ = p;
  unsigned char* guard = static_cast<unsigned char*>(p) + usable;
  DWORD old = 0;
  if (!VirtualProtect(guard, page, PAGE_NOACCESS, &old)) return;
  start_ = guard - bytes;
}

Region::~Region() {
  if (base_ != nullptr) VirtualFree(base_, 0, MEM_RELEASE);
}

}  // namespace guarded
