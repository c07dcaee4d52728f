// The error report: a large "ERROR!" banner on the local screen, a line
// appended to LINTEL.ERR, and the end of the program.
#pragma once

#include <cstdint>
#include <string>

#include "platform/errors.h"
#include "session/session.h"

namespace terminal {

using session::Session;

// The LINTEL.ERR line for code at location, at the session clock's time,
// without the line end.
std::string ErrorLogLine(Session& s, platform::ErrorCode code, int location);

// The LINTEL.ERR line of a failure that has no error code: "Lintel: ",
// what, " ON ", the date, " AT ", the time.
std::string FailureLogLine(Session& s, const std::string& what);

// Leaves the trace of a failure the door reports: logLine (with ": " and
// detail, when given) appended to LINTEL.ERR and on standard error unless
// standard error is the caller's line; the log takes the detail only with
// detailInLog. A log that cannot be written does not stop the door.
void LogFailure(Session& s, const std::string& logLine, const std::string& detail = {},
                bool detailInLog = true);

// A failure the visit goes on after, on standard error only (with the
// same care for the caller's line as LogFailure).
void NoteFailure(Session& s, const std::string& text);

// The local error screen: clears, rings, draws "ERROR!" in large blinking
// white-on-red letters at row 8, column 20, and leaves the local cursor at
// row 20, column 20 for the message.
void ErrorBanner(Session& s);

// Reports and ends the program (throws platform::ProgramEnd). No write-back.
// detail, when given, follows the message on standard error.
[[noreturn]] void ReportError(Session& s, platform::ErrorCode code, int location,
                              const std::string& detail = {});
// Reports a trapped failure with its code, location and description.
[[noreturn]] void ReportError(Session& s, const platform::RunError& e);

}  // namespace terminal
