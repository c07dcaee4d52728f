// Drop files: recognising the host's file by its name, reading it into the
// session, and writing the changed values back at exit.
#pragma once

#include <cstdint>
#include <string>

#include "session/session.h"

namespace dropfiles {

using session::DropKind;
using session::Session;

// Selects the kind by the end of DropFilePath and runs its reader.
void GetSys(Session& s);
// Whether the selection knows the kind of a drop file of this path (upper
// case, as DropFilePath is).
bool IsDropFileName(const std::string& path);
// Returns when the file exists; otherwise reports error 53 at location.
void CheckDropFile(Session& s, const std::string& path, int location);
// FirstName from UserName; LocalMode from BaudRate.
void CompleteDropFile(Session& s);
// Writes the drop file back by DropFileType. Returns false for an unknown
// type (nothing written).
bool PutSys(Session& s);

// The common number conversion: leading decimal part (or &H / &O), halves
// to even, clamped to the field's width.
int16_t Number16(const std::string& text);
int32_t Number32(const std::string& text);

}  // namespace dropfiles
