// A fake clock for real descriptors: time jumps as the fake clock's does,
// but a wait first looks, without waiting, whether a watched descriptor is
// ready (a hang-up, bytes) and then returns at once, as a real wait would.
#pragma once

#include <functional>

#include "platform/loop/clock.h"
#include "support/fakes.h"

namespace fakes {

class PolledClock : public FakeClock {
 public:
  void WaitOn(platform::Duration time, platform::WatchSet& watches) override {
    if (beforeWait) beforeWait();
    real_.WaitOn(platform::Duration::zero(), watches);
    for (const platform::Watch& w : watches)
      if (w.revents != 0) return;
    FakeClock::WaitOn(time, watches);
  }
  // Runs as each wait begins, at the fake time: the other side's moves.
  std::function<void()> beforeWait;

 private:
  platform::SystemClock real_;
};

}  // namespace fakes
