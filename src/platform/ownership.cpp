// Owner, group and mode of the installation's files, through stat, chown
// and chmod.
#include "platform/ownership.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files.h"

namespace platform {

std::optional<Ownership> OwnershipOf(std::string_view name) {
  struct stat st;
  if (stat(ResolvePath(name).c_str(), &st) != 0) return std::nullopt;
  return Ownership{st.st_uid, st.st_gid, static_cast<unsigned>(st.st_mode & 07777)};
}

bool GiveOwnership(std::string_view name, const Ownership& o) {
  std::string path = ResolvePath(name);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT;
  bool owned = st.st_uid == o.uid && st.st_gid == o.gid;
  bool ok = owned || chown(path.c_str(), static_cast<uid_t>(o.uid), static_cast<gid_t>(o.gid)) == 0;
  // chown clears the set-id bits: the mode is set after it.
  if (!owned || (st.st_mode & 07777) != o.mode)
    ok = chmod(path.c_str(), static_cast<mode_t>(o.mode)) == 0 && ok;
  return ok;
}

bool RunByRoot() { return geteuid() == 0; }

}  // namespace platform
