// The real clock: local time, a monotonic millisecond count, a wait in
// poll() that ends on input, a hang-up, a signal or the time-out, and the
// wait for a file lock.
#include "platform/loop/clock.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "platform/base/errors.h"
#include "platform/loop/loop.h"
#include "platform/loop/signals.h"

namespace platform {
namespace {

void OnWake(int) {}

// SIGURG, from WakeLockWaiter, ends a blocked F_SETLKW while this lives
// (no SA_RESTART); before and after, it is what it was (ignored).
class CaughtWake {
 public:
  CaughtWake() {
    struct sigaction sa {};
    sa.sa_handler = OnWake;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGURG, &sa, &before_);
  }
  ~CaughtWake() { sigaction(SIGURG, &before_, nullptr); }
  CaughtWake(const CaughtWake&) = delete;
  CaughtWake& operator=(const CaughtWake&) = delete;

 private:
  struct sigaction before_ {};
};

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

}  // namespace

void WatchSet::Add(int fd, short events) {
  if (fd < 0) return;
  for (Watch& w : *this) {
    if (w.fd == fd) {
      w.events = static_cast<short>(w.events | events);
      return;
    }
  }
  if (size_ < kMax) watches_[size_++] = {fd, events, 0};
}

short WatchSet::Found(int fd) const {
  for (const Watch& w : *this) {
    if (w.fd == fd) return w.revents;
  }
  return 0;
}

Timer Earliest(std::initializer_list<Timer> timers) {
  Timer first;
  for (const Timer& t : timers)
    if (t.at < first.at) first = t;
  return first;
}

DaySeconds SinceMidnight(const DateTime& t) {
  return std::chrono::hours{t.hour} + std::chrono::minutes{t.minute} +
         std::chrono::seconds{t.second};
}

void Clock::Wait(Duration time, std::initializer_list<int> fds) {
  WatchSet set;
  for (int fd : fds) set.Add(fd, POLLIN);
  WaitOn(time, set);
}

bool Clock::WaitLock(int fd, Duration time) {
  if (LockRequest(fd, F_SETLK)) return true;
  Wait(time, {});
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

// The descriptors go to poll() from a reused heap buffer: from a fixed
// array, fortified builds call __poll_chk, which clock-faking libraries used
// by the tests do not catch.
void SystemClock::WaitOn(Duration time, WatchSet& watches) {
  std::vector<pollfd>& polled = polled_;
  polled.clear();
  for (Watch& w : watches) {
    w.revents = 0;
    polled.push_back({w.fd, w.events, 0});
  }
  int wake = SignalWakeFd();
  if (wake >= 0) polled.push_back({wake, POLLIN, 0});
  const size_t n = polled.size();
  int timeout = static_cast<int>(std::clamp<int64_t>(time.count(), 0, INT_MAX));
  // A hang-up shows as POLLHUP/POLLERR, which poll() reports unasked; a
  // signal ends the wait with EINTR. Either way the caller looks again.
  if (poll(polled.data(), n, timeout) <= 0) return;
  size_t i = 0;
  for (Watch& w : watches) w.revents = polled[i++].revents;
  // The flags keep what the signal said; the pipe only had to wake us, and
  // left full it would turn every later wait into a spin.
  if (wake >= 0 && (polled[n - 1].revents & POLLIN)) DrainSignalWakeFd();
}

// F_SETLKW under a one-shot timer: the kernel hands the lock over as soon
// as it is free; the timer's SIGALRM ends the wait otherwise, and so does
// WakeLockWaiter's SIGURG, caught only meanwhile.
bool SystemClock::WaitLock(int fd, Duration time) {
  if (LockRequest(fd, F_SETLK)) return true;
  if (time <= Duration::zero()) return false;
  CaughtWake wake;
  InterruptTimer timer(time);
  return LockRequest(fd, F_SETLKW) == 1;
}

void WakeLockWaiter(int pid) {
  // SIGURG is ignored by any process that does not ask for it, so a
  // process that took the id of a waiter gone meanwhile is not harmed.
  if (pid > 0 && pid != getpid()) kill(pid, SIGURG);
}

}  // namespace platform
