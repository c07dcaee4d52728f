// Choosing the drop-file kind by the end of its path, the existence check
// the readers share, and the completion rules applied after any reader.
#include <optional>

#include "dropfiles/formats.h"
#include "platform/base/errors.h"
#include "platform/files/files.h"
#include "session/switches.h"
#include "terminal/helpers.h"
#include "terminal/report.h"

namespace dropfiles {
namespace {

// The local message for a name that is no drop file the door knows; ends
// the program.
[[noreturn]] void ConfigurationError(Session& s) {
  terminal::LocalBell(s);
  terminal::LocalPrint(s, "", true);
  terminal::LocalPrint(
      s, "Configuration error!  You must specify the path to one of the following:", true);
  terminal::LocalPrint(s, "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,", true);
  terminal::LocalPrint(s, "DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS or TRIBBS.SYS", true);
  terminal::LocalPrint(s, "(or DOOR32.SYS)", true);
  terminal::LogFailure(s,
                       terminal::FailureLogLine(s, "Configuration error! Drop file not recognised"),
                       WrittenPath(s) + ": " + s.DropFileNamedBy + ", of no kind the door reads");
  terminal::Delay(s, 3);
  throw platform::ProgramEnd{1};
}

}  // namespace

void GetSys(Session& s) {
  const Kind* kind = KindByPath(s.DropFilePath);
  if (!kind) ConfigurationError(s);
  kind->read(s);
}

bool IsDropFileName(const std::string& path) { return KindByPath(path) != nullptr; }

// The existence check of the Parts (an open-and-close test), which also
// keeps why the file could not be opened: missing, denied, a directory.
void CheckDropFile(Session& s, const std::string& path, int location) {
  std::optional<platform::RunError> failed = platform::ReadFailure(OnDisk(s, path));
  if (!failed) return;
  failed->code = platform::ErrorCode::kFileNotFound;
  failed->location = static_cast<int16_t>(location);
  DropFileUnreadable(s, *failed);
}

void CompleteDropFile(Session& s) {
  size_t space = s.UserName.find(' ');
  if (s.FirstName.empty() && space != std::string::npos) {
    s.FirstName = s.UserName.substr(0, space);
  }
  session::SetLocal(s, s.BaudRate == "LOCAL");
}

}  // namespace dropfiles
