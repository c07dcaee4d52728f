// How failures travel. A run-time failure carries an error code of the
// framework's table up to the module that traps it; Trap is that trap. The
// end of the program is an exception too, caught only in main, so that the
// terminal is restored on every way out and whole visits can run inside
// tests.
#pragma once

#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

namespace platform {

// The framework's error codes: 52 to 76 for files and devices, 7 and 14
// for memory. A code outside the table is still carried and logged.
enum class ErrorCode : int16_t {
  kNone = 0,
  kNextWithoutFor = 1,
  kSyntaxError = 2,
  kReturnWithoutGosub = 3,
  kOutOfData = 4,
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDuplicateDefinition = 10,
  kDivisionByZero = 11,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kDeviceTimeout = 24,
  kForWithoutNext = 26,
  kWhileWithoutWend = 29,
  kWendWithoutWhile = 30,
  kFieldOverflow = 50,
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The number of a code, as the log writes it.
constexpr int CodeNumber(ErrorCode code) { return static_cast<int>(code); }

// The message of a code ("File not found" for 53), "Undefined error" for a
// code not in the table.
const char* ErrorMessage(ErrorCode code);

// A run-time error. location is filled in by the trap when the thrower
// does not know it (0). detail says what failed in words a sysop can act
// on; path names the file and reason keeps the errno of the system call,
// when there are such.
struct RunError : std::runtime_error {
  explicit RunError(ErrorCode errorCode, int16_t where = 0, const std::string& detailText = {});
  ErrorCode code;
  int16_t location;
  std::string detail;
  std::string path;
  int reason = 0;
};

// The error of a failed system call: the code errno maps to, the path it
// concerned and errno as the reason.
RunError SystemError(int err, const std::string& path = {});

// A wait that gave up: code 24 (device time-out), whatever was waited for.
RunError TimeoutError(const std::string& detailText);

// The failure in the Unix form: "PATH: what it is: reason", each part
// where known and said once (the path left out when the detail names it,
// the reason the system's, else the code's message when nothing else says
// why), then with withNumber " (error 53)", the code the guide's table
// goes by. "SCRAWL.CFG: the configuration file named on the command line:
// No such file or directory (error 53)".
std::string Describe(const RunError& e, bool withNumber = true);

// What is known of a failure beyond its code: the path, the detail and the
// system's reason ("SCRAWL.DTA: No space left on device"); empty when
// nothing is.
std::string Circumstances(const RunError& e);

// Thrown to end the program with an exit status.
struct ProgramEnd {
  int status;
};

// Maps an errno value to the framework's error code: ENOENT 53, EACCES,
// EPERM and EROFS 70, ENOSPC and EDQUOT 61, ENOTDIR 76, EISDIR 75, ENOMEM
// 7, ETIMEDOUT 24; anything else 57.
ErrorCode ErrorCodeFromErrno(int err);

// The trap: runs step and gives back the failure it threw, or nothing. A
// RunError comes back as thrown, running out of memory as code 7; where
// the thrower gave no location, location (read when the step fails, so a
// step may advance it) is filled in. Other exceptions, the program's end
// among them, go on up.
template <class Fn>
std::optional<RunError> Trap(const int& location, Fn&& step) {
  std::optional<RunError> failed;
  try {
    step();
  } catch (const RunError& e) {
    failed = e;
  } catch (const std::bad_alloc&) {
    failed.emplace(ErrorCode::kOutOfMemory);
  }
  if (failed && failed->location == 0) failed->location = static_cast<int16_t>(location);
  return failed;
}

}  // namespace platform
