// The lock that serialises adding a line across nodes. It is an fcntl
// record lock on a lock file of its own beside the wall, so the atomic
// rename of SCRAWL.DTA never moves the locked file away; the kernel (or
// the NFS lock manager) drops it when the process dies. It is tried
// without blocking and retried on the session clock: a node that hangs
// while holding it must not freeze every other caller, so after a bounded
// wait the add step gives up with error 70 (permission denied) to the
// wall's error handler.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "terminal/helpers.h"
#include "wall/wall.h"

namespace wall {
namespace {

const int64_t kRetryMs = 100;

// SCRAWL.LCK in the directory of the real SCRAWL.DTA: nodes that reach one
// wall through symbolic links from their own directories share its lock.
std::string LockPath() {
  std::string wall = platform::ResolvePath("SCRAWL.DTA");
  char real[PATH_MAX];
  if (!realpath(wall.c_str(), real)) return platform::ResolvePath("SCRAWL.LCK");
  std::string dir(real);
  return platform::ResolvePath(dir.substr(0, dir.rfind('/') + 1) + "SCRAWL.LCK");
}

bool TryLock(int fd) {
  struct flock lk {};
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;  // l_start 0, l_len 0: the whole file
  while (fcntl(fd, F_SETLK, &lk) != 0) {
    if (errno == EINTR) continue;
    if (errno == EACCES || errno == EAGAIN) return false;
    throw platform::RunError(platform::ErrorCodeFromErrno(errno));
  }
  return true;
}

}  // namespace

WallLock::WallLock(Session& s) {
  std::string path = LockPath();
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) throw platform::RunError(platform::ErrorCodeFromErrno(errno));
  try {
    int64_t start = s.dev.clock->Millis();
    while (!TryLock(fd_)) {
      if (s.dev.clock->Millis() - start >= kLockWaitMs) throw platform::RunError(70);
      terminal::LocalPresent(s);
      s.dev.clock->Wait(kRetryMs, {});
    }
  } catch (...) {
    close(fd_);
    throw;
  }
}

// Closing the file releases the lock.
WallLock::~WallLock() { close(fd_); }

}  // namespace wall
