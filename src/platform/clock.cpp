// The real clock: local time, a monotonic millisecond count, and a wait in
// poll() that ends on input, a hang-up, a signal or the time-out.
#include "platform/clock.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/signals.h"

namespace platform {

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

}  // namespace platform
