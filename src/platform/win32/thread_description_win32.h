// Thread descriptions: the name that current debuggers and profilers show for a thread on
// Windows. SetThreadDescription is looked up at run time, since older systems lack it.
#pragma once

#include "platform/kernel.h"

namespace vesk {
namespace platform {

// Gives `name` (UTF-8, at most `max_length` bytes, null for none: the empty description) to the
// thread `thread_id`, or to the calling thread for `self_id`. Does nothing where the system has
// no SetThreadDescription or the thread cannot be opened.
template <std::size_t max_length>
void DescribeThread(DWORD thread_id, DWORD self_id, const char* name) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return;
  // Through a generic function pointer, which GCC lets stand for any function type.
  const auto set = reinterpret_cast<SetDescription>(
      reinterpret_cast<void (*)()>(::GetProcAddress(kernel, "SetThreadDescription")));
  if (set == nullptr) return;
  wchar_t wide[max_length + 1] = {};
  if (name != nullptr && name[0] != '\0' &&
      ::MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, static_cast<int>(max_length + 1)) == 0) {
    wide[0] = L'\0';
  }
  if (thread_id == self_id) {
    set(::GetCurrentThread(), wide);
    return;
  }
  const HANDLE thread = ::OpenThread(THREAD_SET_LIMITED_INFORMATION, FALSE, thread_id);
  if (thread == nullptr) return;
  set(thread, wide);
  ::CloseHandle(thread);
}

}  // namespace platform
}  // namespace vesk
