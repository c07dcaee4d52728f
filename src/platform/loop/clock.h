// Time of day, a monotonic clock, and the one wait of the door: every
// timer is a deadline on this clock, every descriptor the door waits for
// is watched in the same wait (loop.h builds it).
#pragma once

#include <poll.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace platform {

// Spans of the door's time, in milliseconds.
using Duration = std::chrono::milliseconds;

// The door's monotonic time line: CLOCK_MONOTONIC on the real clock, a
// test's own time line on a fake one. Only a type for its time points.
struct MonotonicTime {
  using duration = Duration;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<MonotonicTime>;
  static constexpr bool is_steady = true;
};
using TimePoint = MonotonicTime::time_point;
// The moment that never comes: a timer there never runs out.
constexpr TimePoint kEndOfTime = TimePoint::max();

// Milliseconds of CLOCK_MONOTONIC: the one monotonic time source, for the
// door's clock and for the devices' own short deadlines.
int64_t MonotonicMillis();
// The same as a time point.
inline TimePoint MonotonicNow() { return TimePoint{Duration{MonotonicMillis()}}; }

// A timer of the loop: the moment it runs out and what it is for (a name
// that tells the door's timers apart in a debugger). A turn of the loop
// sleeps no later than its timer.
struct Timer {
  TimePoint at = kEndOfTime;
  std::string_view what = "none";
  bool RunOut(TimePoint now) const { return now >= at; }
};
// No timer: a turn given it waits for what comes.
inline constexpr Timer kNoTimer{};
// The one of timers that runs out first (the first named on a tie); a
// timer that never runs out when there are none.
Timer Earliest(std::initializer_list<Timer> timers);

struct DateTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int millisecond = 0;  // within the second, so waits can meet its change
};

// A time of day as seconds since midnight, and the day's length: the one
// place where the clock turns over at midnight.
using DaySeconds = std::chrono::seconds;
constexpr std::chrono::hours kDay{24};
DaySeconds SinceMidnight(const DateTime& t);
// The time from one reading of the time of day to a later one, counted
// across midnight: a later reading that is smaller is on the next day.
// In the readings' own unit (seconds, minutes of the day).
template <class Span>
Span DaySpan(Span from, Span to) {
  const Span day = kDay;
  const Span span = (to - from) % day;
  return span < Span::zero() ? span + day : span;
}
// The reading a span after from, on the clock of the day (past midnight
// it starts again at zero).
template <class Span>
Span DayAfter(Span from, Span span) {
  return DaySpan(Span::zero(), from + span);
}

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
  virtual int64_t Millis() = 0;  // monotonic milliseconds: the source
  // The same as a time point on the door's time line.
  TimePoint Time() { return TimePoint{Duration{Millis()}}; }
  // Blocks until a watched descriptor is ready (its revents set), a signal
  // arrives, or the time passes. Never spins.
  virtual void WaitOn(Duration time, WatchSet& watches) = 0;
  // The same, for descriptors to read.
  void Wait(Duration time, std::initializer_list<int> fds);
  // Takes the exclusive fcntl lock on the whole of fd, waiting up to time
  // for it: true once taken, false when the time passed or a signal came
  // first. Throws RunError when the lock cannot be had at all. This one
  // tries once, then waits the time out; a real clock blocks in the
  // kernel and takes the lock the moment its holder lets go.
  virtual bool WaitLock(int fd, Duration time);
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
  void WaitOn(Duration time, WatchSet& watches) override;
  // F_SETLKW, ended by the loop's timer (loop.h) when the time passes first.
  bool WaitLock(int fd, Duration time) override;

 private:
  std::vector<pollfd> polled_;  // reused from one wait to the next
};

}  // namespace platform
