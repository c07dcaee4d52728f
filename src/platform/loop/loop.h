// The door's loop: one clock holds every timer (a deadline on it) and every
// watched descriptor (the caller's line, the sysop's keyboard, the signal
// pipe); each wait of the door is a turn of it. A turn sleeps until the
// nearest deadline or until something is ready, then does the line's
// reading and queued writing and reads the keys that came, so that output
// held back by the caller delays nothing but the caller's own bytes.
#pragma once

#include <cstdint>

#include "platform/loop/clock.h"
#include "platform/loop/display.h"
#include "platform/loop/keyboard.h"
#include "platform/loop/line.h"

namespace platform {

// Waits on clock until timer runs out, the line's own next check or the
// keyboard's running ESC timer (one that has run out waits for the next
// ReadKey, not for a wake), or sooner when the line or the keyboard has
// something, the line's queue can move, or a signal comes, or a frame held
// back can go to the sysop's display; then services the line, the keyboard
// and the display. The line's gathered output goes first (Line::Push). Any
// of them may be null.
void Turn(Clock& clock, Line* line, Keyboard* keyboard, const Timer& timer,
          Display* display = nullptr);

// The loop's timer for a wait the kernel does itself (an fcntl lock): while
// it lives, SIGALRM comes after time and ends the blocked call with EINTR.
class InterruptTimer {
 public:
  explicit InterruptTimer(Duration time);
  ~InterruptTimer();
  InterruptTimer(const InterruptTimer&) = delete;
  InterruptTimer& operator=(const InterruptTimer&) = delete;
};

}  // namespace platform
