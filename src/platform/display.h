// Drawing the local screen model on the sysop's real terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/screen.h"

namespace platform {

// Something that shows a Screen. Present is called before the door blocks,
// so output is drawn once per frame, not once per byte.
class Display {
 public:
  virtual ~Display() = default;
  virtual void Present(const Screen& screen) = 0;
};

// The bytes that turn the last frame into the current one on an xterm-like
// terminal: changed cells only, CP437 as UTF-8, colours as SGR, then the
// cursor. A frame with no previous one (first) redraws everything.
struct Frame {
  std::array<uint16_t, Screen::kRows * Screen::kCols> cells{};
  int row = 1, col = 1;
  bool cursorVisible = true;
  bool valid = false;
};
std::string RenderDiff(const Frame& last, const Screen& current);
Frame Snapshot(const Screen& screen);

// A Display writing to a terminal file descriptor.
class TtyDisplay : public Display {
 public:
  explicit TtyDisplay(int fd) : fd_(fd) {}
  void Present(const Screen& screen) override;
  void Invalidate() { last_.valid = false; }  // redraw all next time

 private:
  int fd_;
  Frame last_;
  int bells_ = 0;
};

}  // namespace platform
