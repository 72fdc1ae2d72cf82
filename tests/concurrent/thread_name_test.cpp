// Thread names and the naming notice, watched by a vectored handler placed first in the chain.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel.h"
#include "vesk/concurrent/thread.h"

namespace {

namespace platform = vesk::platform;
using vesk::concurrent::Thread;

constexpr platform::DWORD kNoticeCode = 0x406D1388u;

// The record as a debugger reads it: on 64-bit Windows the documented structure with 8-byte
// packing, elsewhere four pointer-sized words.
#if defined(_WIN64)
#pragma pack(push, 8)
struct NoticeRecord {
  platform::DWORD type;
  const char* name;
  platform::DWORD thread_id;
  platform::DWORD flags;
};
#pragma pack(pop)
static_assert(sizeof(NoticeRecord) == 24, "the documented size");
#else
struct NoticeRecord {
  platform::ULONG_PTR type;
  const char* name;
  platform::ULONG_PTR thread_id;
  platform::ULONG_PTR flags;
};
#endif
constexpr platform::DWORD kRecordWords = sizeof(NoticeRecord) / sizeof(platform::ULONG_PTR);

// One naming notice as the observer saw it.
struct Notice {
  platform::DWORD code;
  platform::DWORD flags;
  platform::DWORD argument_count;
  platform::ULONG_PTR words[EXCEPTION_MAXIMUM_PARAMETERS];  // the raw argument words
  NoticeRecord record;                                      // the words read as the record
  bool has_name;
  std::string name;           // the text at the name address at the time of the notice
  platform::DWORD raised_on;  // thread that raised it
  int sequence;               // order among notices and Runs
};

std::mutex g_log_mutex;
std::vector<Notice>* g_log = nullptr;
std::atomic<int> g_sequence{0};

// Looks at every exception, keeps a copy of naming notices, and lets the search go on.
platform::LONG WINAPI Observer(platform::EXCEPTION_POINTERS* pointers) {
  const platform::EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  if (record->ExceptionCode != kNoticeCode) return EXCEPTION_CONTINUE_SEARCH;
  Notice n{};
  n.code = record->ExceptionCode;
  n.flags = record->ExceptionFlags;
  n.argument_count = record->NumberParameters;
  for (platform::DWORD i = 0; i < record->NumberParameters && i < EXCEPTION_MAXIMUM_PARAMETERS;
       ++i) {
    n.words[i] = record->ExceptionInformation[i];
  }
  std::memcpy(&n.record, n.words, sizeof n.record);
  const char* name = n.record.name;
  n.has_name = name != nullptr;
  if (name != nullptr) n.name = name;
  n.raised_on = platform::GetCurrentThreadId();
  n.sequence = g_sequence.fetch_add(1);
  std::lock_guard<std::mutex> lock(g_log_mutex);
  if (g_log != nullptr) g_log->push_back(n);
  return EXCEPTION_CONTINUE_SEARCH;
}

class ThreadName : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard<std::mutex> lock(g_log_mutex);
      g_log = &log_;
    }
    handle_ = platform::AddVectoredExceptionHandler(1, &Observer);
    ASSERT_NE(handle_, nullptr);
  }
  void TearDown() override {
    platform::RemoveVectoredExceptionHandler(handle_);
    std::lock_guard<std::mutex> lock(g_log_mutex);
    g_log = nullptr;
  }

  // The notices raised on `thread_id` so far.
  std::vector<Notice> RaisedOn(platform::DWORD thread_id) {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    std::vector<Notice> result;
    for (const Notice& n : log_) {
      if (n.raised_on == thread_id) result.push_back(n);
    }
    return result;
  }

  // The fixed fields of every notice: code, continuable, the record's size in words, type and
  // flags. The first word is checked whole, so the padding of the 64-bit record is 0 as well.
  static void ExpectWellFormed(const Notice& n) {
    EXPECT_EQ(n.code, kNoticeCode);
    EXPECT_EQ(n.flags, 0u);
    EXPECT_EQ(n.argument_count, kRecordWords);
    EXPECT_EQ(n.record.type, 0x1000u);
    EXPECT_EQ(n.record.flags, 0u);
    EXPECT_EQ(n.words[0], 0x1000u);
  }

  std::vector<Notice> log_;
  platform::PVOID handle_ = nullptr;
};

const std::string k99(99, 'a');
const std::string k100(100, 'b');
const std::string k150(150, 'c');

// What a started thread records about itself, for a function starter.
std::atomic<platform::DWORD> g_run_thread{0};
std::atomic<int> g_run_sequence{-1};

void RecordRun() {
  g_run_thread = platform::GetCurrentThreadId();
  g_run_sequence = g_sequence.fetch_add(1);
}

// The name a started thread announces about itself before it runs its code.
struct StartCase {
  const char* label;
  const std::string* name;  // null: constructed with a null name
  const char* announced;    // null: announces address 0
};

class ThreadNameStart : public ThreadName, public ::testing::WithParamInterface<StartCase> {};

