// The real clock: local time, a monotonic millisecond count, a wait in
// poll() that ends on input, a hang-up, a signal or the time-out, and the
// wait for a file lock.
#include "platform/clock.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/time.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "platform/errors.h"
#include "platform/signals.h"

namespace platform {
namespace {

// One fcntl lock request on the whole file: F_SETLK tries, F_SETLKW waits.
// 1 when taken, 0 when held by another or interrupted; throws on anything
// else.
int LockRequest(int fd, int cmd) {
  struct flock lk {};
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;  // l_start 0, l_len 0: the whole file
  if (fcntl(fd, cmd, &lk) == 0) return 1;
  if (errno == EACCES || errno == EAGAIN || errno == EINTR) return 0;
  throw SystemError(errno);
}

void OnAlarm(int) {}

// SIGALRM without SA_RESTART, so that it ends a blocked F_SETLKW (the
// handled signals restart it).
void CatchAlarm() {
  struct sigaction sa {};
  sa.sa_handler = OnAlarm;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGALRM, &sa, nullptr);
}

void SetAlarm(int64_t ms) {
  itimerval t{};
  t.it_value.tv_sec = static_cast<time_t>(ms / 1000);
  t.it_value.tv_usec = static_cast<suseconds_t>(ms % 1000 * 1000);
  setitimer(ITIMER_REAL, &t, nullptr);
}

}  // namespace

bool Clock::WaitLock(int fd, int64_t ms) {
  if (LockRequest(fd, F_SETLK)) return true;
  Wait(ms, {});
  return false;
}

DateTime SystemClock::Now() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm {};
  localtime_r(&ts.tv_sec, &tm);
  return {tm.tm_year + 1900,
          tm.tm_mon + 1,
          tm.tm_mday,
          tm.tm_hour,
          tm.tm_min,
          tm.tm_sec,
          static_cast<int>(ts.tv_nsec / 1000000)};
}

int64_t MonotonicMillis() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t SystemClock::Millis() { return MonotonicMillis(); }

void SystemClock::Wait(int64_t ms, std::initializer_list<int> fds) {
  std::vector<pollfd> polled;
  for (int fd : fds) {
    if (fd >= 0) polled.push_back({fd, POLLIN, 0});
  }
  int wake = SignalWakeFd();
  if (wake >= 0) polled.push_back({wake, POLLIN, 0});
  int timeout = static_cast<int>(std::clamp<int64_t>(ms, 0, INT_MAX));
  // A hang-up shows as POLLHUP/POLLERR, which poll() reports unasked; a
  // signal ends the wait with EINTR. Either way the caller looks again.
  int n = poll(polled.data(), polled.size(), timeout);
  // The flags keep what the signal said; the pipe only had to wake us, and
  // left full it would turn every later wait into a spin.
  if (n > 0 && wake >= 0 && (polled.back().revents & POLLIN)) DrainSignalWakeFd();
}

// F_SETLKW under a one-shot timer: the kernel hands the lock over as soon
// as it is free; the timer's SIGALRM ends the wait otherwise.
bool SystemClock::WaitLock(int fd, int64_t ms) {
  if (LockRequest(fd, F_SETLK)) return true;
  if (ms <= 0) return false;
  CatchAlarm();
  SetAlarm(ms);
  int taken = 0;
  try {
    taken = LockRequest(fd, F_SETLKW);
  } catch (...) {
    SetAlarm(0);
    throw;
  }
  SetAlarm(0);
  return taken == 1;
}

}  // namespace platform
