// Folders of an installation, made and given to their users through
// descriptors: each folder and file is opened with its last step never
// following a symbolic link and changed through that descriptor, so a link
// put in its place is refused, never followed to someone else's file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Gives the folder dir itself and each of files (paths relative to it; the
// subfolders on their way too) to uid:gid. Empty when done, else what
// failed, with the path: a symbolic link or anything but a folder or a
// regular file on the way is refused, and nothing past it is changed.
std::string GiveFolder(const std::string& dir, const std::vector<std::string>& files, unsigned uid,
                       unsigned gid);

// Makes the folder dir, and those missing above it. The last one, when it
// is made now, goes to uid:gid with mode (a set-group-ID bit kept, so that
// what is made in it takes its group); made says whether it was. Empty
// when done, else what failed, with the path.
std::string MakeFolder(const std::string& dir, unsigned uid, unsigned gid, unsigned mode,
                       bool& made);

// Makes the one folder a file's path ends in when it is missing (found in
// any case, as the door's names are), for a file a setting names, with a
// new file's owner and group (platform/ownership.h) and mode 0755. Nothing is made for a path with
// no folder or when the folder above is missing too; the file's own write then says why.
void MakeFolderOf(std::string_view file);

}  // namespace platform
