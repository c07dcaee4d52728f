// Drop files: recognising the host's file by its name, reading it into the
// session, and writing the changed values back at exit. What goes wrong
// comes back as a Failure for the caller to show; nothing here prints,
// waits or ends the program.
#pragma once

#include <cstdint>
#include <string>

#include "dropfiles/failure.h"
#include "session/session.h"

namespace dropfiles {

using session::DropKind;
using session::Session;

// Selects the kind by the end of DropFilePath and runs its reader.
Status GetSys(Session& s);
// Whether the selection knows the kind of a drop file of this path (upper
// case, as DropFilePath is).
bool IsDropFileName(const std::string& path);
// Done when the file exists; otherwise the unreadable drop file, error 53
// at location.
Status CheckDropFile(const Session& s, const std::string& path, int location);
// FirstName from UserName; LocalMode from BaudRate.
void CompleteDropFile(Session& s);
// Writes the drop file back by DropFileType. For an unknown type nothing
// is written and the failure is kNothingRead.
Status PutSys(Session& s);

// The common number conversion: leading decimal part (or &H / &O), halves
// to even, clamped to the field's width.
int16_t Number16(const std::string& text);
int32_t Number32(const std::string& text);

}  // namespace dropfiles
