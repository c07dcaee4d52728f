// A test's timer at a moment of the clock given in milliseconds.
#pragma once

#include <cstdint>

#include "platform/loop/clock.h"

namespace fakes {

inline platform::Timer TimerAt(int64_t ms) {
  return {platform::TimePoint{platform::Duration{ms}}, "test"};
}

}  // namespace fakes
