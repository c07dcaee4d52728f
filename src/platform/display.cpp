// Drawing the screen model on the sysop's terminal: a pure diff of two
// frames into xterm bytes, and a Display that writes them once per frame.
#include "platform/display.h"

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "platform/clock.h"
#include "platform/fd.h"
#include "screen/attr.h"

namespace platform {
namespace {

// Unchanged cells up to this many between two changed ones are drawn again:
// cheaper than the cursor jump that skipping them would cost.
constexpr int kMaxGap = 4;
constexpr int kFrameWaitMs = 100;  // how long one frame may wait for a slow terminal

void AppendNumber(std::string& out, int n) {
  char buf[12];
  auto res = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, res.ptr);
}

// CUP: ESC [ row ; col H.
void AppendCup(std::string& out, int row, int col) {
  out += "\x1b[";
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, col);
  out += 'H';
}

// SGR for a whole attribute, from a reset: blink, foreground (90-97 for the
// bright ones), background.
void AppendSgr(std::string& out, uint8_t attr) {
  out += "\x1b[0;";
  if (attr & 0x80) out += "5;";
  AppendNumber(out, ((attr & 0x08) ? 90 : 30) + screen::SwapRedBlue(attr & 0x07));
  out += ';';
  AppendNumber(out, 40 + screen::SwapRedBlue(attr >> 4 & 0x07));
  out += 'm';
}

}  // namespace

Frame Snapshot(const screen::Screen& screen) {
  Frame f;
  f.cells = screen.Cells();
  f.row = screen.Row();
  f.col = screen.Col();
  f.cursorVisible = screen.CursorVisible();
  f.valid = true;
  return f;
}

std::string RenderDiff(const Frame& last, const screen::Screen& current) {
  const auto& cells = current.Cells();
  std::string out;
  int pen = -1;  // the attribute the terminal draws in; -1 unknown
  if (!last.valid) {
    // Clear in grey on black, then draw every cell: the blanks too, so the
    // picture does not depend on how the terminal erases.
    AppendSgr(out, 0x07);
    pen = 0x07;
    out += "\x1b[H\x1b[2J";
  }
  auto changed = [&](int i) { return !last.valid || cells[i] != last.cells[i]; };

  for (int row = 0; row < screen::Screen::kRows; ++row) {
    const int base = row * screen::Screen::kCols;
    int col = 0;
    while (col < screen::Screen::kCols) {
      if (!changed(base + col)) {
        ++col;
        continue;
      }
      // A run of changed cells on this row, bridging short unchanged gaps.
      int lastChanged = col;
      for (int c = col + 1; c < screen::Screen::kCols && c - lastChanged <= kMaxGap; ++c) {
        if (changed(base + c)) lastChanged = c;
      }
      AppendCup(out, row + 1, col + 1);
      for (int c = col; c <= lastChanged; ++c) {
        uint16_t cell = cells[base + c];
        int attr = cell >> 8;
        if (attr != pen) {
          AppendSgr(out, static_cast<uint8_t>(attr));
          pen = attr;
        }
        out += screen::Cp437ToUtf8(static_cast<uint8_t>(cell & 0xFF));
      }
      col = lastChanged + 1;
    }
  }

  bool moved = current.Row() != last.row || current.Col() != last.col;
  if (!out.empty() || moved || !last.valid) AppendCup(out, current.Row(), current.Col());
  if (!last.valid || current.CursorVisible() != last.cursorVisible) {
    out += current.CursorVisible() ? "\x1b[?25h" : "\x1b[?25l";
  }
  return out;
}

// Writes what waits; false while some of it is still held back. A
// terminal that fails loses what waits and is redrawn whole.
bool TtyDisplay::Drain(int waitMs) {
  if (pending_.empty()) return true;
  WriteResult r = WriteAll(fd_, pending_, waitMs);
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
         screen.Row() != last_.row || screen.Col() != last_.col ||
         screen.CursorVisible() != last_.cursorVisible;
}

void TtyDisplay::Present(const screen::Screen& screen) {
  // A terminal that still owes bytes is not waited for: a changed screen
  // is dropped, and drawn whole once the terminal has taken the rest.
  if (!Drain(0)) {
    if (Changed(screen)) dropped_ = true;
    return;
  }
  if (dropped_) last_.valid = false;
  dropped_ = false;
  std::string out = RenderDiff(last_, screen);
  if (screen.Bells() > bells_) out += '\a';
  bells_ = screen.Bells();
  if (out.empty()) return;
  last_ = Snapshot(screen);  // what the terminal shows once out has gone
  pending_ = std::move(out);
  Drain(kFrameWaitMs);
}

void TtyDisplay::Send(std::string_view bytes) {
  pending_.append(bytes);
  Drain(0);
}

void TtyDisplay::Finish(std::string_view bytes, int waitMs) {
  int64_t deadline = MonotonicMillis() + waitMs;
  auto left = [&] { return static_cast<int>(std::max<int64_t>(0, deadline - MonotonicMillis())); };
  WriteResult r = WriteAll(fd_, pending_, left());
  if (r.written == pending_.size()) WriteAll(fd_, bytes, left());
  pending_.clear();
}

}  // namespace platform
