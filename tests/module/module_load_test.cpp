// Loading and unloading the module. On Windows the entry routine turns off thread attach and
// detach notifications: a test-only build of the entry routine counts the calls that reach it,
// and the real module must unload again without leaving anything behind.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

#if defined(_WIN32)

DWORD WINAPI DoNothing(LPVOID) { return 7; }

void StartAndEndThreads() {
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, DoNothing, nullptr, 0, &id);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  CloseHandle(thread);
  std::thread([] {}).join();
}

TEST(ModuleEntry, ThreadNotificationsNeverReachTheEntryRoutine) {
  HMODULE probe = LoadLibraryA("vesk_entry_probe.dll");
  ASSERT_NE(probe, nullptr);
  auto* counts = reinterpret_cast<long*>(GetProcAddress(probe, "vesk_entry_probe_counts"));
  auto* sink = reinterpret_cast<long**>(GetProcAddress(probe, "vesk_entry_probe_sink"));
  ASSERT_NE(counts, nullptr);
  ASSERT_NE(sink, nullptr);
  EXPECT_EQ(counts[DLL_PROCESS_ATTACH], 1);

  long seen[4] = {0, 0, 0, 0};
  *sink = seen;
  StartAndEndThreads();
  EXPECT_EQ(counts[DLL_THREAD_ATTACH], 0);
  EXPECT_EQ(counts[DLL_THREAD_DETACH], 0);

  // Unloading delivers process detach, and nothing else, to the entry routine.
  ASSERT_TRUE(FreeLibrary(probe));
  EXPECT_EQ(GetModuleHandleA("vesk_entry_probe.dll"), nullptr);
  EXPECT_EQ(seen[DLL_PROCESS_DETACH], 1);
  EXPECT_EQ(seen[DLL_PROCESS_ATTACH], 0);
  EXPECT_EQ(seen[DLL_THREAD_ATTACH], 0);
  EXPECT_EQ(seen[DLL_THREAD_DETACH], 0);
}

TEST(ModuleEntry, TheModuleLoadsAndUnloadsCleanly) {
  const char* name = VESK_TEST_MODULE_FILE_NAME;
  ASSERT_EQ(GetModuleHandleA(name), nullptr) << "the test must not link the module";
  HMODULE module = LoadLibraryA(name);
  ASSERT_NE(module, nullptr);
  StartAndEndThreads();
  ASSERT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandleA(name), nullptr);
  // A second load works the same: nothing was left initialised.
  module = LoadLibraryA(name);
  ASSERT_NE(module, nullptr);
  ASSERT_TRUE(FreeLibrary(module));
}

#else

TEST(ModuleEntry, TheModuleLoadsAndUnloadsCleanly) {
  for (int round = 0; round < 2; ++round) {
    void* module = dlopen(VESK_TEST_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    std::thread([] {}).join();
    EXPECT_EQ(dlclose(module), 0);
    // The module is gone again: it has no global objects or thread-local state that pin it.
    EXPECT_EQ(dlopen(VESK_TEST_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
  }
}

#endif

}  // namespace
