// errno values as the framework's error codes.
#include "platform/errors.h"

#include <cerrno>

namespace platform {

int16_t ErrorCodeFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return 53;  // file not found
    case EACCES:
    case EPERM:
    case EROFS:
      return 70;  // permission denied
    case ENOSPC:
    case EDQUOT:
      return 61;  // disk full
    case ENOTDIR:
      return 76;  // path not found
    case EISDIR:
      return 75;  // path/file access error
    case ENOMEM:
      return 7;  // out of memory
    default:
      return 57;  // device I/O error
  }
}

}  // namespace platform
