// SharedCount_Base: counting, Dispose, shared cells and their lifetime.
#include "vesk/concurrent/shared_count.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using vesk::Long;
using vesk::concurrent::SharedCount_Base;

// Counts its Dispose calls and records the count each one saw.
class Counted : public SharedCount_Base {
 public:
  explicit Counted(Long initial) : SharedCount_Base(initial) {}
  Counted(const Counted& other) : SharedCount_Base(other) {}
  Counted& operator=(const Counted& other) {
    SharedCount_Base::operator=(other);
    return *this;
  }
  void Dispose() override {
    disposed.fetch_add(1);
    last_seen.store(GetRefCount());
  }
  std::atomic<int> disposed{0};
  std::atomic<Long> last_seen{12345};
};

// A heap object whose Dispose destroys it, as reference-counted objects do.
class SelfDeleting : public SharedCount_Base {
 public:
  SelfDeleting(Long initial, int* destroyed) : SharedCount_Base(initial), destroyed_(destroyed) {}
  ~SelfDeleting() override { ++*destroyed_; }
  void Dispose() override { delete this; }

 private:
  int* destroyed_;
};

// A sequence of AddRef (+1) and Release (-1) steps from an initial count, with the results and
// the number of Dispose calls expected after each step.
struct Step {
  int op;  // +1 AddRef, -1 Release
  Long result;
  int disposed;
};
struct CountCase {
  const char* label;
  Long initial;
  std::vector<Step> steps;
};

class SharedCountSequence : public ::testing::TestWithParam<CountCase> {};

TEST_P(SharedCountSequence, ResultsAndDispose) {
  const CountCase& c = GetParam();
  Counted obj(c.initial);
  EXPECT_EQ(obj.GetRefCount(), c.initial);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    EXPECT_EQ(s.op > 0 ? obj.AddRef() : obj.Release(), s.result) << "step " << i;
    EXPECT_EQ(obj.disposed.load(), s.disposed) << "step " << i;
    EXPECT_EQ(obj.GetRefCount(), s.result) << "step " << i;
  }
}

const Long kMax = 2147483647;
const Long kMin = -kMax - 1;

const CountCase kCountCases[] = {
    {"FromOne", 1, {{+1, 2, 0}, {-1, 1, 0}, {-1, 0, 1}}},
    {"FromZero", 0, {{-1, -1, 1}, {-1, -2, 2}, {+1, -1, 2}, {+1, 0, 2}, {+1, 1, 2}}},
    {"FromFive", 5, {{-1, 4, 0}, {-1, 3, 0}}},
    {"Negative", -3, {{+1, -2, 0}, {-1, -3, 1}}},
    {"WrapsAtTop", kMax, {{+1, kMin, 0}, {-1, kMax, 0}}},
    {"WrapsAtBottom", kMin, {{-1, kMax, 0}, {+1, kMin, 0}, {-1, kMax, 0}}},
};

INSTANTIATE_TEST_SUITE_P(SharedCount, SharedCountSequence, ::testing::ValuesIn(kCountCases),
                         [](const ::testing::TestParamInfo<CountCase>& i) {
                           return std::string(i.param.label);
                         });

TEST(SharedCount, DisposeSeesTheNewCount) {
  Counted obj(1);
  EXPECT_EQ(obj.Release(), 0);
  EXPECT_EQ(obj.last_seen.load(), 0);
}

TEST(SharedCount, DisposeMayDestroyTheObject) {
  int destroyed = 0;
  SelfDeleting* obj = new SelfDeleting(2, &destroyed);
  EXPECT_EQ(obj->Release(), 1);
  EXPECT_EQ(destroyed, 0);
  // Release must return 0 without touching the object or its cell afterwards (ASan checks).
  EXPECT_EQ(obj->Release(), 0);
  EXPECT_EQ(destroyed, 1);
}

TEST(SharedCount, CopySharesTheCount) {
  Counted source(1);
  Counted copy(source);
  EXPECT_EQ(copy.AddRef(), 2);
  EXPECT_EQ(source.GetRefCount(), 2);
  EXPECT_EQ(source.Release(), 1);
  EXPECT_EQ(copy.Release(), 0);
  EXPECT_EQ(copy.disposed.load(), 1);  // Dispose runs on the object whose Release hit 0
  EXPECT_EQ(source.disposed.load(), 0);
}

