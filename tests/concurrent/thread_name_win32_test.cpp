// Thread names reach the system on Windows: the thread description, where the system has one.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "vesk/concurrent/thread.h"

namespace {

using vesk::concurrent::Thread;

using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);

GetDescription LookUpGetDescription() {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return nullptr;
  return reinterpret_cast<GetDescription>(
      reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetThreadDescription")));
}

// The description of `thread` as UTF-8, or "<none>" when it cannot be read.
std::string Description(HANDLE thread) {
  const GetDescription get = LookUpGetDescription();
  PWSTR text = nullptr;
  if (get == nullptr || FAILED(get(thread, &text)) || text == nullptr) return "<none>";
  char utf8[512] = {};
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
  LocalFree(text);
  return utf8;
}

class DescriptionReader : public vesk::concurrent::IRunable {
 public:
  void Run() override {
    at_start = Description(GetCurrentThread());
    started = true;
    while (!renamed) Sleep(1);
    after_rename = Description(GetCurrentThread());
  }
  std::atomic<bool> started{false};
  std::atomic<bool> renamed{false};
  std::string at_start, after_rename;
};

TEST(ThreadNameWindows, StartedAndRenamedThreadsCarryTheirNamesAsDescriptions) {
  if (LookUpGetDescription() == nullptr) GTEST_SKIP() << "this system has no thread descriptions";
  struct Case {
    const char* name;    // null: no name
    const char* rename;  // null: no name
    const char* described_at_start;
    const char* described_after;
  };
  const std::string k99(99, 'd');
  const std::string k100(100, 'e');
  const Case cases[] = {
      {"worker", "renamed", "worker", "renamed"},
      {"caf\xC3\xA9-\xE2\x82\xAC-\xF0\x9F\x98\x80", "", "caf\xC3\xA9-\xE2\x82\xAC-\xF0\x9F\x98\x80",
       ""},
      {k99.c_str(), k100.c_str(), k99.c_str(), k99.c_str()},  // refused: the old name stays
      {nullptr, "named", "", "named"},
      {"named", nullptr, "named", ""},
  };
  for (const Case& c : cases) {
    DescriptionReader reader;
    Thread t(&reader, c.name);
    while (!reader.started) Sleep(1);
    t.SetThreadName(c.rename);
    reader.renamed = true;
    ASSERT_TRUE(t.Join());
    EXPECT_EQ(reader.at_start, c.described_at_start);
    EXPECT_EQ(reader.after_rename, c.described_after);
  }
}

TEST(ThreadNameWindows, DefaultThreadDescribesTheCallingThread) {
  if (LookUpGetDescription() == nullptr) GTEST_SKIP() << "this system has no thread descriptions";
  Thread here;
  here.SetThreadName("vesk-main");
  EXPECT_EQ(Description(GetCurrentThread()), "vesk-main");
  here.SetThreadName(nullptr);
  EXPECT_EQ(Description(GetCurrentThread()), "");
}

}  // namespace
