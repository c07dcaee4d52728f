// Who owns the installation's files. A sysop's command run by root must
// leave every file it writes as the door's user can still write it: the
// owner, group and mode the file had, or for a file it made, those of the
// installation.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

struct Ownership {
  unsigned uid = 0, gid = 0, mode = 0;  // mode: the permission bits
  bool operator==(const Ownership&) const = default;
};

// The owner, group and permission bits of the file a name resolves to,
// its link followed; nothing when there is no such file.
std::optional<Ownership> OwnershipOf(std::string_view name);

// Gives the file a name resolves to (its link followed) this owner, group
// and mode. Does nothing for a missing file; false when it cannot be done.
bool GiveOwnership(std::string_view name, const Ownership& o);

// Whether the process runs as root, and so makes files that the door's
// user may not write.
bool RunByRoot();

}  // namespace platform
