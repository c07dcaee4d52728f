// Inside the store: where its files lie, their text forms, and the lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wall/store.h"

namespace wall {

// The directory of the real SCRAWL.DTA (its link followed): nodes that
// reach one wall through links from their own directories share its lock,
// its sources, its spool, the changes handed over and the journal.
std::string StoreDir();
std::string LockPath();        // SCRAWL.LCK
std::string SourcesPath();     // SCRAWL.SRC
std::string SpoolPath();       // SCRAWL.OUT
std::string JournalPath();     // SCRAWL.JNL
std::string PosterLockPath();  // SCRAWL.PLK: held by the node writing the spool's posts
// The name changes are handed over under (parcels of platform/parcels.h).
inline constexpr const char* kHandOverBox = "SCRAWL.CHG";

// Backslash escapes for tab, CR, LF and the backslash, so that any text
// fits in one field of a line.
std::string Escape(const std::string& text);
std::string Unescape(const std::string& text);
// The fields of a tab-separated line of escaped fields, unescaped.
std::vector<std::string> Fields(const std::string& line);
// A number as eight lower-case hex digits, as the store's files write it.
std::string Hex8(uint32_t v);

// SCRAWL.SRC: per wall line its check and its source.
std::string SourcesText(const WallState& st);
Sources ReadSources(const WallLines& lines);
// SCRAWL.OUT: a post a line.
std::string SpoolText(const WallState& st);
std::vector<SpooledPost> ReadSpool();

// A change as the text a hand-over carries, and back (nullopt when the
// text is not one).
std::string ChangeText(const Change& change);
std::optional<Change> ParseChange(const std::string& text);

// A lock file (SCRAWL.LCK unless told), open: created when missing, never
// through a link. Throws StoreFailure.
class LockFile {
 public:
  explicit LockFile(std::string path = LockPath());
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  int fd() const { return fd_; }
  bool TryLock();
  void Unlock();
  // The process that holds the lock (0 when none or not known).
  int Holder() const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace wall
