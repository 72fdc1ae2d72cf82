// Threads that name themselves: a debugger shows the names, and so do `top -H -p <pid>`,
// gdb's `info threads` and /proc/<pid>/task/*/comm on Linux (first 15 bytes).
#include <cstdio>

#include <vesk/concurrent/thread.h>

namespace {

unsigned g_work_ms = 50;  // how long each thread works

void Download() { vesk::concurrent::Thread::Sleep(g_work_ms); }
void Index() { vesk::concurrent::Thread::Sleep(g_work_ms); }

}  // namespace

int main(int argc, char** argv) {
  // Run with a number of seconds to keep the threads alive while you look at them.
  unsigned seconds = 0;
  if (argc > 1 && std::sscanf(argv[1], "%u", &seconds) == 1) g_work_ms = seconds * 1000;

  vesk::concurrent::Thread downloader(Download, "downloader");
  vesk::concurrent::Thread indexer(Index, "indexer");
  // Threads compare by thread id; a default-constructed Thread stands for the thread that made it.
  vesk::concurrent::Thread self, also_self;
  std::printf("two named threads started; distinct: %s; main thread equals itself: %s\n",
              downloader != indexer ? "yes" : "no", self == also_self ? "yes" : "no");
  // Join waits for the thread to end (a thread that joins itself gets false instead).
  const bool joined = downloader.Join() && indexer.Join();
  std::printf("joined: %s\n", joined ? "yes" : "no");
  return joined && downloader != indexer && self == also_self ? 0 : 1;
}
