// The two local status lines (rows 24 and 25) and the key legend. They
// never send anything to the caller.
#pragma once

#include "session/session.h"

namespace terminal {

using session::Session;

// Recomputes DoorMinutes, MinutesUsed and MinutesLeft, then draws the
// status display when the local display is on.
void StatusLine(Session& s);
// Toggles between the key legend and the status display.
void StatusHelp(Session& s);
// Only the minute accounting of StatusLine.
void AccountMinutes(Session& s);

}  // namespace terminal
