// One turn of the door's loop, and its timer for waits inside the kernel.
#include "platform/loop/loop.h"

#include <poll.h>
#include <signal.h>
#include <sys/time.h>

#include <algorithm>

namespace platform {
namespace {

void OnAlarm(int) {}

void SetAlarm(Duration time) {
  const int64_t ms = time.count();
  itimerval t{};
  t.it_value.tv_sec = static_cast<time_t>(ms / 1000);
  t.it_value.tv_usec = static_cast<suseconds_t>(ms % 1000 * 1000);
  setitimer(ITIMER_REAL, &t, nullptr);
}

}  // namespace

void Turn(Clock& clock, Line* line, Keyboard* keyboard, const Timer& timer, Display* display) {
  WatchSet set;
  if (display) set.Add(display->WaitingFd(), POLLOUT);
  TimePoint until = timer.at;
  const TimePoint now = clock.Time();
  if (line) {
    line->Push();
    line->Watches(set);
    until = std::min(until, line->NextCheck());
  }
  if (keyboard) {
    keyboard->Watches(set);
    const TimePoint settles = keyboard->SettlesAt();
    if (settles > now) until = std::min(until, settles);
  }
  clock.WaitOn(until == kEndOfTime ? Duration::max() : std::max(Duration::zero(), until - now),
               set);
  if (line) line->Service(set);
  if (keyboard) keyboard->Service(set);
  if (display) display->SendWaiting(set);
}

// SIGALRM without SA_RESTART, so that it ends a blocked F_SETLKW (the
// handled signals restart it).
InterruptTimer::InterruptTimer(Duration time) {
  struct sigaction sa {};
  sa.sa_handler = OnAlarm;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGALRM, &sa, nullptr);
  SetAlarm(std::max(time, Duration{1}));
}

InterruptTimer::~InterruptTimer() { SetAlarm(Duration::zero()); }

}  // namespace platform