TEST(SharedCount, AssignmentSharesAndKeepsCounts) {
  Counted a(7);
  Counted b(3);
  b = a;
  EXPECT_EQ(b.GetRefCount(), 7);
  EXPECT_EQ(b.AddRef(), 8);
  EXPECT_EQ(a.GetRefCount(), 8);
  Counted& alias = b;
  b = alias;  // self-assignment keeps the cell
  EXPECT_EQ(b.GetRefCount(), 8);
  b = a;  // already shared
  EXPECT_EQ(a.Release(), 7);
  EXPECT_EQ(b.GetRefCount(), 7);
}

// Objects that share one cell may be destroyed in any order; the cell goes with the last one
// and the cell an assignment drops is freed (ASan reports a double free, a use after free or a
// leak otherwise).
TEST(SharedCount, SharersOutliveEachOther) {
  Counted* first = new Counted(1);
  Counted* second = new Counted(*first);
  Counted* third = new Counted(5);
  *third = *second;  // third's own cell had no other sharer: freed here
  delete first;
  EXPECT_EQ(second->AddRef(), 2);
  EXPECT_EQ(third->GetRefCount(), 2);
  delete second;
  EXPECT_EQ(third->Release(), 1);
  EXPECT_EQ(third->Release(), 0);
  EXPECT_EQ(third->disposed.load(), 1);
  delete third;
}

TEST(SharedCount, SharedCellReleasedByDisposeThatDeletes) {
  int destroyed = 0;
  SelfDeleting* a = new SelfDeleting(1, &destroyed);
  SelfDeleting* b = new SelfDeleting(*a);
  EXPECT_EQ(b->AddRef(), 2);
  EXPECT_EQ(a->Release(), 1);
  EXPECT_EQ(a->Release(), 0);  // deletes a; b still holds the cell
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(b->GetRefCount(), 0);
  EXPECT_EQ(b->Release(), -1);  // deletes b and with it the cell
  EXPECT_EQ(destroyed, 2);
}

// Threads that each AddRef and Release the same number of times, on the object and on copies
// sharing its cell, leave the count where it was and never dispose; one more Release then
// disposes exactly once.
TEST(SharedCount, ConcurrentAddRefReleaseDisposeExactlyOnce) {
  Counted obj(1);
  constexpr int kThreads = 16, kRounds = 20000;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      Counted copy(obj);  // a sharer made, used and destroyed concurrently with the others
      SharedCount_Base& target = t % 2 == 0 ? static_cast<SharedCount_Base&>(obj) : copy;
      for (int i = 0; i < kRounds; ++i) {
        target.AddRef();
        if (i % 2 == 1) {
          target.AddRef();
          target.Release();
        }
        target.Release();
        (void)target.GetRefCount();
      }
      EXPECT_EQ(copy.disposed.load(), 0);
    });
  }
  for (auto& w : workers) w.join();
  EXPECT_EQ(obj.GetRefCount(), 1);
  EXPECT_EQ(obj.disposed.load(), 0);
  EXPECT_EQ(obj.Release(), 0);
  EXPECT_EQ(obj.disposed.load(), 1);
}

// Many threads race the count from N down past 0: exactly one Release observes each value, so
// exactly the ones producing 0 or less dispose.
TEST(SharedCount, ConcurrentReleasesObserveEachValueOnce) {
  constexpr int kThreads = 8, kPerThread = 5000, kStart = 10000;
  Counted obj(kStart);
  std::vector<std::vector<Long>> seen(kThreads);
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) seen[t].push_back(obj.Release());
    });
  }
  for (auto& w : workers) w.join();
  std::vector<int> hits(kThreads * kPerThread, 0);
  for (const auto& values : seen) {
    for (Long v : values) {
      const Long index = kStart - 1 - v;  // results run kStart-1 down to kStart - total
      ASSERT_GE(index, 0);
      ASSERT_LT(index, Long{kThreads * kPerThread});
      ++hits[static_cast<std::size_t>(index)];
    }
  }
  for (int h : hits) ASSERT_EQ(h, 1);
  EXPECT_EQ(obj.disposed.load(), kThreads * kPerThread - kStart + 1);
}

}  // namespace
