// Drawing the screen model on the sysop's terminal: a Display that writes
// the frame diff once per frame.
#include "platform/console/tty_display.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "platform/loop/clock.h"
#include "platform/loop/fd.h"

namespace platform {
// Writes what the terminal takes now of what waits; false while some of it
// is still held back. A terminal that fails loses what waits and is
// redrawn whole.
bool TtyDisplay::Drain() {
  if (pending_.empty()) return true;
  WriteResult r = WriteAll(fd_, pending_, Duration::zero());
  pending_.erase(0, r.written);
  if (r.error != 0 && r.error != EAGAIN) {
    pending_.clear();
    last_.valid = false;
  }
  return pending_.empty();
}

// True when screen differs from the frame last sent (a bell included).
bool TtyDisplay::Changed(const screen::Screen& screen) const {
  return !last_.valid || screen.Bells() > bells_ || screen.Cells() != last_.cells ||
         screen.CursorRow() != last_.row || screen.CursorCol() != last_.col ||
         screen.CursorVisible() != last_.cursorVisible;
}

void TtyDisplay::Present(const screen::Screen& screen) {
  // A terminal that still owes bytes is not waited for: a changed screen
  // is dropped, and drawn whole once the terminal has taken the rest.
  if (!Drain()) {
    if (Changed(screen)) dropped_ = true;
    return;
  }
  if (dropped_) last_.valid = false;
  dropped_ = false;
  std::string out = screen::RenderDiff(last_, screen);
  if (screen.Bells() > bells_) out += '\a';
  bells_ = screen.Bells();
  if (out.empty()) return;
  last_ = screen::Snapshot(screen);  // what the terminal shows once out has gone
  pending_ = std::move(out);
  Drain();
}

void TtyDisplay::SendWaiting(const WatchSet& found) {
  if (Stalled() && (found.Found(fd_) & (POLLOUT | POLLERR | POLLHUP))) Drain();
}

void TtyDisplay::Send(std::string_view bytes) {
  pending_.append(bytes);
  Drain();
}

void TtyDisplay::Finish(std::string_view bytes, Duration wait) {
  const TimePoint deadline = MonotonicNow() + wait;
  auto left = [&] { return std::max(Duration::zero(), deadline - MonotonicNow()); };
  WriteResult r = WriteAll(fd_, pending_, left());
  if (r.written == pending_.size()) WriteAll(fd_, bytes, left());
  pending_.clear();
}

}  // namespace platform
