// The one way GetInput waits: a turn of the door's loop that sleeps until
// input comes or the clock reaches the next second at which the pass has
// something to do (a watchdog, the status refresh, the question's limit).
// And the turn between the slices of a wait in the kernel.
#include <algorithm>
#include <cstdint>

#include "lintel/lintel.h"
#include "platform/loop/clock.h"
#include "terminal/helpers.h"
#include "terminal/status.h"

namespace lintel {
namespace {

constexpr int32_t kDay = 86400;

// Milliseconds from now until the clock's seconds since midnight first
// read second (tomorrow's when it has passed today), a moment after the
// change so that the wake sees it; at least until the next second.
int64_t MsUntil(const platform::DateTime& now, int32_t second) {
  int32_t nowSecond = now.hour * 3600 + now.minute * 60 + now.second;
  int32_t span = std::max(terminal::DaySpan(nowSecond, second % kDay, kDay), 1);
  return int64_t{span} * 1000 - now.millisecond + 1;
}

}  // namespace

void WaitForInput(Session& s, std::initializer_list<int32_t> wakeSeconds) {
  platform::Clock& clock = *s.dev.clock;
  platform::DateTime now = clock.Now();
  int64_t ms = INT64_MAX;
  for (int32_t second : wakeSeconds) {
    if (second >= 0) ms = std::min(ms, MsUntil(now, second));
  }
  terminal::WaitTurn(s, ms == INT64_MAX ? INT64_MAX : clock.Millis() + ms);
}

KernelWait::KernelWait(Session& s) : s_(s), refreshedHalf_(terminal::SecondsNow(s) / 30) {
  terminal::LocalPresent(s);
}

void KernelWait::Serve() {
  const int32_t now = terminal::SecondsNow(s_);
  if (now / 30 != refreshedHalf_) {
    terminal::StatusLine(s_);
    refreshedHalf_ = now / 30;
  }
  terminal::WaitTurn(s_, s_.dev.clock->Millis());
  if (terminal::LeavePending(s_)) LeaveIfPending(s_);
}

}  // namespace lintel
