// One turn of the door's loop, and its timer for waits inside the kernel.
#include "platform/loop/loop.h"

#include <poll.h>
#include <signal.h>
#include <sys/time.h>

#include <algorithm>

namespace platform {
namespace {

void OnAlarm(int) {}

void SetAlarm(int64_t ms) {
  itimerval t{};
  t.it_value.tv_sec = static_cast<time_t>(ms / 1000);
  t.it_value.tv_usec = static_cast<suseconds_t>(ms % 1000 * 1000);
  setitimer(ITIMER_REAL, &t, nullptr);
}

}  // namespace

void Turn(Clock& clock, Line* line, Keyboard* keyboard, int64_t deadlineMs, Display* display) {
  WatchSet set;
  if (display) set.Add(display->WaitingFd(), POLLOUT);
  int64_t until = deadlineMs;
  const int64_t now = clock.Millis();
  if (line) {
    line->Push();
    line->Watches(set);
    until = std::min(until, line->NextCheck());
  }
  if (keyboard) {
    keyboard->Watches(set);
    int pending = keyboard->PendingMs();
    if (pending > 0) until = std::min(until, now + pending);
  }
  clock.WaitOn(until == INT64_MAX ? INT64_MAX : std::max<int64_t>(0, until - now), set);
  if (line) line->Service(set);
  if (keyboard) keyboard->Service(set);
  if (display) display->SendWaiting(set);
}

// SIGALRM without SA_RESTART, so that it ends a blocked F_SETLKW (the
// handled signals restart it).
InterruptTimer::InterruptTimer(int64_t ms) {
  struct sigaction sa {};
  sa.sa_handler = OnAlarm;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGALRM, &sa, nullptr);
  SetAlarm(std::max<int64_t>(ms, 1));
}

InterruptTimer::~InterruptTimer() { SetAlarm(0); }

}  // namespace platform
