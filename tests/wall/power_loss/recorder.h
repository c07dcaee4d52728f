// A recording layer under the door's file calls, for the power-loss test:
// while it records, every flush (fsync, fdatasync), rename and unlink of
// the program first takes a picture of the folder as a power loss at that
// moment would leave it on disk, in two ways a file system may keep it:
//
//  - kNamesAtOnce: every name made, renamed or removed so far is kept;
//  - kNamesAtDirSync: the names as at the folder's last flush;
//
// and in both only the data a flush made durable: a file written and not
// flushed comes back empty.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace power_loss {

enum class Names { kNamesAtOnce, kNamesAtDirSync };

// The folder as the disk holds it: each regular file's name and bytes.
using Folder = std::map<std::string, std::string>;

struct Picture {
  std::string before;  // the call it was taken before ("rename SCRAWL.DTA")
  Folder folder;
};

// Records the calls made in dir (the current directory) until Stop.
void Start(const std::string& dir);
// The pictures taken, for each way of keeping names, the folder as it is
// now last; and the most room the folder's files took above the first
// picture's, in bytes of the file system's blocks.
struct Recording {
  std::map<Names, std::vector<Picture>> pictures;
  int64_t peakExtraBytes = 0;
};
Recording Stop();

// Empties the current directory and puts the folder's files in it, each
// dated ageSeconds back (leftovers older than the sweep, as after a
// reboot).
void Restore(const Folder& folder, int ageSeconds);

}  // namespace power_loss
