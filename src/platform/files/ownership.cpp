// Owners and modes of the installation's files, given through descriptors;
// root's identity given up for the installation's owner.
#include "platform/files/ownership.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <utility>

#include "platform/files/files.h"

namespace platform {
namespace {

std::string& ModelName() {
  static std::string name;
  return name;
}

mode_t UmaskedMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

std::string SystemReason(int err) { return std::strerror(err); }

// The process's effective ids, asked once (BecomeOwnerOf asks again).
struct Ids {
  uid_t uid;
  gid_t gid;
};
Ids& ProcessIds(bool ask = false) {
  static Ids ids{geteuid(), getegid()};
  if (ask) ids = {geteuid(), getegid()};
  return ids;
}

// The model as a NewFileModelKept keeps it: looked at on first use.
struct KeptModel {
  int holders = 0;
  bool looked = false;
  std::optional<Ownership> model;
};
KeptModel& Kept() {
  static KeptModel kept;
  return kept;
}

std::optional<Ownership> Model() {
  if (ModelName().empty()) return std::nullopt;
  KeptModel& k = Kept();
  if (k.holders == 0) return OwnershipOf(ModelName());
  if (!k.looked) k.model = OwnershipOf(ModelName());
  k.looked = true;
  return k.model;
}

}  // namespace

std::optional<Ownership> OwnershipOf(std::string_view name) {
  struct stat st;
  if (stat(ResolvePath(name).c_str(), &st) != 0) return std::nullopt;
  return Ownership{st.st_uid, st.st_gid, static_cast<unsigned>(st.st_mode & 07777)};
}

void SetNewFileModel(std::string name) { ModelName() = std::move(name); }

NewFileModelKept::NewFileModelKept() { ++Kept().holders; }

NewFileModelKept::~NewFileModelKept() {
  if (--Kept().holders == 0) Kept().looked = false;
}

int GiveNewFileRights(int fd, int mode) {
  std::optional<Ownership> model = Model();
  if (model && (model->uid != EffectiveUid() || model->gid != EffectiveGid())) {
    // Root may give both; anyone may give a group of their own.
    if (fchown(fd, model->uid, model->gid) != 0)
      (void)!fchown(fd, static_cast<uid_t>(-1), model->gid);
  }
  // After the owner: a change of owner clears the set-id bits. Only the
  // read and write bits are copied, never a set-id or sticky bit.
  mode_t bits = mode >= 0 ? static_cast<mode_t>(mode) : model ? model->mode & 0666 : UmaskedMode();
  return fchmod(fd, bits) == 0 ? 0 : errno;
}

std::string LinkRefusal(const std::string& path) {
  struct stat target;
  if (!RunByRoot() || stat(path.c_str(), &target) != 0) return {};  // missing: nothing followed
  return LinkRefusal(path, target.st_uid);
}

std::string LinkRefusal(const std::string& path, unsigned owner) {
  if (!RunByRoot()) return {};
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
    if (st.st_uid != 0 && st.st_uid != owner)
      return "is a symbolic link of user " + std::to_string(st.st_uid) + " to a file of user " +
             std::to_string(owner) +
             ": run by root, the door follows a link only where its owner owns the file or is "
             "root";
    char to[PATH_MAX];
    ssize_t n = readlink(at.c_str(), to, sizeof to - 1);
    if (n <= 0) return {};
    std::string next(to, static_cast<size_t>(n));
    if (next[0] != '/') {
      std::string dir = DirOf(at);
      dir += '/';
      next.insert(0, dir);
    }
    at = std::move(next);
  }
  return {};
}

std::string BecomeOwnerOf(std::string_view name) {
  if (!RunByRoot()) return {};
  std::string path = AbsolutePath(ResolvePath(name));
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return path + ": " + SystemReason(errno);
  if (std::string why = LinkRefusal(path, st.st_uid); !why.empty()) return path + " " + why;
  if (st.st_uid == 0) return {};  // root's own installation
  const uid_t uid = st.st_uid;
  const gid_t gid = st.st_gid;
  std::string who = "user " + std::to_string(uid) + ", group " + std::to_string(gid);
  // The group first: once the user is given up, no group can be changed.
  bool changed = setgroups(1, &gid) == 0 && setgid(gid) == 0 && setuid(uid) == 0;
  int err = errno;
  ProcessIds(true);
  if (!changed) return path + ": cannot become its owner (" + who + "): " + SystemReason(err);
  gid_t groups[2];
  int n = getgroups(2, groups);
  bool took = getuid() == uid && geteuid() == uid && getgid() == gid && getegid() == gid &&
              n == 1 && groups[0] == gid && setuid(0) != 0;
  if (!took) return path + ": becoming its owner (" + who + ") did not take";
  return {};
}

bool RunByRoot() { return ProcessIds().uid == 0; }
unsigned EffectiveUid() { return ProcessIds().uid; }
unsigned EffectiveGid() { return ProcessIds().gid; }

}  // namespace platform
