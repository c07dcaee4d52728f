// The frame diff: the xterm bytes that bring a terminal showing the last
// frame up to the screen model as it is now.
#include "screen/frame.h"

#include <charconv>

#include "screen/attr.h"
#include "screen/cp437.h"

namespace screen {
namespace {

// Unchanged cells up to this many between two changed ones are drawn again:
// cheaper than the cursor jump that skipping them would cost.
constexpr int kMaxGap = 4;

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
  AppendNumber(out, ((attr & 0x08) ? 90 : 30) + SwapRedBlue(attr & 0x07));
  out += ';';
  AppendNumber(out, 40 + SwapRedBlue(attr >> 4 & 0x07));
  out += 'm';
}

}  // namespace

Frame Snapshot(const Screen& screen) {
  Frame f;
  f.cells = screen.Cells();
  f.row = screen.CursorRow();
  f.col = screen.CursorCol();
  f.cursorVisible = screen.CursorVisible();
  f.valid = true;
  return f;
}

std::string RenderDiff(const Frame& last, const Screen& current) {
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

  for (int row = 0; row < Screen::kRows; ++row) {
    const int base = row * Screen::kCols;
    int col = 0;
    while (col < Screen::kCols) {
      if (!changed(base + col)) {
        ++col;
        continue;
      }
      // A run of changed cells on this row, bridging short unchanged gaps.
      int lastChanged = col;
      for (int c = col + 1; c < Screen::kCols && c - lastChanged <= kMaxGap; ++c) {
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
        out += Cp437ToUtf8(static_cast<uint8_t>(cell & 0xFF));
      }
      col = lastChanged + 1;
    }
  }

  bool moved = current.CursorRow() != last.row || current.CursorCol() != last.col;
  if (!out.empty() || moved || !last.valid) {
    AppendCup(out, current.CursorRow().Value(), current.CursorCol().Value());
  }
  if (!last.valid || current.CursorVisible() != last.cursorVisible) {
    out += current.CursorVisible() ? "\x1b[?25h" : "\x1b[?25l";
  }
  return out;
}

}  // namespace screen
