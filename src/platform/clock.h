// Time of day, a monotonic clock, and the one way the door waits.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace platform {

// Milliseconds of CLOCK_MONOTONIC: the one monotonic time source, for the
// door's clock and for the devices' own short deadlines.
int64_t MonotonicMillis();

struct DateTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int millisecond = 0;  // within the second, so waits can meet its change
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() = 0;    // local time of day and date
  virtual int64_t Millis() = 0;  // monotonic milliseconds
  // Blocks until one of fds is readable, a signal arrives, or ms pass.
  // Negative fds are ignored. Never spins.
  virtual void Wait(int64_t ms, std::initializer_list<int> fds) = 0;
  // Takes the exclusive fcntl lock on the whole of fd, waiting up to ms for
  // it: true once taken, false when the time passed or a signal came
  // first. Throws RunError when the lock cannot be had at all. This one
  // tries once, then waits the time out; a real clock blocks in the
  // kernel and takes the lock the moment its holder lets go.
  virtual bool WaitLock(int fd, int64_t ms);
};

// The real clock: localtime, MonotonicMillis and poll().
class SystemClock : public Clock {
 public:
  DateTime Now() override;
  int64_t Millis() override;
  void Wait(int64_t ms, std::initializer_list<int> fds) override;
  bool WaitLock(int fd, int64_t ms) override;
};

}  // namespace platform
