// Reading a real line in tests: the door's loop turned on the system clock
// until the line has delivered n bytes or stays quiet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/loop/clock.h"
#include "platform/loop/line.h"
#include "platform/loop/loop.h"
#include "support/timer_at.h"

namespace fakes {

// Up to n bytes the line delivers, until nothing comes for quietMs.
inline std::string Receive(platform::Line& line, size_t n = SIZE_MAX, int64_t quietMs = 100) {
  platform::SystemClock clock;
  std::string got;
  char buf[512];
  int64_t quietSince = clock.Millis();
  while (got.size() < n) {
    platform::LineResult r = line.Read({buf, std::min(sizeof buf, n - got.size())});
    got.append(buf, r.count);
    if (r.count > 0) {
      quietSince = clock.Millis();
      continue;
    }
    if (r.status == platform::LineStatus::kLost || clock.Millis() - quietSince >= quietMs) break;
    platform::Turn(clock, &line, nullptr, fakes::TimerAt(quietSince + quietMs));
  }
  return got;
}

}  // namespace fakes
