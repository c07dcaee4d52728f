// Files on Linux for DOS-style names: case-insensitive lookup, whole-file
// reads, atomic replacement, in-place record writes and appends.
#include "platform/files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/base/errors.h"
#include "platform/files/ownership.h"
#include "platform/loop/fd.h"

namespace platform {
namespace {

// A failed system call on the file name, as the caller named it.
[[noreturn]] void Fail(int err, std::string_view name) {
  throw SystemError(err, std::string(name));
}

std::string Absolute(const std::string& path);

// A failure of one file, its path and the system's reason in the message.
[[noreturn]] void FailAt(const std::string& path, int err) {
  throw SystemError(err, Absolute(path));
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// What this process has resolved: the names of an installation do not
// change while the door runs, so each is looked up once. A name that was
// not there stays as it resolved (the place it will be created) until the
// door itself makes a file under another case of that path (NoteMade).
struct Resolution {
  std::string path;
  bool found;
};
constexpr size_t kResolutionsMax = 1024;  // a bound on the table, never reached by a visit

std::mutex resolutionsLock;
std::unordered_map<std::string, Resolution>& Resolutions() {
  static auto* table = new std::unordered_map<std::string, Resolution>();
  return *table;
}

std::string KeyOf(std::string_view name, std::string_view asWritten) {
  std::string key = std::to_string(name.size());
  key += ':';
  key += name;
  key += asWritten;
  return key;
}

// The names in each directory this process has listed, by the
// directory's absolute path (nullopt: it could not be read). A directory is
// listed once: what the door makes in it afterwards is added (NoteMade).
using Listing = std::optional<std::vector<std::string>>;
std::unordered_map<std::string, Listing>& Listings() {
  static auto* table = new std::unordered_map<std::string, Listing>();
  return *table;
}
std::string& WorkingDir() {
  static auto* cwd = new std::string();
  return *cwd;
}

// The current directory, asked once (the door never changes it; a test
// that does forgets it with the resolutions). Under resolutionsLock.
const std::string& CurrentDir() {
  if (WorkingDir().empty()) {
    char cwd[PATH_MAX];
    WorkingDir() = getcwd(cwd, sizeof cwd) ? cwd : ".";
  }
  return WorkingDir();
}

// A path as the sysop can find it: relative ones from the current
// directory.
std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::lock_guard<std::mutex> hold(resolutionsLock);
  if (CurrentDir() == ".") return path;
  return CurrentDir() + "/" + (path.rfind("./", 0) == 0 ? path.substr(2) : path);
}

// dir as one spelling: absolute, without a trailing slash ("" and "." are
// the current directory). Under resolutionsLock.
std::string DirKey(const std::string& dir) {
  std::string key = dir;
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  if (key.empty() || key[0] != '/') {
    CurrentDir();
    std::string rel = key == "." ? std::string() : key;
    if (rel.rfind("./", 0) == 0) rel.erase(0, 2);
    key = rel.empty() ? WorkingDir() : WorkingDir() + "/" + rel;
  }
  return key;
}

// The listing of dir, read on first use. Under resolutionsLock.
Listing& ListingOf(const std::string& dir) {
  std::string key = DirKey(dir);
  auto hit = Listings().find(key);
  if (hit != Listings().end()) return hit->second;
  return Listings()[key] = ListFolder(key);
}

// The entry of dir that equals name ignoring ASCII case, first in name
// order; empty when none does.
std::string MatchInDir(const std::string& dir, const std::string& name) {
  std::lock_guard<std::mutex> hold(resolutionsLock);
  const Listing& names = ListingOf(dir);
  const std::string* best = nullptr;
  if (names) {
    for (const std::string& n : *names) {
      if (strcasecmp(n.c_str(), name.c_str()) == 0 && (!best || n < *best)) best = &n;
    }
  }
  return best ? *best : std::string();
}

// The door made path (a file or a folder, or renamed a file onto it): a
// name that resolved to another case of it, or to something in it, when it
// was not there, is looked up again.
void NoteMade(const std::string& path) {
  std::lock_guard<std::mutex> hold(resolutionsLock);
  std::erase_if(Resolutions(), [&](const auto& entry) {
    const Resolution& r = entry.second;
    if (r.found || r.path == path || r.path.size() < path.size()) return false;
    if (r.path.size() > path.size() && r.path[path.size()] != '/') return false;
    return strncasecmp(r.path.c_str(), path.c_str(), path.size()) == 0;
  });
  size_t slash = path.rfind('/');
  auto listed =
      Listings().find(DirKey(slash == std::string::npos ? "" : path.substr(0, slash + 1)));
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (listed == Listings().end() || !listed->second) return;
  std::vector<std::string>& names = *listed->second;
  if (std::find(names.begin(), names.end(), base) == names.end()) names.push_back(base);
}

// Closes fd, keeping the first error seen.
void CloseKeeping(OwnedFd& fd, int& err) {
  int closed = fd.Reset();
  if (err == 0) err = closed;
}

// Why a file the door writes may not be written through path: empty when
// path is missing (a new file is made) or a regular file, or a symbolic
// link to an existing regular file. Anything else would replace a device
// node, block on a FIFO, or create a link's target.
std::string NotAFileReason(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return {};
  if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0) return "is a dangling symbolic link";
  if (S_ISREG(st.st_mode)) return {};
  if (S_ISFIFO(st.st_mode)) return "is a FIFO, not a file";
  if (S_ISDIR(st.st_mode)) return "is a directory, not a file";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device, not a file";
  return "is not a regular file";
}

[[noreturn]] void FailNotAFile(const std::string& path, const std::string& reason) {
  RunError e(kNotAFile, 0, reason);
  e.path = Absolute(path);
  throw e;
}

// The file that a write of path really changes: the target of a symbolic
// link, so that a sysop's link into the host's directories survives.
std::string ReplaceTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char buf[PATH_MAX];
    if (realpath(path.c_str(), buf)) return buf;
  }
  return path;
}

