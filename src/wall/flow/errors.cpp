// The wall's error handler: failures of the wall's own file steps end the
// visit with a message for the sysop, never with the framework's banner.
#include "lintel/lintel.h"
#include "platform/base/text.h"
#include "platform/files/files.h"
#include "terminal/display.h"
#include "terminal/helpers.h"
#include "terminal/report.h"
#include "terminal/screen_ops.h"
#include "wall/flow/flow.h"
#include "wall/store/store.h"

namespace wall {
namespace {

// What one of the wall's files is to the sysop, by its name.
std::string WhatFile(const std::string& path) {
  std::string name = platform::Upper(path.substr(path.find_last_of('/') + 1));
  if (name == "SCRAWL.DTA") return "the wall's ten lines";
  if (name == "SCRAWL.LCK") return "the wall's lock file";
  if (name.starts_with("BULL") && name.ends_with(".BLT")) return "a bulletin the door rewrites";
  return {};
}

// The trace of a failure: LINTEL.ERR, and standard error where that is not
// the caller's line, with the file's path, what it is and the reason.
// Headless under a host this is the only trace it leaves.
void Log(Session& s, const platform::RunError& failure) {
  platform::RunError e = failure;
  if (std::string what = WhatFile(e.path); !what.empty() && e.detail.empty()) e.detail = what;
  terminal::LogRunError(s, e, 0);
}

// The local lines and the wait for a local key; the wait ends as every
// wait does, on a hang-up or a terminating signal too. Then the screen is
// cleared.
void LocalReport(Session& s, const platform::RunError& e) {
  // Local screen only: the caller sees nothing until the screen clears.
  if (e.code == platform::ErrorCode::kInputPastEnd) {
    terminal::LocalColor(s, 12, 0);
    terminal::LocalPrint(s, "Error 62 :Input past end of file", true);
  }
  terminal::LocalColor(s, 15, 0);
  terminal::LocalPrint(s, "Press any key to exit", true);
  terminal::WaitLocalKey(s);
  lintel::LeaveIfPending(s);  // the key wait ends on a hang-up or a signal
  terminal::ClearScreen(s, 0);
}

void TellNotStored(Session& s) {
  terminal::ShowText(s, "Your line could not be added to the wall.", {.fg = 12, .centre = true});
}

}  // namespace

void WallError(Session& s, const platform::RunError& e) {
  // A wall that could not be shown is no normal end either.
  if (e.code != platform::ErrorCode::kNone) s.ExitStatus = 1;
  Log(s, e);
  LocalReport(s, e);
  lintel::ExitDoor(s, lintel::Farewell::kShow);
}

void LineNotStored(Session& s, const StoreFailure& failure) {
  s.ExitStatus = 1;  // a lost line is no normal end, whatever way the visit ends now
  // The log names the file and the reason: the sysop must mend it. A
  // failure that names no file is the wall's own.
  platform::RunError named = failure;
  if (named.path.empty()) named.path = platform::ResolvePath("SCRAWL.DTA");
  Log(s, named);
  // In the local test the sysop is the caller: told before the wait, as
  // the wait is all there is to read it in.
  if (lintel::CommandItems(s).local) TellNotStored(s);
  LocalReport(s, failure);
  TellNotStored(s);
  lintel::ExitDoor(s, lintel::Farewell::kShow);
}

}  // namespace wall
