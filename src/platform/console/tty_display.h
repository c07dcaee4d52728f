// Drawing the local screen model on the sysop's real terminal.
#pragma once

#include <string>
#include <string_view>

#include "platform/loop/clock.h"
#include "platform/loop/display.h"
#include "screen/frame.h"
#include "screen/screen.h"

namespace platform {

// A Display writing to a terminal file descriptor, which should be
// non-blocking: a terminal that stops reading never stops the door. At most
// one frame waits to go out, sent on as the terminal takes it; while it
// waits, later frames are dropped, and once it has gone the screen is drawn
// whole.
class TtyDisplay : public Display {
 public:
  explicit TtyDisplay(int fd) : fd_(fd) {}
  void Present(const screen::Screen& screen) override;
  void Invalidate() { last_.valid = false; }  // redraw all next time
  // Sends bytes of the terminal's own (alternate screen on or off) in
  // order with the frames.
  void Send(std::string_view bytes);
  // Sends what waits, then bytes, waiting up to wait in all for a slow
  // terminal; anything left is dropped. Allocates nothing (the
  // fatal-signal path).
  void Finish(std::string_view bytes, Duration wait);
  // Some of a frame waits for the terminal to take it.
  bool Stalled() const { return !pending_.empty(); }
  int WaitingFd() const override { return Stalled() ? fd_ : -1; }
  void SendWaiting(const WatchSet& found) override;

 private:
  bool Drain();
  bool Changed(const screen::Screen& screen) const;

  int fd_;
  screen::Frame last_;
  int bells_ = 0;
  std::string pending_;   // bytes the terminal has not taken yet
  bool dropped_ = false;  // a changed screen was not drawn
};

}  // namespace platform
