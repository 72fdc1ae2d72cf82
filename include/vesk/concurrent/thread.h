// vesk::concurrent::Thread and IRunable: run a caller's code on a new, named thread.
#pragma once

#include <vesk/config.h>

namespace vesk {
namespace concurrent {

struct ThreadImpl;

// What a Thread runs: the library calls Run once on the new thread and never destroys the
// object, which must stay alive until Run has returned.
class IRunable {
 public:
  // The code to run; called once on the new thread.
  virtual void Run() = 0;
  virtual ~IRunable() {}
};

// A Thread constructed from an IRunable or a plain function starts a new operating-system
// thread at once. The thread first announces its name to an attached debugger (see below),
// then runs the runable's Run or the function once and ends with exit code 0. A null runable
// or function starts nothing. A default-constructed Thread starts nothing and stands for the
// thread that constructed it.
//
// Failures: without memory for the record, the starter or the name a constructor throws
// std::bad_alloc, leaves nothing behind and starts no thread; SetThreadName throws it too and
// keeps the old name. A thread that cannot be created is not reported: the object then looks
// like one that had nothing to run (IsNull true, Join true at once, thread id 0).
//
// Threads compare by thread id: the started thread's id, the constructing thread's id for a
// default-constructed object, 0 for an object that started nothing. A started thread's id stays
// reserved while the object holds the thread's handle, so no later thread takes it over: no
// later thread compares equal to the object, and naming it once its thread has ended reaches no
// thread.
//
// The object must outlive its thread (the thread reads it); the destructor neither waits for
// nor stops the thread, so Join first. Join, IsNull and the comparisons may be called from
// several threads at once, also from inside the started thread; SetThreadName only by one
// thread at a time and never during destruction.
//
// Names: a NUL-terminated byte string of at most 99 characters. A longer one is refused and
// the previous name stays; the empty string is a name; null means no name. The default
// constructor stores the empty name.
//
// Debugger naming notice: a continuable exception with code 0x406D1388 and flags 0 whose
// record holds, in order: type 0x1000; the address of the NUL-terminated name, 0 for none; the
// id of the thread to be named, 0xFFFFFFFF for the raising thread itself; flags 0. On 32-bit
// Windows and on Linux these are four argument words (each one pointer-sized ULONG_PTR, so 16
// bytes on 32-bit targets). On 64-bit Windows the record has the layout debuggers read there,
// the 24-byte structure with 8-byte packing { DWORD type; 4 bytes of padding, 0; the name's
// address; DWORD thread id; DWORD flags }, passed as three ULONG_PTR words. It is raised inside
// a handler that resumes execution, so without a debugger it has no visible effect. On Windows
// the name is also given to SetThreadDescription where the system has it (looked up at run
// time), so current debuggers and profilers show it too; on Linux the operating system's
// thread name is set from the notice (the first 15 bytes, cut before a UTF-8 character that
// would not fit whole).
class VESK_API Thread {
 public:
  // Starts nothing; compares equal to Threads standing for the calling thread.
  Thread();
  // Runs runable->Run() on a new thread named `name`.
  Thread(IRunable* runable, const char* name);
  // Runs function() on a new thread named `name`.
  Thread(void (*function)(), const char* name);
  virtual ~Thread();

  // Waits until the started thread has ended and returns true; true at once when nothing was
  // started or the thread has ended; false at once when called on the started thread itself.
  bool Join();
  // True when this object started no thread (also for a default-constructed one).
  bool IsNull() const;
  bool operator==(const Thread& other) const;
  bool operator!=(const Thread& other) const;

  // Suspends the calling thread for at least `milliseconds`; 0 yields.
  static void Sleep(unsigned int milliseconds);

  // Stores the name as the constructors do; then, when the object has a thread id, raises
  // the naming notice for that id with the name now stored (after a refused name, the old
  // one; after null, address 0). On an object that started nothing only the name changes.
  void SetThreadName(const char* name);

 private:
  // What the new thread runs; defined inside the library.
  class Starter;
  class RunableStarter;
  class FuncStarter;

  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  void Init(Starter* starter, const char* name);

  friend struct ThreadImpl;
  ThreadImpl* impl_;
};

}  // namespace concurrent
}  // namespace vesk
