// Choosing the drop-file kind by the end of its path, the existence check
// the readers share, and the completion rules applied after any reader.
#include <optional>

#include "dropfiles/formats.h"
#include "platform/base/errors.h"
#include "platform/files/files.h"
#include "session/switches.h"

namespace dropfiles {
namespace {

// A name that is no drop file the door knows: the kinds it does know, for
// the local screen.
Failure ConfigurationError(const Session& s) {
  const std::string note =
      WrittenPath(s) + ": " + s.DropFileNamedBy + ", of no kind the door reads";
  return {.what = Failure::What::kUnknownKind,
          .message =
              "\n"
              "Configuration error!  You must specify the path to one of the following:\n"
              "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,\n"
              "DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS or TRIBBS.SYS\n"
              "(or DOOR32.SYS)",
          .logged = "Configuration error! Drop file not recognised",
          .note = note,
          .plain = note};
}

}  // namespace

Status GetSys(Session& s) {
  const Kind* kind = KindByPath(s.DropFilePath);
  if (!kind) return ConfigurationError(s);
  return kind->read(s);
}

bool IsDropFileName(const std::string& path) { return KindByPath(path) != nullptr; }

// The existence check of the Parts (an open-and-close test), which also
// keeps why the file could not be opened: missing, denied, a directory.
Status CheckDropFile(const Session& s, const std::string& path, int location) {
  std::optional<platform::RunError> failed = platform::ReadFailure(OnDisk(s, path));
  if (!failed) return Done{};
  failed->code = platform::ErrorCode::kFileNotFound;
  failed->location = static_cast<int16_t>(location);
  return DropFileUnreadable(s, *failed);
}

void CompleteDropFile(Session& s) {
  size_t space = s.UserName.find(' ');
  if (s.FirstName.empty() && space != std::string::npos) {
    s.FirstName = s.UserName.substr(0, space);
  }
  session::SetLocal(s, s.BaudRate == "LOCAL");
}

}  // namespace dropfiles
