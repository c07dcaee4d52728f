// The 80x25 local screen model: the cell store, the direct writer and the
// console device's ANSI interpreter.
//
// The interpreter is a byte-at-a-time state machine after the DEC parser
// diagram, reduced to what ANSI.SYS understands: text, ESC, and CSI
// (ESC [ parameters final). Each byte costs constant work, parameters are
// capped, and anything it does not know is dropped, so hostile input can
// neither loop long nor leave the model in a bad state.
#include "screen/screen.h"

#include <algorithm>
#include <cstddef>

#include "screen/cp437.h"

namespace screen {
namespace {

constexpr int kMaxParam = 9999;
constexpr uint8_t kDefaultAttr = 0x07;  // grey on black

uint16_t Blank(uint8_t attr) { return static_cast<uint16_t>(attr << 8 | 0x20); }

int Index(int row, int col) { return (row - 1) * Screen::kCols + (col - 1); }

bool OnScreen(Row row, Col col) {
  return row >= Row(1) && row <= Row(Screen::kRows) && col >= Col(1) && col <= Col(Screen::kCols);
}

// The bytes Control acts on; every other byte in text state is a glyph.
bool IsControl(uint8_t byte) {
  return byte == 0x1B || byte == '\r' || byte == '\n' || byte == '\b' || byte == '\a' ||
         byte == '\t';
}

}  // namespace

Screen::Screen() { cells_.fill(Blank(kDefaultAttr)); }

// ---- console device ------------------------------------------------------

void Screen::Write(std::string_view bytes) {
  const auto* at = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint8_t* const end = at + bytes.size();
  while (at < end) {
    if (state_ != ParseState::kText || wrapPending_ || IsControl(*at)) {
      Feed(*at++);
      continue;
    }
    // A run of glyphs goes into the cursor's row at once, as PutChar would
    // put them one by one: up to column 80, which wraps at once.
    const uint8_t* run = at;
    const uint8_t* const stop = at + std::min<std::ptrdiff_t>(end - at, kCols - col_ + 1);
    while (at < stop && !IsControl(*at)) ++at;
    uint16_t* cell = &cells_[Index(row_, col_)];
    for (const uint8_t* c = run; c < at; ++c) *cell++ = static_cast<uint16_t>(attr_ << 8 | *c);
    col_ += static_cast<int>(at - run);
    if (col_ > kCols) {
      col_ = 1;
      LineDown();
    }
  }
}

// One byte of the console stream.
void Screen::Feed(uint8_t byte) {
  switch (state_) {
    case ParseState::kText:
      Control(byte);
      break;
    case ParseState::kEsc:
      if (byte == '[') {
        state_ = ParseState::kCsi;
        params_.fill(0);
        nparams_ = 0;
        paramsFull_ = false;
        dropCsi_ = false;
      } else if (byte != 0x1B) {
        state_ = ParseState::kText;  // ESC and the byte after it are dropped
      }                              // a second ESC starts a new escape
      break;
    case ParseState::kCsi:
      CsiByte(byte);
      break;
  }
}

// A byte in text state: a control or a character to show.
void Screen::Control(uint8_t byte) {
  switch (byte) {
    case 0x1B:
      state_ = ParseState::kEsc;
      return;
    case '\r':
      col_ = 1;
      break;
    case '\n':
      LineDown();
      break;
    case '\b':
      if (col_ > 1) --col_;
      break;
    case '\a':
      ++bells_;
      return;
    case '\t':
      col_ = std::min(kCols, ((col_ - 1) / 8 + 1) * 8 + 1);
      break;
    default:
      PutChar(byte, false);  // every other byte, 0x00 included, is a glyph
      return;
  }
  wrapPending_ = false;
}

// A byte inside ESC [ ... : parameters, then the final byte acts.
void Screen::CsiByte(uint8_t byte) {
  if (byte >= '0' && byte <= '9') {
    if (nparams_ == 0) nparams_ = 1;
    if (!paramsFull_) {
      int& p = params_[nparams_ - 1];
      p = std::min(p * 10 + (byte - '0'), kMaxParam);
    }
  } else if (byte == ';') {
    if (nparams_ == 0) nparams_ = 1;
    if (nparams_ < static_cast<int>(params_.size())) {
      ++nparams_;
    } else {
      paramsFull_ = true;
    }
  } else if (byte >= 0x20 && byte <= 0x3F) {
    dropCsi_ = true;  // intermediates, ':' and private markers such as '?'
  } else if (byte >= 0x40 && byte <= 0x7E) {
    state_ = ParseState::kText;
    if (!dropCsi_) Csi(byte);
  } else if (byte == 0x1B) {
    state_ = ParseState::kEsc;  // the broken sequence is abandoned
  } else {
    // A control or a high byte cannot be part of a sequence: the sequence
    // is abandoned and the byte is taken as text.
    state_ = ParseState::kText;
    Control(byte);
  }
}

// Parameter i when it is given and not 0, else the default.
int Screen::Param(int i, int otherwise) const {
  int v = i < nparams_ ? params_[i] : 0;
  return v > 0 ? v : otherwise;
}

// The final byte of a CSI sequence.
void Screen::Csi(uint8_t final) {
  switch (final) {
    case 'H':  // CUP and HVP: row;col, each 1 by default
    case 'f':
      MoveTo(Param(0, 1), Param(1, 1));
      return;
    case 'A':  // CUU, CUD, CUF, CUB: move by a count, stopping at the edge
      row_ = std::max(1, row_ - Param(0, 1));
      break;
    case 'B':
      row_ = std::min(kRows, row_ + Param(0, 1));
      break;
    case 'C':
      col_ = std::min(kCols, col_ + Param(0, 1));
      break;
    case 'D':
      col_ = std::max(1, col_ - Param(0, 1));
      break;
    case 's':  // save and restore the cursor position
      savedRow_ = row_;
      savedCol_ = col_;
      return;
    case 'u':
      MoveTo(savedRow_, savedCol_);
      return;
    case 'J':
      EraseDisplay(Param(0, 0));
      return;
    case 'K':
      EraseLine(Param(0, 0));
      return;
    case 'm':
      Sgr();
      return;
    default:
      return;  // not understood: dropped
  }
  wrapPending_ = false;
}

// ED: 0 from the cursor to the end, 1 from the start to the cursor, 2 the
// whole screen and the cursor home, as ANSI.SYS does.
void Screen::EraseDisplay(int mode) {
  int here = Index(row_, col_);
  if (mode == 0) {
    Fill(here, kRows * kCols, attr_);
  } else if (mode == 1) {
    Fill(0, here + 1, attr_);
  } else if (mode == 2) {
    Fill(0, kRows * kCols, attr_);
    MoveTo(1, 1);
  }
}

// EL: 0 from the cursor to the end of the row, 1 from its start to the
// cursor, 2 the whole row; the cursor stays.
void Screen::EraseLine(int mode) {
  int start = Index(row_, 1);
  int here = Index(row_, col_);
  if (mode == 0) {
    Fill(here, start + kCols, attr_);
  } else if (mode == 1) {
    Fill(start, here + 1, attr_);
  } else if (mode == 2) {
    Fill(start, start + kCols, attr_);
  }
}

// SGR: 0 resets to grey on black, 1 bright, 5 blink, 7 reverse, 30-37
// foreground, 40-47 background, 90-97 bright foreground (as modern ANSI
// terminals do). Other values are ignored.
void Screen::Sgr() {
  if (nparams_ == 0) {
    attr_ = kDefaultAttr;
    return;
  }
  for (int i = 0; i < nparams_; ++i) {
    int p = params_[i];
    int a = attr_;
    if (p == 0) {
      a = kDefaultAttr;
    } else if (p == 1) {
      a |= 0x08;
    } else if (p == 5) {
      a |= 0x80;
    } else if (p == 7) {
      a = (a & 0x88) | (a & 0x07) << 4 | (a >> 4 & 0x07);
    } else if (p >= 30 && p <= 37) {
      a = (a & ~0x07) | SwapRedBlue(p - 30);
    } else if (p >= 40 && p <= 47) {
      a = (a & ~0x70) | SwapRedBlue(p - 40) << 4;
    } else if (p >= 90 && p <= 97) {
      a = (a & ~0x0F) | 0x08 | SwapRedBlue(p - 90);
    }
    attr_ = static_cast<uint8_t>(a);
  }
}

// ---- cells and cursor ------------------------------------------------------

// Shows one character at the cursor and advances it. Past column 80 the
// cursor goes to the next row at once (the console device), or before the
// next character (deferWrap, the direct writer).
void Screen::PutChar(uint8_t ch, bool deferWrap) {
  if (wrapPending_) {
    wrapPending_ = false;
    col_ = 1;
    LineDown();
  }
  cells_[Index(row_, col_)] = static_cast<uint16_t>(attr_ << 8 | ch);
  if (col_ < kCols) {
    ++col_;
  } else if (deferWrap) {
    wrapPending_ = true;
  } else {
    col_ = 1;
    LineDown();
  }
}

// One row down; on the region's last row the region scrolls instead. Below
// the region the cursor stops at row 25 and nothing moves.
void Screen::LineDown() {
  if (row_ == bottom_) {
    ScrollUp();
  } else if (row_ < kRows) {
    ++row_;
  }
}

// Rows top+1..bottom move up one; the bottom row becomes blank.
void Screen::ScrollUp() {
  auto first = cells_.begin() + Index(top_, 1);
  auto end = cells_.begin() + Index(bottom_ + 1, 1);
  std::copy(first + kCols, end, first);
  Fill(Index(bottom_, 1), Index(bottom_ + 1, 1), attr_);
}

void Screen::Fill(int from, int to, uint8_t attr) {
  std::fill(cells_.begin() + from, cells_.begin() + to, Blank(attr));
}

// ---- direct writer ---------------------------------------------------------

void Screen::Print(std::string_view text) {
  for (char c : text) PutChar(static_cast<uint8_t>(c), true);
}

void Screen::NewLine() {
  wrapPending_ = false;
  col_ = 1;
  LineDown();
}

void Screen::Locate(Row row, Col col) { MoveTo(row.Value(), col.Value()); }

void Screen::MoveTo(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
  wrapPending_ = false;
}

void Screen::SetColor(int fg, int bg) { attr_ = PackAttr(fg, bg & 7); }

void Screen::SetRegion(Row top, Row bottom) {
  top_ = std::clamp(top.Value(), 1, kRows);
  bottom_ = std::clamp(bottom.Value(), top_, kRows);
}

void Screen::ClearRegion() {
  Fill(Index(top_, 1), Index(bottom_ + 1, 1), attr_);
  MoveTo(top_, 1);
}

void Screen::ClearAll() {
  Fill(0, kRows * kCols, attr_);
  MoveTo(1, 1);
}

void Screen::PutCell(Row row, Col col, uint8_t ch, uint8_t attr) {
  if (!OnScreen(row, col)) return;
  cells_[Index(row.Value(), col.Value())] = static_cast<uint16_t>(attr << 8 | ch);
}

uint16_t Screen::Cell(Row row, Col col) const {
  if (!OnScreen(row, col)) return 0;
  return cells_[Index(row.Value(), col.Value())];
}

std::string Screen::RowText(Row row) const {
  std::string text;
  if (!OnScreen(row, Col(1))) return text;
  text.reserve(kCols);
  for (int col = 1; col <= kCols; ++col) {
    text += static_cast<char>(cells_[Index(row.Value(), col)] & 0xFF);
  }
  return text;
}

std::string Screen::Dump() const {
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    std::string line;
    for (int col = 1; col <= kCols; ++col) {
      line += Cp437ToUtf8(static_cast<uint8_t>(cells_[Index(row, col)] & 0xFF));
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace screen
