// The error report: a large "ERROR!" banner on the local screen, a line
// appended to LINTEL.ERR, and the end of the program.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/errors.h"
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
// detail, when given) appended to LINTEL.ERR, and "scrawl: " with plain on
// standard error unless standard error is the caller's line. A log that
// cannot be written does not stop the door.
void LogFailure(Session& s, const std::string& logLine, const std::string& detail,
                const std::string& plain);
// The same with plain the detail, or the log's line when there is none.
void LogFailure(Session& s, const std::string& logLine, const std::string& detail = {});

// The trace of a trapped failure: the LINTEL.ERR line of its code at
// location, what is known of it after that line, and its Unix form on
// standard error ("scrawl: PATH: what it is: reason (error 53)").
void LogRunError(Session& s, const platform::RunError& e, int location);

// A failure the visit goes on after, on standard error only (with the
// same care for the caller's line as LogFailure).
void NoteFailure(Session& s, const std::string& text);

// The local error screen: clears, rings, draws "ERROR!" in large blinking
// white-on-red letters at row 8, column 20, and leaves the local cursor at
// row 20, column 20 for the message.
void ErrorBanner(Session& s);

// Reports and ends the program (throws platform::ProgramEnd). No write-back.
[[noreturn]] void ReportError(Session& s, platform::ErrorCode code, int location);
// Reports a trapped failure with its code, location and description.
[[noreturn]] void ReportError(Session& s, const platform::RunError& e);

}  // namespace terminal
