// Folders made with mkdir and given with fchown and fchmod on descriptors
// opened by openat with O_NOFOLLOW, one step of a path at a time.
#include "platform/files/folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/files/files.h"
#include "platform/files/ownership.h"
#include "platform/loop/fd.h"

namespace platform {
namespace {

// What an open of name in the folder at failed on: a link, or the reason.
std::string Refusal(int at, const std::string& name, const std::string& path, int err) {
  struct stat st;
  if (fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
    return path + ": is a symbolic link, which is not followed";
  return path + ": " + std::strerror(err);
}

// Opens name in the folder at without following a link in its place.
int OpenHere(int at, const std::string& name, bool folder) {
  int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (folder ? O_DIRECTORY : 0);
  return openat(at, name.c_str(), flags);
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::vector<std::string> Steps(const std::string& relative) {
  std::vector<std::string> steps;
  for (const auto& part : std::filesystem::path(relative))
    if (!part.empty() && part != ".") steps.push_back(part.string());
  return steps;
}

// Gives file, relative to the open folder top (at path), and the
// subfolders on its way.
std::string GiveAlong(int top, std::string path, const std::string& file, unsigned uid,
                      unsigned gid) {
  std::vector<std::string> steps = Steps(file);
  OwnedFd held;
  int at = top;
  for (size_t i = 0; i < steps.size(); ++i) {
    const bool last = i + 1 == steps.size();
    path += "/" + steps[i];
    OwnedFd next(OpenHere(at, steps[i], !last));
    if (!next.valid()) return Refusal(at, steps[i], path, errno);
    struct stat st;
    if (fstat(next.get(), &st) != 0) return path + ": " + std::strerror(errno);
    if (last && !S_ISREG(st.st_mode)) return path + ": is not a regular file";
    if (fchown(next.get(), uid, gid) != 0) return path + ": " + std::strerror(errno);
    held = std::move(next);
    at = held.get();
  }
  return {};
}

}  // namespace

std::string GiveFolder(const std::string& dir, const std::vector<std::string>& files, unsigned uid,
                       unsigned gid) {
  const std::string top = WithoutTrailingSlash(dir);
  OwnedFd d(OpenHere(AT_FDCWD, top, true));
  if (!d.valid()) return Refusal(AT_FDCWD, top, top, errno);
  if (fchown(d.get(), uid, gid) != 0) return top + ": " + std::strerror(errno);
  for (const std::string& f : files)
    if (std::string why = GiveAlong(d.get(), top, f, uid, gid); !why.empty()) return why;
  return {};
}

std::string MakeFolder(const std::string& dir, unsigned uid, unsigned gid, unsigned mode,
                       bool& made) {
  made = false;
  const std::string path = WithoutTrailingSlash(dir);
  std::error_code ec;
  const std::filesystem::path above = std::filesystem::path(path).parent_path();
  if (!above.empty() && std::filesystem::create_directories(above, ec)) ForgetResolvedPaths();
  if (ec) return above.string() + ": " + ec.message();
  // Made closed to others, then opened without following a link that
  // might have taken its place, and only then given its owner and mode.
  if (mkdir(path.c_str(), 0700) != 0)
    return errno == EEXIST ? "" : path + ": " + std::strerror(errno);
  made = true;
  NoteFileMade(path);
  OwnedFd d(OpenHere(AT_FDCWD, path, true));
  if (!d.valid()) return Refusal(AT_FDCWD, path, path, errno);
  if (fchown(d.get(), uid, gid) != 0 || fchmod(d.get(), static_cast<mode_t>(mode)) != 0)
    return path + ": " + std::strerror(errno);
  return {};
}

void MakeFolderOf(std::string_view file) {
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  if (folder.empty()) return;
  std::string path = ResolvePath(folder.string());
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 || errno != ENOENT) return;
  if (mkdir(path.c_str(), 0700) != 0) return;
  NoteFileMade(path);
  // The owner and group of a new file, and readable by all (a web server
  // reads it), set on the folder just made, not on what its name leads to.
  OwnedFd d(OpenHere(AT_FDCWD, path, true));
  if (d.valid()) (void)GiveNewFileRights(d.get(), 0755);
}

}  // namespace platform
