// Screen clearing, line ends and clear-to-end-of-line, keeping CursorRow
// and CursorCol right on both screens.
#include "terminal/screen_ops.h"

#include <string>

#include "screen/screen.h"
#include "session/switches.h"
#include "terminal/display.h"
#include "terminal/geometry.h"
#include "terminal/serial.h"
#include "terminal/status.h"

namespace terminal {
namespace {

// A colour sequence for white on bg followed by an erase sequence.
std::string EraseSequence(const Session& s, int bg, const char* erase) {
  std::string fgPart, bgPart;
  MakeAnsiColor(s, 15, bg, fgPart, bgPart);
  return fgPart + bgPart + "\x1b" + erase;
}

}  // namespace

void ClearScreen(Session& s, int16_t& colour) {
  s.CursorRow = kTopRow;
  s.CursorCol = kLeftCol;
  // Only backgrounds 0..7 exist: fold the blink and bright ranges down.
  if (colour >= 32)
    colour = 0;
  else if (colour >= 24)
    colour = static_cast<int16_t>(colour - 24);
  else if (colour >= 16)
    colour = static_cast<int16_t>(colour - 16);
  else if (colour >= 8)
    colour = static_cast<int16_t>(colour - 8);

  std::string seq = EraseSequence(s, colour, "[2J");
  if (!session::IsLocal(s)) ComSendString(s, session::SendsAnsi(s) ? seq : "\f");
  if (session::DisplayShown(s)) {
    // The local console always gets the ANSI form. It wipes rows 24 and 25
    // too, so the status lines are drawn again at once.
    s.dev.screen->Locate(kTopRow, kLeftCol);
    WriteConsole(s, seq);
    StatusLine(s);
  }
}

void NewLines(Session& s, int count) {
  if (count < 1) return;
  for (int i = 0; i < count; ++i) {
    if (!session::IsLocal(s)) ComSendString(s, s.CrLf);
    if (session::DisplayShown(s)) s.dev.screen->NewLine();
    if (++s.CursorRow > kSessionBottom) {
      // Below the last row the caller gets one more line end, unless the
      // last input was a lone CR.
      if (!session::IsLocal(s) && s.InputText != "\r") ComSendString(s, s.CrLf);
      s.CursorRow = kSessionBottom;
    }
  }
  s.CursorCol = kLeftCol;
}

void ClearEol(Session& s, screen::Row row, screen::Col col, int colour) {
  if (row < kTopRow || row > kSessionBottom || col < kLeftCol || col > kRightCol) return;
  std::string seq = EraseSequence(s, colour, "[0K");
  if (session::DisplayShown(s)) {
    s.dev.screen->Locate(row, col);
    WriteConsole(s, seq);
  }
  if (!session::IsLocal(s)) {
    // Moves the caller's cursor to row, col and sets the trackers there.
    ShowText(s, "", {.fg = 0, .row = row, .col = col, .newLine = false});
    if (session::SendsAnsi(s)) ComSendString(s, seq);
  }
  ShowText(s, "", {.fg = 0, .row = s.CursorRow, .col = s.CursorCol, .newLine = false});
  s.dev.screen->Locate(s.CursorRow, s.CursorCol);
}

}  // namespace terminal
