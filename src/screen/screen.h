// The local screen: a model of the 80x25 PC text screen (2000 cells of
// character and attribute) with an ANSI.SYS-style interpreter for the byte
// stream written to the console device, a direct writer at a row and column
// in a colour, a scrolling region and a cursor. Every change of the local
// screen goes through this class; a Display draws it on a real terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/attr.h"
#include "screen/position.h"

namespace screen {

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  Screen();

  // The console device: bytes interpreted as an ANSI terminal would (cursor
  // position H/f, movement A B C D, save and restore s u, clear J and K,
  // colour and blink m; CR, LF, BS, BEL, TAB). Bad or unknown sequences are
  // dropped, parameters are capped. Never fails.
  void Write(std::string_view bytes);

  // Direct writer: puts text at the cursor in the current colour, without
  // interpreting any byte; the cursor advances, wrapping and scrolling
  // within the region.
  void Print(std::string_view text);
  // Cursor to column 1 of the next row; on the region's last row the region
  // scrolls up by one.
  void NewLine();

  void Locate(Row row, Col col);  // clamped to the screen
  // The attribute of PackAttr; fg 16..31 blinks, bg keeps three bits.
  void SetColor(int fg, int bg);
  void SetAttr(uint8_t attr) { attr_ = attr; }
  uint8_t Attr() const { return attr_; }
  void SetRegion(Row top, Row bottom);  // rows that scroll (1..23 normally)
  void ClearRegion();                   // clears the region in the colour
  void ClearAll();                      // clears all 25 rows
  void ShowCursor(bool visible) { cursorVisible_ = visible; }
  void Bell() { ++bells_; }

  void PutCell(Row row, Col col, uint8_t ch, uint8_t attr);
  uint16_t Cell(Row row, Col col) const;  // char low byte, attr high byte
  const std::array<uint16_t, kRows * kCols>& Cells() const { return cells_; }

  Row CursorRow() const { return Row(row_); }
  Col CursorCol() const { return Col(col_); }
  bool CursorVisible() const { return cursorVisible_; }
  int Bells() const { return bells_; }
  Row RegionTop() const { return Row(top_); }
  Row RegionBottom() const { return Row(bottom_); }

  // The text of one row as CP437 bytes, trailing blanks kept.
  std::string RowText(Row row) const;
  // All 25 rows as UTF-8, trailing blanks removed, one '\n' after each.
  std::string Dump() const;

 private:
  // ANSI interpreter state (the parser never throws).
  enum class ParseState { kText, kEsc, kCsi };
  void MoveTo(int row, int col);  // Locate for the interpreter's numbers
  void Feed(uint8_t byte);
  void Control(uint8_t byte);
  void CsiByte(uint8_t byte);
  void PutChar(uint8_t ch, bool deferWrap);
  void LineDown();
  void ScrollUp();
  void Fill(int from, int to, uint8_t attr);  // cell indexes, to exclusive
  void Csi(uint8_t final);
  void EraseDisplay(int mode);
  void EraseLine(int mode);
  void Sgr();
  int Param(int i, int otherwise) const;

  std::array<uint16_t, kRows * kCols> cells_{};
  int row_ = 1, col_ = 1;
  int savedRow_ = 1, savedCol_ = 1;
  int top_ = 1, bottom_ = kRows;
  uint8_t attr_ = 0x07;
  bool cursorVisible_ = true;
  int bells_ = 0;
  ParseState state_ = ParseState::kText;
  std::array<int, 16> params_{};
  int nparams_ = 0;
  bool paramsFull_ = false;  // more than 16 parameters: the rest are ignored
  bool dropCsi_ = false;     // private or intermediate bytes: not ours
  // The direct writer leaves the cursor on column 80 after the last cell
  // of a row and wraps before the next character, so that a full row on
  // the region's last line does not scroll the region.
  bool wrapPending_ = false;
};

}  // namespace screen