// Makes the renames into dir durable; a failure here leaves whole files.
void SyncDirectory(const std::string& dir) {
  OwnedFd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) fsync(fd.get());
}

// Whether the process may write path, judged with its effective ids as
// the open will be; 0 or the errno.
int WriteDenied(const std::string& path) {
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// The file a write changes, and what is there now.
struct Target {
  std::string path;
  bool existed = false;
  struct stat st {};  // the existing file's, its link followed
};

Target LookedAt(std::string path) {
  Target t{std::move(path)};
  t.existed = stat(t.path.c_str(), &t.st) == 0;
  return t;
}

// The file a replacement of name changes; throws when the door may not
// write it: a read-only file stays as it is, though the directory would let
// a rename replace it, and only a regular file is replaced. Run by root, a
// link is followed only as LinkRefusal allows, except to a file of the
// host's (anyLink), which the host itself put there.
Target WritableTarget(std::string_view name, bool anyLink = false) {
  Target t{ResolvePath(name)};
  // The usual cases in one look: nothing there (a new file is made, no
  // link followed) or a plain file, which is its own target.
  if (lstat(t.path.c_str(), &t.st) != 0) return t;
  if (S_ISREG(t.st.st_mode)) {
    if (int err = WriteDenied(t.path); err != 0) FailAt(t.path, err);
    t.existed = true;
    return t;
  }
  const std::string path = t.path;
  if (std::string why = NotAFileReason(path); !why.empty()) FailNotAFile(path, why);
  t = LookedAt(ReplaceTarget(path));
  if (!t.existed) return t;
  // Judged by the file the replacement will rename over, as resolved.
  if (!anyLink)
    if (std::string why = LinkRefusal(path, t.st.st_uid); !why.empty()) FailNotAFile(path, why);
  if (int err = WriteDenied(t.path); err != 0) FailAt(t.path, err);
  return t;
}

// The replaced file's owner and group go to its replacement where the door
// may give them (root may; anyone may give a group of their own).
void KeepOwner(int fd, const struct stat& old) {
  if (old.st_uid == EffectiveUid() && old.st_gid == EffectiveGid()) return;
  if (fchown(fd, old.st_uid, old.st_gid) == 0) return;
  // Failing that too, the replacement keeps the door's own.
  (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

struct Replacement {
  int err = 0;              // 0 when replaced
  bool tempFailed = false;  // the temporary file could not be made or written
};

// Writes contents to a new temporary file beside the target and flushes
// it, with the permissions (and owner) of the file it is to replace. With
// unflushed, the flush is left to the caller: the disk's write-back is
// started and the open descriptor handed over in *unflushed.
Replacement WriteTemp(const Target& t, std::string_view contents, std::string& temp,
                      int newMode = -1, OwnedFd* unflushed = nullptr) {
  temp = DirOf(t.path) + "/." + BaseOf(t.path) + ".XXXXXX";
  OwnedFd fd(mkstemp(temp.data()));
  if (!fd.valid()) {
    int err = errno;
    temp.clear();
    return {err, true};
  }
  if (t.existed) KeepOwner(fd.get(), t.st);
  int err = WriteAll(fd.get(), contents).error;
  if (err == 0 && !unflushed && fsync(fd.get()) != 0) err = errno;
  // Through the descriptor of the file just made, never by path.
  if (err == 0 && t.existed && fchmod(fd.get(), t.st.st_mode & 07777) != 0) err = errno;
  if (err == 0 && !t.existed) err = GiveNewFileRights(fd.get(), newMode);
  if (err == 0 && unflushed) {
    // Only a start: the flush that counts comes later. A file system
    // without it (the call fails) is flushed then all the same.
    (void)sync_file_range(fd.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    *unflushed = std::move(fd);
    return {};
  }
  CloseKeeping(fd, err);
  if (err != 0) {
    unlink(temp.c_str());
    temp.clear();
    return {err, true};
  }
  return {};
}

// Writes a temporary file beside path, flushes it and renames it over path.
Replacement ReplaceByTemp(const Target& t, std::string_view contents, DirSync dirSync) {
  const std::string& path = t.path;
  std::string temp;
  Replacement r = WriteTemp(t, contents, temp);
  if (r.err != 0) return r;
  if (rename(temp.c_str(), path.c_str()) != 0) {
    int err = errno;
    unlink(temp.c_str());
    return {err, false};
  }
  NoteMade(path);
  if (dirSync == DirSync::kEach) SyncDirectory(DirOf(path));
  return {};
}

// Rewrites an existing file in place when the new contents fit in the
// blocks it has, so that no write needs a new block of a full disk. Its
// length never drops below a whole file: the new bytes go over the old
// ones first, and a shorter file is cut only once they are on disk.
// Returns 0 or the errno.
int RewriteInPlace(const std::string& path, std::string_view contents) {
  OwnedFd fd(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return errno;
  struct stat st;
  int err = fstat(fd.get(), &st) != 0 ? errno : 0;
  if (err == 0 && !S_ISREG(st.st_mode)) err = EINVAL;
  if (err == 0 && contents.size() > static_cast<uint64_t>(st.st_blocks) * 512) err = ENOSPC;
  // From offset 0: the descriptor is fresh and not in append mode.
  if (err == 0) err = WriteAll(fd.get(), contents).error;
  if (err == 0 && fsync(fd.get()) != 0) err = errno;
  if (err == 0 && static_cast<off_t>(contents.size()) < st.st_size) {
    if (ftruncate(fd.get(), static_cast<off_t>(contents.size())) != 0 || fsync(fd.get()) != 0)
      err = errno;
  }
  CloseKeeping(fd, err);
  return err;
}

}  // namespace

namespace {

// The components of a DOS-style name, backslashes taken as slashes; an
// absolute name's first component is empty.
std::vector<std::string> Components(std::string_view name) {
  std::string in(name);
  std::replace(in.begin(), in.end(), '\\', '/');
  std::vector<std::string> parts;
  size_t pos = 0;
  for (;;) {
    size_t end = in.find('/', pos);
    parts.push_back(in.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (end == std::string::npos) return parts;
    pos = end + 1;
  }
}

// The path with the sysop's spelling of each component that equals name's
// in another case; the name itself when there is no such spelling.
std::string Spelled(const std::vector<std::string>& parts,
                    const std::vector<std::string>& written) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    bool theirs = i < written.size() && strcasecmp(written[i].c_str(), parts[i].c_str()) == 0;
    out += theirs ? written[i] : parts[i];
    if (i + 1 < parts.size()) out += '/';
  }
  return out;
}

// The first n components joined again; a lone empty one is the root.
std::string Joined(const std::vector<std::string>& parts, size_t n) {
  if (n == 1 && parts[0].empty()) return "/";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += parts[i];
    if (i + 1 < n) out += '/';
  }
  return out;
}

Resolution Resolve(std::string_view name, std::string_view asWritten);

// The lookup itself. A path that is there as spelled takes one lstat: a
// component found under the sysop's spelling would have been taken first
// anyway, and so would one found as given. Otherwise the folder is
// resolved (once for all its files) and then the last component: the
// sysop's spelling, the name as given, else the folder's listing.
Resolution Lookup(std::string_view name, std::string_view asWritten) {
  const std::vector<std::string> parts = Components(name);
  const std::vector<std::string> written = Components(asWritten);
  const std::string spelled = Spelled(parts, written);
  if (Exists(spelled)) return {spelled, true};
  const size_t last = parts.size() - 1;
  std::string dir;  // the folder as resolved, with its slash
  if (last > 0) {
    std::string theirs = asWritten.empty() ? "" : Joined(written, std::min(last, written.size()));
    Resolution folder = Resolve(Joined(parts, last), theirs);
    dir = folder.path == "/" ? folder.path : folder.path + "/";
    // Once a folder is missing, nothing below it exists.
    if (!folder.found) return {dir + parts[last], false};
  }
  const std::string& comp = parts[last];
  if (comp.empty() || comp == "." || comp == "..") return {dir + comp, true};
  // The sysop's own spelling first: it needs no listing of the folder,
  // which a folder that may be entered but not read (mode 711) refuses.
  if (last < written.size() && written[last] != comp &&
      strcasecmp(written[last].c_str(), comp.c_str()) == 0 && dir + written[last] != spelled &&
      Exists(dir + written[last])) {
    return {dir + written[last], true};
  }
  if (dir + comp != spelled && Exists(dir + comp)) return {dir + comp, true};
  std::string hit = MatchInDir(dir, comp);
  if (hit.empty()) return {dir + comp, false};
  return {dir + hit, true};
}

Resolution Resolve(std::string_view name, std::string_view asWritten) {
  std::string key = KeyOf(name, asWritten);
  {
    std::lock_guard<std::mutex> hold(resolutionsLock);
    auto hit = Resolutions().find(key);
    if (hit != Resolutions().end()) return hit->second;
  }
  Resolution r = Lookup(name, asWritten);
  std::lock_guard<std::mutex> hold(resolutionsLock);
  if (Resolutions().size() >= kResolutionsMax) Resolutions().clear();
  Resolutions().emplace(std::move(key), r);
  return r;
}

}  // namespace

std::string ResolvePath(std::string_view name, std::string_view asWritten) {
  return Resolve(name, asWritten).path;
}

void NoteFileMade(const std::string& path) { NoteMade(path); }

namespace {
uint64_t epoch = 0;
}  // namespace

uint64_t ResolutionsEpoch() {
  std::lock_guard<std::mutex> hold(resolutionsLock);
  return epoch;
}

void ForgetResolvedPaths() {
  std::lock_guard<std::mutex> hold(resolutionsLock);
  ++epoch;
  Resolutions().clear();
  Listings().clear();
  WorkingDir().clear();
}

std::optional<std::vector<std::string>> ListFolder(const std::string& dir) {
  OwnedFd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  std::vector<std::string> names;
  alignas(dirent64) char buf[32768];
  for (;;) {
    ssize_t n = getdents64(fd.get(), buf, sizeof buf);
    if (n <= 0) break;  // the end, or a folder that failed: what was read
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(buf + at);
      names.emplace_back(e->d_name);
      at += e->d_reclen;
    }
  }
  return names;
}

bool IsFileAsGiven(std::string_view path) {
  struct stat st;
  return stat(std::string(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileExists(std::string_view name) {
  if (name.empty()) return false;
  std::string path = ResolvePath(name);
  // A look, not an open: a FIFO is not opened, nothing is left to close.
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
}

namespace {

// Opens path for reading when it is a regular file. Only a regular file is
// one of the door's files: a FIFO would block the open or the read for
// good, a device (/dev/zero) read for ever, a directory fail later. They
// count as missing (53), with what they are. O_NONBLOCK keeps the open of
// a FIFO from waiting for a writer; regular files ignore it.
OwnedFd OpenRegular(const std::string& path, std::string_view name, struct stat& st,
                    std::optional<RunError>& failed, int flags = 0) {
  OwnedFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags));
  if (!fd.valid() || fstat(fd.get(), &st) != 0) {
    failed = SystemError(errno, std::string(name));
  } else if (!S_ISREG(st.st_mode)) {
    failed.emplace(ErrorCode::kFileNotFound, 0,
                   S_ISDIR(st.st_mode) ? "" : "not a regular file (a FIFO, socket or device)");
    failed->path = std::string(name);
    if (S_ISDIR(st.st_mode)) failed->reason = EISDIR;
  }
  return failed ? OwnedFd() : std::move(fd);
}

}  // namespace

std::optional<RunError> ReadFailure(std::string_view name, std::string_view asWritten) {
  struct stat st;
  std::optional<RunError> failed;
  OpenRegular(ResolvePath(name, asWritten), name, st, failed);
  return failed;
}

namespace {

// The whole of a file opened by OpenRegular, st its fstat.
std::string ReadOpened(const OwnedFd& fd, const struct stat& st, std::string_view name) {
  // Read straight into a string the file's size, plus one byte so that the
  // end is seen without another allocation; a file that grew meanwhile is
  // still read whole. A screen file of megabytes is then held once, not
  // once more while its buffer doubles. A regular file's read comes back
  // short only at its end, so the end needs no read of its own.
  std::string data(static_cast<size_t>(st.st_size) + 1, '\0');
  size_t have = 0;
  for (;;) {
    if (have == data.size()) data.resize(data.size() * 2);
    size_t asked = data.size() - have;
    ssize_t n = read(fd.get(), data.data() + have, asked);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno, name);
    }
    have += static_cast<size_t>(n);
    if (static_cast<size_t>(n) < asked) break;
  }
  data.resize(have);
  return data;
}

}  // namespace

