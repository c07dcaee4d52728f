// The session clock's time of day and date as the door writes them, for
// the logs, the status lines and the drop files.
#pragma once

#include <string>

#include "session/session.h"

namespace session {

// The clock as "HH:MM:SS" and the date as "MM-DD-YYYY".
std::string ClockText(Session& s);
std::string DateText(Session& s);
// Hours x 60 + minutes of the clock.
int MinuteOfDay(Session& s);

}  // namespace session
