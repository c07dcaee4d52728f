// Amounts of time in whole minutes, as the drop files and the status lines
// count them: the time left, used and allowed, and the sysop's changes to
// it. The drop files hold them in 16 bits, so sums are kept inside that.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace session {

using std::chrono::minutes;

constexpr minutes Within16(minutes m) {
  return std::clamp(m, minutes(INT16_MIN), minutes(INT16_MAX));
}

}  // namespace session
