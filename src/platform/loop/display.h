// The face of a display the loop serves: something that shows the local
// screen model (the sysop's terminal is one, console/tty_display.h).
#pragma once

#include "platform/loop/clock.h"
#include "screen/screen.h"

namespace platform {

// Something that shows a Screen. Present is called before the door blocks,
// so output is drawn once per frame, not once per byte; it never waits for
// the terminal: what it cannot take yet waits for the loop.
class Display {
 public:
  virtual ~Display() = default;
  virtual void Present(const screen::Screen& screen) = 0;
  // While part of a frame waits for the terminal to take it, the
  // descriptor the loop watches for writability, so that the next Present
  // draws what was held back; else -1.
  virtual int WaitingFd() const { return -1; }
  // The loop's side: sends more of what waits when the wait found
  // WaitingFd writable.
  virtual void SendWaiting(const WatchSet& found) { (void)found; }
};

}  // namespace platform
