// vesk_basics classic primitives: CMyMutex, CMyMutexGuard, CMyCondEvent, CMySemaphore and the
// abstract CMyThread, in the global namespace.
//
// These are the library's older lock, scoped lock, condition event, semaphore and thread class.
//
// Failures: none of them allocates memory, so nothing throws. A kernel object that cannot be
// created is not reported, and the operations return the statuses stated below and nothing else:
// a CMyCondEvent without its event lets every wait return at once as a wake (0, the mutex held
// again) and its signals do nothing; a CMySemaphore without its semaphore ignores post and returns
// from wait at once, as after a wait that went through; CMyThread::Active returns -1 when no
// thread can be started. CMyMutex needs no kernel object and cannot fail.
#ifndef VESK_CLASSIC_CLASSIC_H
#define VESK_CLASSIC_CLASSIC_H

#include <vesk/config.h>

// Calling convention of a thread procedure handed to the C runtime's thread starter.
#if defined(_WIN32)
#define VESK_THREAD_PROC_CALL __stdcall
#else
#define VESK_THREAD_PROC_CALL
#endif

// CMyMutex: a re-entrant lock between the threads of one process, held inside the object (no
// heap record), so a CMyMutex may live on the stack, in another object or in static storage.
//
// acquire() blocks until no other thread holds the lock; a thread that already holds it enters
// again and adds a level. release() removes one level of the calling thread's hold; the lock is
// free after the last. Only the holding thread releases, never more often than it acquired.
// Any number of threads may acquire and release one CMyMutex at once; nothing orders the threads
// blocked in acquire(). Destroy a CMyMutex only while no thread holds it or waits for it.
// A CMyMutex cannot be copied or assigned: a copy of the lock state would be no working lock.
class VESK_API CMyMutex {
 public:
  // Prepares the lock, free.
  CMyMutex();
  // Releases the lock, which no thread may hold or wait for.
  ~CMyMutex();

  CMyMutex(const CMyMutex&) = delete;
  CMyMutex& operator=(const CMyMutex&) = delete;

  // Blocks until no other thread holds the lock, then adds a level for the calling thread.
  void acquire();
  // Removes one level of the calling thread's hold.
  void release();

 private:
  alignas(VESK_CRITICAL_SECTION_ALIGN) unsigned char m_section[VESK_CRITICAL_SECTION_SIZE];
};

// CMyMutexGuard: locks one CMyMutex on behalf of one scope, adding at most one level to it.
//
// The constructor stores the mutex and, when lock_now is true, enters it as acquire() does.
// Lock() enters the mutex unless this guard already holds it; Unlock() leaves it once if this
// guard holds it, and does nothing otherwise. The destructor is Unlock(). A guard that holds
// nothing never touches its mutex; whenever it locks or unlocks, the mutex must be alive.
// A guard belongs to the one thread that uses it: it locks, unlocks and is destroyed there.
// A guard cannot be copied or assigned (a copy that held the mutex would release it twice).
class VESK_API CMyMutexGuard {
 public:
  // Stores the mutex and, when lock_now is true, enters it.
  CMyMutexGuard(CMyMutex* mutex, bool lock_now);
  // Leaves the mutex when this guard holds it.
  ~CMyMutexGuard();

  CMyMutexGuard(const CMyMutexGuard&) = delete;
  CMyMutexGuard& operator=(const CMyMutexGuard&) = delete;

  // Enters the mutex unless this guard already holds it.
  void Lock();
  // Leaves the mutex once when this guard holds it; does nothing otherwise.
  void Unlock();

 private:
  CMyMutex* m_mutex;
  bool m_locked;
};

// CMyCondEvent: a condition that threads wait on together with a CMyMutex they hold.
//
// wait(mutex) releases the mutex (held once by the caller), sleeps until a signal reaches this
// thread, takes the mutex back and returns 0. wait(mutex, timeout_ms) does the same for at most
// timeout_ms milliseconds (-1: no limit) and returns 1 when the time ran out, 0 otherwise; the
// mutex is held again on return in every case. A failed kernel wait counts as a wake.
//
// signal() lets through at most one thread that is waiting at that moment; with no thread
// waiting the signal is lost (nothing is remembered). broadcast() is the same operation: it
// also wakes at most one waiter, never all of them. Both return 0 and need no mutex. Whether a
// signal given between a waiter's release of its mutex and the start of its sleep reaches that
// waiter is not defined, so waiters re-check their condition in a loop.
//
// Any number of threads may wait and signal at once, each waiter with its own mutex if it likes.
// Destroy the object only while no thread waits on it. It cannot be copied or assigned.
class VESK_API CMyCondEvent {
 public:
  // A condition with no waiter.
  CMyCondEvent();
  // Closes the kernel event; no thread may wait on the object.
  ~CMyCondEvent();