std::string ReadWholeFile(std::string_view name, std::string_view asWritten) {
  std::string path = ResolvePath(name, asWritten);
  struct stat st;
  std::optional<RunError> failed;
  OwnedFd fd = OpenRegular(path, name, st, failed);
  if (failed) throw *failed;
  return ReadOpened(fd, st, name);
}

namespace {

// Opens a file of the door's own for reading. Run by root, the first open
// follows no link: a file that is no link needs no look at one. A link is
// opened again and judged by the file opened, whatever it leads to by now
// (throws when refused).
OwnedFd OpenOwn(const std::string& path, std::string_view name, struct stat& st,
                std::optional<RunError>& failed) {
  OwnedFd fd = OpenRegular(path, name, st, failed, RunByRoot() ? O_NOFOLLOW : 0);
  if (!failed || failed->reason != ELOOP) return fd;
  failed.reset();
  fd = OpenRegular(path, name, st, failed);
  if (failed) return fd;
  if (std::string why = LinkRefusal(path, st.st_uid); !why.empty()) FailNotAFile(path, why);
  return fd;
}

}  // namespace

std::string ReadOwnFile(std::string_view name) {
  struct stat st;
  std::optional<RunError> failed;
  OwnedFd fd = OpenOwn(ResolvePath(name), name, st, failed);
  if (failed) throw *failed;
  return ReadOpened(fd, st, name);
}

