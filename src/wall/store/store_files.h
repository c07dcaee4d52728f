// Inside the store: where its files lie, their text forms, and the lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "wall/store/store.h"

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
using platform::Hex8;

// Whether a text is a line's source: kLocalSource, "unknown" or an FTN
// address.
bool IsSourceText(const std::string& source);

// The journal's entry for a hand-over a commit removes.
inline constexpr const char* kHandOverEntry = "hand-over ";

// SCRAWL.SRC: per wall line its check and its source.
std::string SourcesText(const WallState& st);
// An entry that is not one the door writes (a source that is not an
// address) is left out, with a fault when faults is given.
Sources ReadSources(const WallLines& lines, std::vector<ReadFault>* faults = nullptr);
// SCRAWL.OUT: a post a line.
std::string SpoolText(const WallState& st);
// A post that is not one the door spools (fields missing, no address,
// texts no caller could type) is left out, with a fault when faults is
// given.
std::vector<SpooledPost> ReadSpool(std::vector<ReadFault>* faults = nullptr);
// Whether a post's texts are what a caller's line may hold.
bool FitPost(const SpooledPost& p);

// The time the web files give the wall, in seconds since the epoch: now
// for lines changed now, else SCRAWL.DTA's last change.
int64_t WallWritten(bool changedNow);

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
