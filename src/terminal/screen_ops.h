// Screen clearing and line ends, keeping the cursor trackers.
#pragma once

#include <cstdint>

#include "screen/position.h"
#include "session/session.h"

namespace terminal {

using session::Session;

// Clears both screens in a background colour (folded in place: 8..15 to
// 0..7 and so on), homes the cursor and redraws the status lines.
void ClearScreen(Session& s, int16_t& colour);
inline void ClearScreen(Session& s, int colour) {
  int16_t c = static_cast<int16_t>(colour);
  ClearScreen(s, c);
}

// Ends count lines on both screens; CursorCol becomes 1.
void NewLines(Session& s, int count);

// Clears from row, col to the end of that line in a background colour.
void ClearEol(Session& s, screen::Row row, screen::Col col, int colour);

}  // namespace terminal
