// The error report: banner and reason on the local screen, one line in
// LINTEL.ERR, and the end of the program without any write-back.
#include "terminal/report.h"

#include <cstdlib>
#include <string>

#include "platform/base/errors.h"
#include "platform/files/files.h"
#include "platform/loop/last_words.h"
#include "platform/loop/line.h"
#include "screen/screen.h"
#include "session/clock_text.h"
#include "session/switches.h"
#include "terminal/geometry.h"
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
         LogNumber(location) + " ON " + session::DateText(s) + " AT " + session::ClockText(s);
}

std::string FailureLogLine(Session& s, const std::string& what) {
  return "Lintel: " + what + " ON " + session::DateText(s) + " AT " + session::ClockText(s);
}

void LogFailure(Session& s, const std::string& logLine, const std::string& detail,
                const std::string& plain) {
  // Other nodes may append at the same time.
  try {
    platform::AppendFile(platform::ResolvePath("LINTEL.ERR"),
                         (detail.empty() ? logLine : logLine + ": " + detail) + "\r\n");
  } catch (...) {
  }
  NoteFailure(s, "scrawl: " + plain);
}

void LogFailure(Session& s, const std::string& logLine, const std::string& detail) {
  LogFailure(s, logLine, detail, detail.empty() ? logLine : detail);
}

void LogRunError(Session& s, const platform::RunError& e, int location) {
  // The log keeps its line alone when nothing is known beyond the code.
  std::string known = platform::Circumstances(e).empty() ? "" : platform::Describe(e, false);
  LogFailure(s, ErrorLogLine(s, e.code, location), known, platform::Describe(e));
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
  BigText(s, "ERROR!", "#", screen::Row(8), screen::Col(20), attr);
  LocalLocate(s, screen::Row(20), screen::Col(20));
}

void ReportError(Session& s, platform::ErrorCode code, int location) {
  ReportError(s, platform::RunError(code, static_cast<int16_t>(location)));
}

void ReportError(Session& s, const platform::RunError& e) {
  if (DropsToLocal(e.location)) {
    session::SetLocal(s, true);
    session::SetDisplayShown(s, true);
  }
  // The local screen shows the report whatever DisplayOn says.
  screen::Screen& scr = *s.dev.screen;
  scr.SetRegion(kTopRow, kSessionBottom);
  scr.SetColor(15, 0);
  ErrorBanner(s);
  LocalColor(s, 28, 0);
  LocalPrint(s, platform::ErrorMessage(e.code), false);
  LocalColor(s, 15, 0);
  LocalPrint(s, "  Aborting.......", true);
  Delay(s, std::chrono::seconds{2}, true);
  LogRunError(s, e, e.location);
  LocalPresent(s);
  throw platform::ProgramEnd{1};
}

}  // namespace terminal
