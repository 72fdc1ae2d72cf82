// vesk::concurrent::Event beyond the event contracts (tests/contract): its shape and its default
// constructor.
#include "vesk/concurrent/event.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

using vesk::concurrent::Event;

static_assert(sizeof(Event) == sizeof(void*), "an Event is one pointer to its cell");
static_assert(!std::is_copy_constructible<Event>::value, "Event is not copyable");
static_assert(!std::is_copy_assignable<Event>::value, "Event is not assignable");

// The default constructor makes a manual-reset event that starts not set.
TEST(EventTest, DefaultIsManualResetAndNotSet) {
  Event event;
  EXPECT_FALSE(event.TimedWait(0));
  event.Set();
  EXPECT_TRUE(event.TimedWait(0));
  EXPECT_TRUE(event.TimedWait(0)) << "a wait consumed the set state";
  event.Reset();
  EXPECT_FALSE(event.TimedWait(0));
}

}  // namespace
