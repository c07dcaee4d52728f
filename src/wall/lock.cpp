// The lock that serialises adding a line across nodes. It is an fcntl
// record lock on a lock file of its own beside the wall, so the atomic
// rename of SCRAWL.DTA never moves the locked file away; the kernel (or
// the NFS lock manager) drops it when the process dies. The wait blocks in
// the kernel, which hands the lock over the moment its holder lets go, in
// slices short enough that a hang-up or a terminating signal still ends
// the visit within a second. A node that hangs while holding it must not
// freeze every other caller: after a bounded wait the add step gives up
// with a time-out (error 24) to the wall's error handler.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "lintel/lintel.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "terminal/helpers.h"
#include "wall/wall.h"

namespace wall {
namespace {

// The longest single wait in the kernel between two looks at the line and
// the signals.
const int64_t kSliceMs = 250;

[[noreturn]] void Fail(int err) { throw platform::SystemError(err, "SCRAWL.LCK"); }

// SCRAWL.LCK in the directory of the real SCRAWL.DTA: nodes that reach one
// wall through symbolic links from their own directories share its lock.
std::string LockPath() {
  std::string wall = platform::ResolvePath("SCRAWL.DTA");
  char real[PATH_MAX];
  if (!realpath(wall.c_str(), real)) return platform::ResolvePath("SCRAWL.LCK");
  std::string dir(real);
  return platform::ResolvePath(dir.substr(0, dir.rfind('/') + 1) + "SCRAWL.LCK");
}

// Opens the lock file, creating it when missing, but never through a
// symbolic link: a dangling link at SCRAWL.LCK would make the door create
// the link's target. A link to an existing file is only opened.
int OpenLockFile(const std::string& path) {
  const int flags = O_RDWR | O_NONBLOCK | O_CLOEXEC;
  for (int tries = 0; tries < 100; ++tries) {
    int fd = open(path.c_str(), flags);
    if (fd >= 0) return fd;
    if (errno != ENOENT) Fail(errno);
    // O_EXCL never follows a link: a dangling one gives EEXIST, and so
    // does a lock file another node created just now.
    fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) Fail(errno);
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) Fail(EACCES);
  }
  Fail(EACCES);
}

int OpenRegularLockFile(const std::string& path) {
  int fd = OpenLockFile(path);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    Fail(EACCES);
  }
  return fd;
}

}  // namespace

WallLock::WallLock(Session& s) {
  fd_ = OpenRegularLockFile(LockPath());
  try {
    platform::Clock& clock = *s.dev.clock;
    int64_t start = clock.Millis();
    terminal::LocalPresent(s);
    for (;;) {
      int64_t left = kLockWaitMs - (clock.Millis() - start);
      if (clock.WaitLock(fd_, std::clamp<int64_t>(left, 0, kSliceMs))) break;
      lintel::LeaveIfPending(s);
      if (clock.Millis() - start >= kLockWaitMs)
        throw platform::TimeoutError("SCRAWL.LCK: held by another node for " +
                                     std::to_string(kLockWaitMs / 1000) + " s");
    }
  } catch (...) {
    close(fd_);
    throw;
  }
}

// Closing the file releases the lock.
WallLock::~WallLock() { close(fd_); }

}  // namespace wall
