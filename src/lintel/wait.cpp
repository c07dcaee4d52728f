// The one way GetInput waits: a turn of the door's loop that sleeps until
// input comes or the clock reaches the next second at which the pass has
// something to do (a watchdog, the status refresh, the question's limit).
// And the turn between the slices of a wait in the kernel.
#include <algorithm>
#include <chrono>

#include "lintel/lintel.h"
#include "platform/loop/clock.h"
#include "terminal/helpers.h"
#include "terminal/status.h"

namespace lintel {
namespace {

using platform::DaySeconds;

// The timer of a wake-up at a time of day, on the monotonic clock read at
// the same moment as the time of day now: a moment after the second
// changes, so that the wake sees it, and at least until the next second.
platform::Timer TimerOf(const DayTimer& wake, const platform::DateTime& now,
                        platform::TimePoint monotonic) {
  const DaySeconds until =
      std::max(platform::DaySpan(platform::SinceMidnight(now), wake.at), DaySeconds{1});
  const platform::Duration late{1 - now.millisecond};
  return {monotonic + until + late, wake.what};
}

}  // namespace

void WaitForInput(Session& s, std::initializer_list<DayTimer> timers) {
  platform::Clock& clock = *s.dev.clock;
  const platform::DateTime now = clock.Now();
  const platform::TimePoint monotonic = clock.Time();
  platform::Timer first;
  for (const DayTimer& wake : timers)
    first = platform::Earliest({first, TimerOf(wake, now, monotonic)});
  terminal::WaitTurn(s, first);
}

void StatusRefresh::Skip(DaySeconds now) { done_ = std::chrono::floor<HalfMinutes>(now); }

void StatusRefresh::Run(Session& s, DaySeconds now) {
  const auto half = std::chrono::floor<HalfMinutes>(now);
  if (half == done_) return;
  terminal::StatusLine(s);
  done_ = half;
}

DaySeconds StatusRefresh::Next(DaySeconds now) const {
  return std::chrono::floor<HalfMinutes>(now) + HalfMinutes{1};
}

KernelWait::KernelWait(Session& s) : s_(s) {
  refresh_.Skip(terminal::SecondsNow(s));
  terminal::LocalPresent(s);
}

void KernelWait::Serve() {
  refresh_.Run(s_, terminal::SecondsNow(s_));
  terminal::WaitTurn(s_, {s_.dev.clock->Time(), "lock slice"});
  if (terminal::LeavePending(s_)) LeaveIfPending(s_);
}

}  // namespace lintel