std::optional<std::string> ReadOwnFileIfThere(std::string_view name) {
  struct stat st;
  std::optional<RunError> failed;
  OwnedFd fd = OpenOwn(ResolvePath(name), name, st, failed);
  if (failed) return std::nullopt;
  return ReadOpened(fd, st, name);
}

void ReplaceFile(std::string_view name, std::string_view contents, DirSync dirSync) {
  Target t = WritableTarget(name);
  Replacement r = ReplaceByTemp(t, contents, dirSync);
  if (r.err != 0) FailAt(r.tempFailed ? DirOf(t.path) : t.path, r.err);
}

StagedFile StageFile(std::string_view name, std::string_view contents, int newMode) {
  StagedFile f;
  Target t = WritableTarget(name);
  f.target = t.path;
  Replacement r = WriteTemp(t, contents, f.temp, newMode);
  if (r.err != 0) FailAt(f.target, r.err);
  return f;
}

StagedFile StageUnflushed(std::string_view name, std::string_view contents, int newMode) {
  StagedFile f;
  Target t = WritableTarget(name);
  f.target = t.path;
  Replacement r = WriteTemp(t, contents, f.temp, newMode, &f.unflushed);
  if (r.err != 0) FailAt(f.target, r.err);
  return f;
}

void FlushStaged(StagedFile& f) {
  if (!f.unflushed.valid()) return;
  int err = fsync(f.unflushed.get()) != 0 ? errno : 0;
  CloseKeeping(f.unflushed, err);
  if (err != 0) FailAt(f.target, err);
}

