// What the sysop sees, and the logs keep, of a drop file that could not be
// read or written back.
#include "lintel/drop_failure.h"

#include <sstream>
#include <string>

#include "platform/base/errors.h"
#include "terminal/helpers.h"
#include "terminal/report.h"

namespace lintel {
namespace {

using What = dropfiles::Failure::What;

// The LINTEL.ERR line of a failure without a code, and standard error's.
void Log(session::Session& s, const dropfiles::Failure& f) {
  terminal::LogFailure(s, terminal::FailureLogLine(s, f.logged), f.note, f.plain);
}

// Each line of the message, from where the local cursor is.
void PrintLines(session::Session& s, const std::string& message) {
  std::istringstream lines(message);
  for (std::string line; std::getline(lines, line);) terminal::LocalPrint(s, line, true);
}

// The drop file is missing or cut short: a word in light red on black,
// then the error report of its code.
[[noreturn]] void Unreadable(session::Session& s, const dropfiles::Failure& f) {
  terminal::LocalClear(s);
  terminal::LocalBell(s);
  terminal::LocalColor(s, 12, 0);
  terminal::LocalLocate(s, screen::Row(19), screen::Col(20));
  terminal::LocalPrint(s, f.message, false);
  terminal::Delay(s, std::chrono::seconds{4}, true);
  terminal::ReportError(s, f.error);
}

// The kinds the door reads, for a path of none of them.
[[noreturn]] void UnknownKind(session::Session& s, const dropfiles::Failure& f) {
  terminal::LocalBell(s);
  PrintLines(s, f.message);
  Log(s, f);
  terminal::Delay(s, std::chrono::seconds{3});
  throw platform::ProgramEnd{1};
}

// A file the drop file's kind needs beside it.
[[noreturn]] void BesideMissing(session::Session& s, const dropfiles::Failure& f) {
  terminal::LocalBell(s);
  terminal::LocalPrint(s, f.message, true);
  Log(s, f);
  terminal::Delay(s, std::chrono::seconds{4}, true);
  throw platform::ProgramEnd{1};
}

// Nothing to write back: the report's banner and the word, then the exit
// goes on.
void NothingRead(session::Session& s, const dropfiles::Failure& f) {
  terminal::ErrorBanner(s);
  terminal::LocalPrint(s, f.message, false);
  Log(s, f);
  terminal::Delay(s, std::chrono::seconds{4});
}

}  // namespace

void ReportDropFileFailure(session::Session& s, const dropfiles::Failure& f) {
  switch (f.what) {
    case What::kUnknownKind:
      UnknownKind(s, f);
    case What::kUnreadable:
      Unreadable(s, f);
    case What::kTrapped:
      terminal::ReportError(s, f.error);
    case What::kNoSpeed:  // without a word to the caller or the sysop's screen
      Log(s, f);
      throw platform::ProgramEnd{1};
    case What::kBesideMissing:
      BesideMissing(s, f);
    case What::kNothingRead:
      NothingRead(s, f);
      return;
  }
}

}  // namespace lintel
