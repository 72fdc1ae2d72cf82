// Internal: the private record of a Thread, its starters and the naming notice.
#pragma once

#include <atomic>
#include <cstddef>

#include "platform/cell.h"
#include "platform/kernel.h"
#include "vesk/concurrent/thread.h"

// The starters are nested in an exported class, whose visibility ELF compilers pass on to them;
// they are internal, so their vtables and type information stay out of the module's exports.
#if defined(_WIN32)
#define VESK_THREAD_INTERNAL
#else
#define VESK_THREAD_INTERNAL __attribute__((visibility("hidden")))
#endif

namespace vesk {
namespace concurrent {

// What the new thread runs. IsEmpty is true when there is nothing to run; Run runs it, and
// does nothing when IsEmpty is true.
class VESK_THREAD_INTERNAL Thread::Starter : public platform::HeapCell {
 public:
  virtual ~Starter() {}
  virtual bool IsEmpty() const = 0;
  virtual void Run() = 0;
};

// Runs a caller's IRunable, which it does not own.
class VESK_THREAD_INTERNAL Thread::RunableStarter final : public Thread::Starter {
 public:
  explicit RunableStarter(IRunable* runable) : runable_(runable) {}
  bool IsEmpty() const override { return runable_ == nullptr; }
  void Run() override {
    if (!IsEmpty()) runable_->Run();
  }

 private:
  IRunable* runable_;
};

// Runs a plain function.
class VESK_THREAD_INTERNAL Thread::FuncStarter final : public Thread::Starter {
 public:
  explicit FuncStarter(void (*function)()) : function_(function) {}
  bool IsEmpty() const override { return function_ == nullptr; }
  void Run() override {
    if (!IsEmpty()) function_();
  }

 private:
  void (*function_)();
};

// Longest name stored, in bytes before the NUL; longer names are refused.
constexpr std::size_t kMaxThreadNameLength = 99;

// The record behind a Thread. `handle` and `thread_id` are written once by the constructing
// thread, after CreateThread returns, and then `published` is set (release). Every reader goes
// through Handle() / Id(), which wait for `published`: only the new thread itself (or a thread
// it hands the object to) can get there before the constructor has returned, and it then
// waits the few instructions until the creator has stored the values. The name is replaced by
// SetName under a small spin lock, because the new thread copies it while the creator may
// rename the thread; everything else is written before the thread exists.
struct VESK_THREAD_INTERNAL ThreadImpl : platform::HeapCell {
  platform::HANDLE handle = nullptr;
  ULong thread_id = 0;
  char* name = nullptr;
  Thread::Starter* starter = nullptr;
  std::atomic<bool> published{false};
  std::atomic<bool> name_locked{false};

  ThreadImpl() = default;
  ThreadImpl(const ThreadImpl&) = delete;
  ThreadImpl& operator=(const ThreadImpl&) = delete;
  ~ThreadImpl();

  platform::HANDLE Handle() {
    WaitPublished();
    return handle;
  }
  ULong Id() {
    WaitPublished();
    return thread_id;
  }

  // Null: no name, the old one is released. Otherwise a copy of at most
  // kMaxThreadNameLength bytes plus NUL replaces the old name; a longer name is refused and
  // the old one kept. Throws std::bad_alloc, keeping the old name, when the copy cannot be
  // allocated.
  void SetName(const char* new_name);
  // Copies the current name with its NUL into `buffer` (kMaxThreadNameLength + 1 bytes) and
  // returns it, or returns null when there is no name. Safe against a concurrent SetName.
  const char* CopyName(char* buffer);

  // The thread procedure: announces the name for the calling thread, runs the starter once,
  // exit code 0.
  static platform::DWORD WINAPI Proc(platform::LPVOID thread);

 private:
  void WaitPublished() {
    while (!published.load(std::memory_order_acquire)) platform::Sleep(0);
  }
  void LockName();
  void UnlockName();
};

// The naming notice's argument words, in order.
// The record of the naming notice, passed as its size in ULONG_PTR argument words.
#if defined(_WIN64)
// 64-bit Windows: the layout debuggers read there, the documented structure with 8-byte
// packing (type, 4 bytes of padding, the name's address, thread id, flags): three words.
struct ThreadNameNotice {
  platform::DWORD type;       // always kThreadNameNoticeType
  platform::DWORD padding;    // always 0
  platform::ULONG_PTR name;   // address of the NUL-terminated name, 0 for none
  platform::DWORD thread_id;  // thread to be named; kThreadIdSelf names the raising thread
  platform::DWORD flags;      // always 0
};
static_assert(offsetof(ThreadNameNotice, name) == 8 &&
                  offsetof(ThreadNameNotice, thread_id) == 16 &&
                  offsetof(ThreadNameNotice, flags) == 20 && sizeof(ThreadNameNotice) == 24,
              "the documented layout");
#else
// Elsewhere: four pointer-sized words (16 bytes on 32-bit targets, where this is the documented
// structure), so that the name's address fits on 64-bit ones.
struct ThreadNameNotice {
  platform::ULONG_PTR type;
  platform::ULONG_PTR name;
  platform::ULONG_PTR thread_id;
  platform::ULONG_PTR flags;
};
static_assert(sizeof(ThreadNameNotice) == 4 * sizeof(platform::ULONG_PTR),
              "the notice is exactly its argument words");
#endif
constexpr platform::DWORD kNoticeWords =
    static_cast<platform::DWORD>(sizeof(ThreadNameNotice) / sizeof(platform::ULONG_PTR));

constexpr platform::DWORD kThreadNameNoticeCode = 0x406D1388u;
constexpr platform::DWORD kThreadNameNoticeType = 0x1000u;
constexpr ULong kThreadIdSelf = 0xFFFFFFFFu;

// Raises the naming notice for `thread_id` with `name` (may be null) as a continuable
// exception and resumes after it, whether or not a debugger listens. On Windows the name is
// also given to SetThreadDescription where the system has it.
void AnnounceThreadName(ULong thread_id, const char* name);

}  // namespace concurrent
}  // namespace vesk