TEST_P(ThreadNameStart, AnnouncedFirstOnTheNewThread) {
  const StartCase& c = GetParam();
  g_run_thread = 0;
  Thread t(&RecordRun, c.name ? c.name->c_str() : nullptr);
  ASSERT_TRUE(t.Join());
  const platform::DWORD id = g_run_thread.load();
  ASSERT_NE(id, 0u) << "the function ran: execution resumed after the notice";
  const std::vector<Notice> notices = RaisedOn(id);
  ASSERT_EQ(notices.size(), 1u);
  const Notice& n = notices[0];
  ExpectWellFormed(n);
  EXPECT_EQ(n.record.thread_id, 0xFFFFFFFFu) << "names the raising thread";
  EXPECT_LT(n.sequence, g_run_sequence.load()) << "announced before the code runs";
  ASSERT_EQ(n.has_name, c.announced != nullptr);
  if (c.announced != nullptr) {
    EXPECT_EQ(n.name, c.announced);
  }
}

const std::string kPlain("worker");
const std::string kEmpty;

const StartCase kStartCases[] = {
    {"Plain", &kPlain, "worker"},   {"Empty", &kEmpty, ""},         {"Max99", &k99, k99.c_str()},
    {"Refused100", &k100, nullptr}, {"Refused150", &k150, nullptr}, {"Null", nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(ThreadName, ThreadNameStart, ::testing::ValuesIn(kStartCases),
                         [](const ::testing::TestParamInfo<StartCase>& i) {
                           return std::string(i.param.label);
                         });

// SetThreadName on a default-constructed Thread: each call raises a notice on this thread for
// this thread's explicit id, carrying the name stored after the call.
TEST_F(ThreadName, SetThreadNameSequenceOnDefaultThread) {
  struct Step {
    const char* name;
    const char* stored;  // null: no name, address 0
    bool same_address;   // the stored copy is the one of the previous step
  };
  const Step steps[] = {
      {k100.c_str(), "", false},  // refused: the default constructor's empty name stays
      {"first", "first", false},
      {k99.c_str(), k99.c_str(), false},
      {k100.c_str(), k99.c_str(), true},  // refused: the old name and its copy stay
      {k150.c_str(), k99.c_str(), true},
      {"", "", false},  // empty is a name, not none
      {nullptr, nullptr, false},
      {k100.c_str(), nullptr, false},  // refused while there is no name: still none
      {"again", "again", false},
  };
  Thread here;
  const platform::DWORD self = platform::GetCurrentThreadId();
  platform::ULONG_PTR previous_address = 0;
  std::size_t seen = 0;
  for (const Step& s : steps) {
    here.SetThreadName(s.name);
    const std::vector<Notice> notices = RaisedOn(self);
    ASSERT_EQ(notices.size(), seen + 1) << "one notice per call";
    const Notice& n = notices[seen++];
    ExpectWellFormed(n);
    EXPECT_EQ(n.record.thread_id, self) << "the explicit id, not 0xFFFFFFFF";
    ASSERT_EQ(n.has_name, s.stored != nullptr);
    if (s.stored != nullptr) {
      EXPECT_EQ(n.name, s.stored);
    }
    if (s.same_address) {
      EXPECT_EQ(reinterpret_cast<platform::ULONG_PTR>(n.record.name), previous_address);
    }
    previous_address = reinterpret_cast<platform::ULONG_PTR>(n.record.name);
  }
}

TEST_F(ThreadName, ObjectThatStartedNothingRaisesNoNotice) {
  Thread nothing(static_cast<void (*)()>(nullptr), "none");
  nothing.SetThreadName("renamed");
  nothing.SetThreadName(nullptr);
  nothing.SetThreadName(k99.c_str());
  EXPECT_TRUE(RaisedOn(platform::GetCurrentThreadId()).empty());
}

// Renaming a running thread from the test thread: the notice is raised here and carries the
// started thread's id.
class Waiting : public vesk::concurrent::IRunable {
 public:
  void Run() override {
    id = platform::GetCurrentThreadId();
    started = true;
    while (!release) platform::Sleep(1);
  }
  std::atomic<platform::DWORD> id{0};
  std::atomic<bool> started{false};
  std::atomic<bool> release{false};
};

TEST_F(ThreadName, SetThreadNameNamesAnotherThreadByItsId) {
  Waiting w;
  Thread t(&w, "before");
  while (!w.started) platform::Sleep(1);
  t.SetThreadName("after");
  t.SetThreadName(nullptr);
  w.release = true;
  ASSERT_TRUE(t.Join());
  const std::vector<Notice> here = RaisedOn(platform::GetCurrentThreadId());
  ASSERT_EQ(here.size(), 2u);
  for (const Notice& n : here) {
    ExpectWellFormed(n);
    EXPECT_EQ(n.record.thread_id, w.id.load());
  }
  EXPECT_EQ(here[0].name, "after");
  EXPECT_FALSE(here[1].has_name);
  const std::vector<Notice> there = RaisedOn(w.id.load());
  ASSERT_EQ(there.size(), 1u);
  EXPECT_EQ(there[0].name, "before");
}

}  // namespace