StagedFile StageExact(const std::string& path, std::string_view contents) {
  StagedFile f;
  f.target = path;
  Replacement r = WriteTemp(LookedAt(path), contents, f.temp);
  if (r.err != 0) FailAt(r.tempFailed ? DirOf(path) : path, r.err);
  return f;
}

void PutInPlace(const StagedFile& f) {
  if (rename(f.temp.c_str(), f.target.c_str()) != 0) FailAt(f.target, errno);
  NoteMade(f.target);
}

void DiscardStaged(const StagedFile& f) {
  if (!f.temp.empty()) unlink(f.temp.c_str());
}

void SyncDirectoryOf(const std::string& path) { SyncDirectory(DirOf(path)); }

std::string AbsolutePath(const std::string& path) { return Absolute(path); }

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WhyNotAFile(const std::string& path) { return NotAFileReason(path); }

std::string RegularTarget(std::string_view name) {
  std::string path = ResolvePath(name);
  if (std::string why = NotAFileReason(path); !why.empty()) FailNotAFile(path, why);
  return ReplaceTarget(path);
}

void ReplaceOrRewriteFile(std::string_view name, std::string_view contents) {
  Target t = WritableTarget(name, true);
  Replacement r = ReplaceByTemp(t, contents, DirSync::kEach);
  if (r.err == 0) return;
  if (r.tempFailed && RewriteInPlace(t.path, contents) == 0) return;
  Fail(r.err, name);
}

