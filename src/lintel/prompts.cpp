// The pause prompts: on line 23 and removed afterwards for an ANSI caller,
// a further line for a plain one. The key is not shown.
#include "lintel/lintel.h"
#include "session/switches.h"
#include "terminal/display.h"
#include "terminal/screen_ops.h"

namespace lintel {
namespace {

void Pause(Session& s, const char* ansiText, const char* plainText) {
  if (s.CursorRow == 23) {
    terminal::NewLines(s, 1);
  } else {
    terminal::ClearEol(s, 23, 1, 0);
  }
  int16_t row = s.CursorRow, col = s.CursorCol;
  if (session::SendsAnsi(s)) {
    terminal::ShowText(s, ansiText,
                       {.fg = 12, .row = 23, .col = 1, .newLine = false, .centre = true});
  } else {
    if (s.CursorRow < 23) terminal::NewLines(s, 1);
    terminal::ShowText(s, plainText);
  }
  session::SetSkipsNewline(s, true);
  GetInput(s, {.maxLength = 1, .fg = 10, .autoReturn = true, .echo = false});
  if (session::SendsAnsi(s)) {
    terminal::ClearEol(s, 23, 1, 0);
    s.CursorRow = row;
    s.CursorCol = col;
  }
}

}  // namespace

void PressEnter(Session& s) {
  Pause(s, " Press <%}ENTER}> to Continue ",
        "                            Press <ENTER> to Continue ");
}

void PressEnterOrExit(Session& s) {
  Pause(s, " Press <%}ENTER}> to Continue or <%}E}> to Exit ",
        "                    Press <ENTER> to Continue or <E> to Exit");
}

}  // namespace lintel
