// Who owns the installation's files. Files the door makes anew take the
// owner, group and mode of one file of the installation (its wall), so that
// every user the door runs as can use them; root's sysop commands become
// that owner before they touch anything; root follows a symbolic link only
// where the link's owner could have reached its file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Ownership {
  unsigned uid = 0, gid = 0, mode = 0;  // mode: the permission bits
  bool operator==(const Ownership&) const = default;
};

// The owner, group and permission bits of the file a name resolves to,
// its link followed; nothing when there is no such file.
std::optional<Ownership> OwnershipOf(std::string_view name);

// Files made anew from now on take the owner, group and mode of the file
// name resolves to (looked at as each is made, its link followed). Empty,
// or while it is missing: the process's own, and 0666 less the umask.
void SetNewFileModel(std::string name);

// While one lives, the model is looked at once, when the first file is
// made: for a step that makes several files together (a commit of the
// wall), which all take the same rights.
class NewFileModelKept {
 public:
  NewFileModelKept();
  ~NewFileModelKept();
  NewFileModelKept(const NewFileModelKept&) = delete;
  NewFileModelKept& operator=(const NewFileModelKept&) = delete;
};

// Gives a file just made, through its descriptor, the model's owner and
// group (where the process may) and its mode, or mode when it is not -1
// (whatever the umask). Returns 0 or the errno of the mode's change.
int GiveNewFileRights(int fd, int mode = -1);

// Why root may not follow the symbolic link at path: empty when path is no
// link, the process is not root, or each link on the way is root's or owned
// by the owner of the file the links lead to (the kernel's rule for links
// in shared folders). A link that someone planted to a file they could not
// reach is refused then, so root never writes for them.
std::string LinkRefusal(const std::string& path);
// LinkRefusal judged by the file a use of path really reached, of this
// owner: the one a descriptor opened through path holds, or the path its
// links were resolved to. A link changed between the look and the use is
// then judged by where it led, not by where it leads now.
std::string LinkRefusal(const std::string& path, unsigned owner);

// Run by root, takes the owner and group of the file name resolves to
// (only that group, then that user) for good, and checks that root cannot
// come back. Empty when done, or not needed (not root, or a file of
// root's); else what failed, with the path.
std::string BecomeOwnerOf(std::string_view name);

// Whether the process runs as root, and its effective user and group:
// asked once, and again only when BecomeOwnerOf changes them.
bool RunByRoot();
unsigned EffectiveUid();
unsigned EffectiveGid();

}  // namespace platform
