// How failures travel. A run-time failure carries an error code of the
// framework's table (53 file not found, 62 input past end, 61 disk full...)
// up to the module that traps it. The end of the program is an exception
// too, caught only in main, so that the terminal is restored on every way
// out and whole visits can run inside tests.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

// A run-time error with its code; location is filled in by the trap when
// the thrower does not know it (0).
struct RunError : std::runtime_error {
  RunError(int16_t errorCode, int16_t where = 0, const std::string& what = {})
      : std::runtime_error(what.empty() ? "run-time error " + std::to_string(errorCode) : what),
        code(errorCode),
        location(where) {}
  int16_t code;
  int16_t location;
};

// Thrown to end the program with an exit status.
struct ProgramEnd {
  int status;
};

// Maps an errno value to the framework's error code: ENOENT 53, EACCES and
// EPERM 70, ENOSPC 61, ENOTDIR 76, EISDIR 75, EIO 57; anything else 57.
int16_t ErrorCodeFromErrno(int err);

}  // namespace platform
