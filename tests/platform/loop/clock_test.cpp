// The door's times: the midnight wrap of times of day, and the first of
// several timers.
#include "platform/loop/clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using std::chrono::minutes;
using std::chrono::seconds;

// A later reading that is smaller is on the next day, in seconds and in
// minutes alike; a reading a span on goes past midnight to the small
// numbers again.
TEST(DayClock, SpansAndReadingsWrapAtMidnight) {
  struct Case {
    int64_t from, to, span;
  } cases[] = {{0, 0, 0},           {100, 160, 60}, {86399, 0, 1}, {86340, 300, 360},
               {300, 86340, 86040}, {0, 86400, 0},  {10, 86410, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(platform::DaySpan(seconds{c.from}, seconds{c.to}), seconds{c.span}) << c.from;
    EXPECT_EQ(platform::DayAfter(seconds{c.from}, seconds{c.span}), seconds{c.to % 86400})
        << c.from;
  }
  EXPECT_EQ(platform::DaySpan(minutes{1438}, minutes{3}), minutes{5});
  EXPECT_EQ(platform::SinceMidnight({2026, 12, 20, 23, 59, 59, 999}), seconds{86399});
}

TEST(Timers, TheFirstToRunOutWins) {
  using platform::Duration;
  using platform::TimePoint;
  const platform::Timer late{TimePoint{Duration{500}}, "late"};
  const platform::Timer soon{TimePoint{Duration{20}}, "soon"};
  EXPECT_EQ(platform::Earliest({late, soon}).what, "soon");
  EXPECT_EQ(platform::Earliest({soon, platform::kNoTimer}).what, "soon");
  EXPECT_EQ(platform::Earliest({}).at, platform::kEndOfTime);
  EXPECT_FALSE(platform::kNoTimer.RunOut(TimePoint{Duration{INT64_MAX - 1}}));
  EXPECT_TRUE(soon.RunOut(TimePoint{Duration{20}}));
  EXPECT_FALSE(soon.RunOut(TimePoint{Duration{19}}));
}

}  // namespace