void SyncDirectories(std::initializer_list<std::string_view> names) {
  std::vector<std::string> done;
  for (std::string_view name : names) {
    std::string dir = DirOf(ReplaceTarget(ResolvePath(name)));
    if (std::find(done.begin(), done.end(), dir) != done.end()) continue;
    SyncDirectory(dir);
    done.push_back(dir);
  }
}

namespace {

// A temporary file of one of prefixes (".NAME."), which mkstemp ends with
// six characters.
bool IsTempOf(const std::string& entry, const std::vector<std::string>& prefixes) {
  for (const std::string& prefix : prefixes)
    if (entry.size() == prefix.size() + 6 && entry.compare(0, prefix.size(), prefix) == 0)
      return true;
  return false;
}

void RemoveStaleTempsIn(const std::string& dir, const std::vector<std::string>& prefixes,
                        int maxAgeSeconds) {
  std::vector<std::string> temps;
  {
    // The listing the look-ups made or will make: a temporary file made
    // since is younger than any age that makes it stale.
    std::lock_guard<std::mutex> hold(resolutionsLock);
    Listing& names = ListingOf(dir);
    if (!names) return;
    for (const std::string& entry : *names) {
      if (IsTempOf(entry, prefixes)) temps.push_back(entry);
    }
  }
  time_t now = time(nullptr);
  for (const std::string& entry : temps) {
    std::string temp = dir;
    temp += '/';
    temp += entry;
    struct stat st;
    if (lstat(temp.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > maxAgeSeconds)
      unlink(temp.c_str());
  }
}

}  // namespace

void RemoveStaleTemps(std::string_view name, int maxAgeSeconds) {
  RemoveStaleTemps(std::vector<std::string>{std::string(name)}, maxAgeSeconds);
}

void RemoveStaleTemps(const std::vector<std::string>& names, int maxAgeSeconds) {
  // One read of each directory, for all the names in it.
  std::vector<std::pair<std::string, std::vector<std::string>>> dirs;
  for (const std::string& name : names) {
    std::string path = ReplaceTarget(ResolvePath(name));
    std::string dir = DirOf(path);
    auto at = std::find_if(dirs.begin(), dirs.end(), [&](const auto& d) { return d.first == dir; });
    if (at == dirs.end()) at = dirs.insert(dirs.end(), {dir, {}});
    at->second.push_back("." + BaseOf(path) + ".");
  }
  for (const auto& [dir, prefixes] : dirs) RemoveStaleTempsIn(dir, prefixes, maxAgeSeconds);
}

uint64_t FileId(std::string_view name) {
  struct stat st;
  if (stat(ResolvePath(name).c_str(), &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_ino);
}

uint64_t FileIdExact(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_ino);
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

void WriteAt(std::string_view name, int64_t offset, std::string_view bytes) {
  std::string path = ResolvePath(name);
  if (offset < 0) Fail(EINVAL, name);
  OwnedFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  if (!fd.valid()) Fail(errno, name);
  NoteMade(path);
  int err = 0;
  while (!bytes.empty()) {
    ssize_t n = pwrite(fd.get(), bytes.data(), bytes.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += n;
  }
  if (err == 0 && fsync(fd.get()) != 0) err = errno;
  CloseKeeping(fd, err);
  if (err != 0) Fail(err, name);
}

void AppendFile(std::string_view name, std::string_view bytes) {
  std::string path = ResolvePath(name);
  // O_APPEND puts each write at the end, so other nodes' lines never mix.
  // An existing file is opened without creating (a FIFO does not block the
  // open); a missing one is created with O_EXCL, which never follows a
  // dangling link to make its target.
  const int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC;
  OwnedFd fd(open(path.c_str(), flags));
  if (!fd.valid() && errno == ENOENT) {
    fd.Reset(open(path.c_str(), flags | O_CREAT | O_EXCL, 0600));
    if (fd.valid()) {
      (void)GiveNewFileRights(fd.get());
      NoteMade(path);
    }
  }
  if (!fd.valid()) {
    if (std::string why = NotAFileReason(path); !why.empty()) FailNotAFile(path, why);
    FailAt(path, errno);
  }
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) FailNotAFile(path, NotAFileReason(path));
  // Judged by the file opened, whatever the link leads to by now.
  if (std::string why = LinkRefusal(path, st.st_uid); !why.empty()) FailNotAFile(path, why);
  int err = WriteAll(fd.get(), bytes).error;
  CloseKeeping(fd, err);
  if (err != 0) FailAt(path, err);
}

TextReader TextReader::Open(std::string_view name, std::string_view asWritten) {
  return TextReader(ReadWholeFile(name, asWritten));
}

std::string TextReader::ReadLine() {
  if (AtEnd()) throw RunError(ErrorCode::kInputPastEnd);
  size_t end = data.find_first_of("\r\n", pos);
  if (end == std::string::npos) end = data.size();
  std::string line = data.substr(pos, end - pos);
  pos = end;
  if (pos < data.size()) {
    bool crlf = data[pos] == '\r' && pos + 1 < data.size() && data[pos + 1] == '\n';
    pos += crlf ? 2 : 1;
  }
  return line;
}

}  // namespace platform
