#include "support/rig.h"

#include "platform/base/errors.h"

using std::chrono::minutes;

using screen::Col;
using screen::Row;

namespace fakes {

Rig::Rig() {
  s.dev.clock = &clock;
  s.dev.line = &line;
  s.dev.keyboard = &keys;
  s.dev.screen = &screen;
  s.dev.shell = &shell;
  s.LocalMode = 0;
  s.DisplayOn = -1;
  s.AnsiMode = -1;
  s.GraphicsMode = -1;
  s.CursorRow = Row(1);
  s.CursorCol = Col(1);
  s.EscChar = "\x1b";
  s.CrLf = "\r\n";
  s.SpaceChar = " ";
  s.BackspaceChar = "\b";
  s.ProductName = "Wall Scrawls";
  s.ProductVersion = " 2.0";
  s.BaudRate = "19200";
  s.ComPort = 1;
  s.NodeNumber = 1;
  s.TimeLeft = minutes(60);
  s.SysopNextFlag = " ";
  screen.SetRegion(Row(1), Row(23));
  line.Open();
}

int Rig::Run(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const platform::ProgramEnd& end) {
    return end.status;
  }
  return -1;
}

}  // namespace fakes
