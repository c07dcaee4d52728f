// Scratch installations for the door: a copy of sample/ in a temporary
// directory, with a drop file for a remote caller and big screen files.
#pragma once

#include <string>

namespace bench {

// The folders scratch installations are made in: a disk
// (SCRAWL_BENCH_DISK, default /var/tmp) and a memory file system
// (SCRAWL_BENCH_MEMORY, default /dev/shm). Each run makes its own
// subfolders there (mkdtemp) and removes them.
std::string DiskDir();
std::string MemoryDir();
// A fresh, unique folder under base, for a copy made by other means.
std::string ScratchIn(const std::string& base, const std::string& what);

// A temporary copy of sample/, removed with the object.
class Install {
 public:
  // remote adds DOOR.SYS for a caller on COM1 and a SCRAWL.CFG naming it.
  // base is the directory the copy is made in (a tmpfs, a disk).
  Install(const std::string& sample, bool remote, const std::string& base = DiskDir());
  ~Install();
  Install(const Install&) = delete;
  Install& operator=(const Install&) = delete;

  // Writes a file, replacing any file whose name differs only in case.
  void Put(const std::string& name, const std::string& bytes) const;
  // The first bytes of a file in the installation ("" when absent).
  std::string Head(const std::string& name, size_t bytes = 300) const;

  std::string dir;
};

// The marks on the first and last line of a big screen file.
inline constexpr const char* kStartMark = "BENCH-START";
inline constexpr const char* kEndMark = "BENCH-END";

// A screen file of at least bytes bytes in 80-column lines. A positioned
// one moves the cursor (ESC [C, ESC [A) and colours text, so the door sends
// it whole; a plain one is text only, shown line by line with paging.
std::string BigScreen(bool positioned, size_t bytes);

}  // namespace bench
