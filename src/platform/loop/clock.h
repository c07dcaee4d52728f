// Time of day, a monotonic clock, and the one wait of the door: every
// timer is a deadline on this clock, every descriptor the door waits for
// is watched in the same wait (loop.h builds it).
#pragma once

#include <poll.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace platform {

// Milliseconds of CLOCK_MONOTONIC: the one monotonic time source, for the
// door's clock and for the devices' own short deadlines.
int64_t MonotonicMillis();

struct DateTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int millisecond = 0;  // within the second, so waits can meet its change
};

// One descriptor a wait watches: the poll() events asked for, and those
// found (a hang-up or an error shows even when not asked for).
struct Watch {
  int fd = -1;
  short events = 0;
  short revents = 0;
};

// The descriptors of one wait; a handful at most, kept without allocating.
class WatchSet {
 public:
  static constexpr size_t kMax = 8;
  // Adds events for fd (merged when fd is there already); negative fds
  // are ignored.
  void Add(int fd, short events);
  // What the wait found on fd; 0 when fd is not watched.
  short Found(int fd) const;
  Watch* begin() { return watches_.data(); }
  Watch* end() { return watches_.data() + size_; }
  const Watch* begin() const { return watches_.data(); }
  const Watch* end() const { return watches_.data() + size_; }
  size_t size() const { return size_; }

 private:
  std::array<Watch, kMax> watches_{};
  size_t size_ = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() = 0;    // local time of day and date
  virtual int64_t Millis() = 0;  // monotonic milliseconds
  // Blocks until a watched descriptor is ready (its revents set), a signal
  // arrives, or ms pass. Never spins.
  virtual void WaitOn(int64_t ms, WatchSet& watches) = 0;
  // The same, for descriptors to read.
  void Wait(int64_t ms, std::initializer_list<int> fds);
  // Takes the exclusive fcntl lock on the whole of fd, waiting up to ms for
  // it: true once taken, false when the time passed or a signal came
  // first. Throws RunError when the lock cannot be had at all. This one
  // tries once, then waits the time out; a real clock blocks in the
  // kernel and takes the lock the moment its holder lets go.
  virtual bool WaitLock(int fd, int64_t ms);
};

// Ends another process's WaitLock on the real clock early, so that it looks
// again at what it waits for (a change handed over that is now stored)
// without taking the lock in turn.
void WakeLockWaiter(int pid);

// The real clock: localtime, MonotonicMillis and poll(), which also
// watches the signal wake pipe (signals.h).
class SystemClock : public Clock {
 public:
  DateTime Now() override;
  int64_t Millis() override;
  void WaitOn(int64_t ms, WatchSet& watches) override;
  // F_SETLKW, ended by the loop's timer (loop.h) when ms pass first.
  bool WaitLock(int fd, int64_t ms) override;

 private:
  std::vector<pollfd> polled_;  // reused from one wait to the next
};

}  // namespace platform
