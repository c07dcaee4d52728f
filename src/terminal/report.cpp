// The error report: banner and reason on the local screen, one line in
// LINTEL.ERR, and the end of the program without any write-back.
#include "terminal/report.h"

#include <cstdlib>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/last_words.h"
#include "platform/line.h"
#include "platform/screen.h"
#include "terminal/helpers.h"

namespace terminal {
namespace {

// An integer as the log writes it: a blank or a minus sign, the digits and
// a blank.
std::string LogNumber(int n) { return (n < 0 ? "-" : " ") + std::to_string(std::abs(n)) + " "; }

// Locations 10, 20, ... 70 turn the session local with the display on:
// nothing more goes to the port and the sysop sees the report.
bool DropsToLocal(int location) { return location >= 10 && location <= 70 && location % 10 == 0; }

}  // namespace

std::string ErrorLogLine(Session& s, platform::ErrorCode code, int location) {
  return "Lintel: ERROR # " + LogNumber(platform::CodeNumber(code)) + " in Line" +
         LogNumber(location) + " ON " + DateText(s) + " AT " + ClockText(s);
}

std::string FailureLogLine(Session& s, const std::string& what) {
  return "Lintel: " + what + " ON " + DateText(s) + " AT " + ClockText(s);
}

void LogFailure(Session& s, const std::string& logLine, const std::string& detail,
                bool detailInLog) {
  const std::string full = detail.empty() ? logLine : logLine + ": " + detail;
  // Other nodes may append at the same time.
  try {
    platform::AppendFile(platform::ResolvePath("LINTEL.ERR"),
                         (detailInLog ? full : logLine) + "\r\n");
  } catch (...) {
  }
  int lineFd = s.dev.line && s.dev.line->IsOpen() ? s.dev.line->Fd() : -1;
  platform::NoteOnStderr(full, lineFd);
}

void NoteFailure(Session& s, const std::string& text) {
  int lineFd = s.dev.line && s.dev.line->IsOpen() ? s.dev.line->Fd() : -1;
  platform::NoteOnStderr(text, lineFd);
}

void ErrorBanner(Session& s) {
  LocalClear(s);
  LocalBell(s);
  uint8_t attr = 0;
  PackAttr(31, 4, attr);  // blinking white on red
  BigText(s, "ERROR!", "#", 8, 20, attr);
  LocalLocate(s, 20, 20);
}

void ReportError(Session& s, platform::ErrorCode code, int location, const std::string& detail) {
  if (DropsToLocal(location)) {
    s.LocalMode = 1;
    s.DisplayOn = -1;
  }
  // The local screen shows the report whatever DisplayOn says.
  platform::Screen& scr = *s.dev.screen;
  scr.SetRegion(1, 23);
  scr.SetColor(15, 0);
  ErrorBanner(s);
  LocalColor(s, 28, 0);
  LocalPrint(s, platform::ErrorMessage(code), false);
  LocalColor(s, 15, 0);
  LocalPrint(s, "  Aborting.......", true);
  Delay(s, 2, true);

  // The log keeps the line alone unless there is more to say than the
  // code's message: what failed, where and why.
  std::string reason = platform::ErrorMessage(code);
  LogFailure(s, ErrorLogLine(s, code, location), detail.empty() ? reason : reason + ": " + detail,
             !detail.empty());
  LocalPresent(s);
  throw platform::ProgramEnd{1};
}

void ReportError(Session& s, const platform::RunError& e) {
  ReportError(s, e.code, e.location, platform::Circumstances(e));
}

}  // namespace terminal
