// A frame, the screen as a terminal was last sent it, and the diff that
// draws the model's changes since on that terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screen/screen.h"

namespace screen {

// The bytes that turn the last frame into the current one on an xterm-like
// terminal: changed cells only, CP437 as UTF-8, colours as SGR, then the
// cursor. A frame with no previous one (first) redraws everything.
struct Frame {
  std::array<uint16_t, Screen::kRows * Screen::kCols> cells{};
  Row row{1};
  Col col{1};
  bool cursorVisible = true;
  bool valid = false;
};
std::string RenderDiff(const Frame& last, const Screen& current);
Frame Snapshot(const Screen& screen);

}  // namespace screen
