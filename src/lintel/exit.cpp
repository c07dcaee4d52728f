// The exit sequence, the session routines' error trap, and small text
// helpers.
#include <algorithm>
#include <string>

#include "dropfiles/dropfiles.h"
#include "lintel/drop_failure.h"
#include "lintel/lintel.h"
#include "platform/base/errors.h"
#include "platform/base/text.h"
#include "platform/loop/line.h"
#include "session/switches.h"
#include "terminal/display.h"
#include "terminal/helpers.h"
#include "terminal/report.h"
#include "terminal/screen_ops.h"
#include "terminal/serial.h"

namespace lintel {
namespace {

// The indent that centres a plain-mode farewell line: measured on its text
// without colour codes, cut to 78, half of the rest with halves to even.
std::string Indent(const std::string& measure) {
  int n = 80 - static_cast<int>(std::min<size_t>(measure.size(), 78));
  int half = n / 2;
  if (n % 2 != 0 && half % 2 != 0) ++half;
  return std::string(static_cast<size_t>(half), ' ');
}

void FarewellLine(Session& s, const std::string& shown, const std::string& measure, int fg,
                  bool newLine) {
  if (session::SendsAnsi(s)) {
    terminal::ShowText(s, shown, {.fg = fg, .newLine = newLine, .centre = true});
  } else {
    terminal::ShowText(s, Indent(measure) + shown, {.fg = fg, .newLine = newLine});
  }
}

void SayFarewell(Session& s) {
  std::string bbs = platform::TrimBlanks(s.BBSName);
  terminal::NewLines(s, 1);
  FarewellLine(s, "Thank you for using ^" + s.ProductName + "^",
               "Thank YOU FOR USING " + s.ProductName, 14, true);
  terminal::NewLines(s, 1);
  FarewellLine(s, "Please wait while |" + bbs + "| reloads.",
               "PLEASE WAIT WHILE " + bbs + " RELOADS.", 11, false);
  terminal::ShowText(s, " ");
}

void CloseFiles(Session& s) {
  s.ConfigOpen = false;
  s.Config = platform::TextReader();
}

}  // namespace

void ExitDoor(Session& s, Farewell farewell) {
  CloseFiles(s);
  if (CommandItems(s).local) {
    terminal::LocalPrint(s, "", true);
    terminal::LocalPrint(s, "Returning you to DOS", true);
  } else {
    // A carrier loss during the farewell stops it: CarrierLost ends the
    // door afresh, without texts. After it nothing goes to the caller, so
    // the event is disarmed and the write-back runs once.
    if (farewell == Farewell::kShow) SayFarewell(s);
    s.CarrierLoss.Disarm();
    if (dropfiles::Status written = dropfiles::PutSys(s); !written.Ok())
      ReportDropFileFailure(s, written.Failed());
  }
  // The caller's side takes the last screen first; then the port goes
  // back as the host left it, and the line is never dropped.
  if (s.dev.line && s.dev.line->IsOpen()) {
    terminal::ComDrain(s);
    s.dev.line->Linger();
    terminal::ComClose(s);
  }
  CloseFiles(s);
  terminal::LocalPresent(s);
  throw platform::ProgramEnd{s.ExitStatus};
}

void TrapError(Session& s, const platform::RunError& e) {
  terminal::LocalClear(s);
  terminal::ReportError(s, e);
}

}  // namespace lintel
