// The wall lock: an fcntl record lock on SCRAWL.LCK, a file of its own
// beside the wall, so the renames of a commit never move the locked file
// away; the kernel (or the NFS lock manager) drops it when the process
// dies. Also where the store's files lie.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/base/errors.h"
#include "platform/files/files.h"
#include "platform/files/ownership.h"
#include "wall/store/store_files.h"

namespace wall {
namespace {

[[noreturn]] void Fail(const std::string& path, int err) {
  throw StoreFailure(platform::SystemError(err, path));
}

// Opens the lock file, creating it when missing, but never through a
// symbolic link: a dangling link at SCRAWL.LCK would make the door create
// the link's target. A link to an existing file is only opened (by root
// only as LinkRefusal allows). A new lock file gets the installation's
// owner and mode, whatever the umask: every node opens it for writing.
// Run by root, the first open follows no link, so that a lock file that is
// none needs no look at links (linked tells when one was followed).
int OpenLockFile(const std::string& path, bool& linked) {
  const int flags = O_RDWR | O_NONBLOCK | O_CLOEXEC;
  linked = false;
  for (int tries = 0; tries < 100; ++tries) {
    int fd = open(path.c_str(), flags | (platform::RunByRoot() && !linked ? O_NOFOLLOW : 0));
    if (fd >= 0) return fd;
    if (errno == ELOOP && !linked) {
      linked = true;
      continue;
    }
    if (errno != ENOENT) break;
    // O_EXCL never follows a link: a dangling one gives EEXIST, and so
    // does a lock file another node created just now.
    fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      (void)platform::GiveNewFileRights(fd);
      return fd;
    }
    if (errno != EEXIST) break;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) break;
  }
  int err = errno;
  try {
    platform::RegularTarget(path);  // throws with the reason when it is not a file
  } catch (const platform::RunError& e) {
    throw StoreFailure(e);
  }
  Fail(path, err);
}

int FcntlLock(int fd, int cmd, short type, struct flock* out = nullptr) {
  struct flock lk {};
  lk.l_type = type;
  lk.l_whence = SEEK_SET;  // the whole file
  int r = fcntl(fd, cmd, &lk);
  if (out) *out = lk;
  return r;
}

}  // namespace

// Found once a process, as the names are (a commit asks for it for every
// file of the table); a wall not there yet is looked for again.
std::string StoreDir() {
  static std::string found;
  static uint64_t foundIn = 0;
  if (!found.empty() && foundIn == platform::ResolutionsEpoch()) return found;
  std::string wall = platform::ResolvePath("SCRAWL.DTA");
  char real[PATH_MAX];
  if (!realpath(wall.c_str(), real)) return ".";
  std::string dir(real);
  found = dir.substr(0, dir.rfind('/'));
  foundIn = platform::ResolutionsEpoch();
  return found;
}

// A file of the store beside the wall, found as the door finds its files.
// The names are looked up once a process: a name that is missing is
// matched against every entry of the directory, and a busy directory (a
// crowd's hand-overs, every node's folder) would make each look cost as
// much as the whole directory. Only the door makes these files, under these
// names.
std::string StorePath(const char* name) {
  static std::map<std::string, std::string> found;
  std::string key = StoreDir() + "/" + name;
  auto it = found.find(key);
  if (it == found.end()) it = found.emplace(key, platform::ResolvePath(key)).first;
  return it->second;
}

std::string LockPath() { return StorePath("SCRAWL.LCK"); }
std::string SourcesPath() { return StorePath("SCRAWL.SRC"); }
std::string SpoolPath() { return StorePath("SCRAWL.OUT"); }
std::string JournalPath() { return StorePath("SCRAWL.JNL"); }

std::string PosterLockPath() { return StorePath("SCRAWL.PLK"); }

LockFile::LockFile(std::string path) : path_(std::move(path)) {
  bool linked = false;
  fd_ = OpenLockFile(path_, linked);
  struct stat st;
  std::string why = fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) ? "is not a regular file"
                    : linked ? platform::LinkRefusal(path_, st.st_uid)  // by the file opened
                             : "";
  if (!why.empty()) {
    close(fd_);
    platform::RunError e(platform::kNotAFile, 0, why);
    e.path = path_;
    throw StoreFailure(e);
  }
}

LockFile::~LockFile() { close(fd_); }

bool LockFile::TryLock() {
  if (FcntlLock(fd_, F_SETLK, F_WRLCK) == 0) return true;
  if (errno == EACCES || errno == EAGAIN || errno == EINTR) return false;
  Fail(path_, errno);
}

void LockFile::Unlock() { FcntlLock(fd_, F_SETLK, F_UNLCK); }

int LockFile::Holder() const {
  struct flock lk {};
  if (FcntlLock(fd_, F_GETLK, F_WRLCK, &lk) != 0 || lk.l_type == F_UNLCK) return 0;
  return lk.l_pid;
}

}  // namespace wall