  CMyCondEvent(const CMyCondEvent&) = delete;
  CMyCondEvent& operator=(const CMyCondEvent&) = delete;

  // Releases `mutex`, sleeps until a signal reaches this thread, takes `mutex` back; returns 0.
  int wait(CMyMutex& mutex);
  // The same for at most timeout_ms milliseconds (-1: no limit); 1 when the time ran out, else 0.
  int wait(CMyMutex& mutex, int timeout_ms);
  // Lets through at most one thread waiting at this moment; returns 0.
  int signal();
  // The same as signal(): wakes at most one waiter, never all of them; returns 0.
  int broadcast();

 private:
  void* m_hEvent;
};

// CMySemaphore: a counting semaphore with the count 0 at construction and the maximum 256000.
//
// post() raises the count by 1; at the maximum it changes nothing and reports nothing. wait()
// blocks while the count is 0, then lowers it by 1. Any number of threads may post and wait at
// once. Destroy the object only while no thread waits on it. It cannot be copied or assigned.
class VESK_API CMySemaphore {
 public:
  // A semaphore with the count 0 and the maximum 256000.
  CMySemaphore();
  // Closes the kernel semaphore; no thread may wait on the object.
  ~CMySemaphore();

  CMySemaphore(const CMySemaphore&) = delete;
  CMySemaphore& operator=(const CMySemaphore&) = delete;

  // Raises the count by 1; at the maximum it changes nothing.
  void post();
  // Blocks while the count is 0, then lowers it by 1.
  void wait();

 private:
  void* m_hSemaphore;
};

// CMyThread: an abstract thread. Derive from it, implement Run (the thread's body) and Stop, and
// call Active to run Run once on a new thread.
//
// Active() starts a thread that calls Run() on this object and returns 0, or returns -1 and
// changes nothing when no thread could be started. Run's result is the thread's exit code: 1 for
// true, 0 for false. The object must stay alive until Run has returned.
// Wait() waits until the remembered thread has ended, closes its handle, forgets it and returns
// 0; with no thread remembered it returns 0 at once. Called from inside Run on the same object,
// Wait() returns 0 at once and leaves the thread remembered (waiting there would never end).
// IsExit() is false while the remembered thread runs, true once it has ended or when no thread is
// remembered.
// The destructor neither waits for the thread nor closes its handle: call Wait() first. Call
// Wait() before starting an object again; Active on a running object would forget its thread.
//
// One controlling thread calls Active, Wait and IsExit; the object has no lock of its own.
// Copies share the thread handle without a count of owners: call Wait() on only one of them.
class VESK_API CMyThread {
 public:
  // An object with no thread remembered.
  CMyThread();
  // Copies share the source's thread handle (call Wait() on only one of them).
  CMyThread(const CMyThread& other);
  CMyThread& operator=(const CMyThread& other);
  // Neither waits for the thread nor closes its handle: call Wait() first.
  virtual ~CMyThread();

  // Asks a running Run() to finish soon, for example by setting a flag or an event that Run
  // watches. Derived classes implement it; the library never calls it. A controlling thread
  // calls Stop() and then Wait() to end a thread whose Run would otherwise go on.
  virtual void Stop() = 0;

  // The thread's body, called once per Active on the new thread. Returns the exit code as bool.
  virtual bool Run() = 0;

  // Starts a thread that runs Run() once; 0 on success, -1 when no thread could be started.
  int Active();
  // Waits for the remembered thread, closes its handle, forgets it; returns 0 (at once from Run).
  int Wait();
  // False while the remembered thread runs; true once it has ended or when none is remembered.
  bool IsExit();

  // The procedure that Active hands to the runtime's thread starter: runs Run() on the
  // CMyThread that argument points to and returns 1 when Run returned true, 0 otherwise.
  static unsigned int VESK_THREAD_PROC_CALL WinThreadProc(void* argument);

 protected:
  // The handle of the thread started by Active, or 0 when none is remembered.
  void* m_hThread;
};

#endif  // VESK_CLASSIC_CLASSIC_H
