// Several files replaced as one: every new file is written beside its
// target and a journal naming the renames (and the files to remove) beside
// it, all are synced together, the journal is put in place, then the
// renames run and the journal goes. A kill at any moment leaves either the
// old set (no journal: the temporary files are leftovers) or a journal
// that RollForward completes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace platform {

class FileSet {
 public:
  explicit FileSet(std::string journal) : journal_(std::move(journal)) {}
  ~FileSet() { Discard(); }
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;

  // Stages the new contents of name (StageUnflushed, newMode for a new
  // file). Throws RunError.
  void Stage(std::string_view name, std::string_view contents, int newMode = -1);
  // A file removed once the set is in place.
  void Remove(std::string path) { removals_.push_back(std::move(path)); }
  // Writes the journal, renames every staged file in the order staged,
  // removes the files to remove, syncs the directories, drops the journal.
  // Throws RunError when a staged file or the journal cannot be flushed,
  // or the journal put in place (nothing changed then); a failure after it
  // is left for RollForward.
  void PutInPlace();
  // Removes what was staged and not put in place.
  void Discard();

 private:
  std::string journal_;
  std::vector<StagedFile> staged_;
  std::vector<std::string> removals_;
};

// Completes the set a killed process left with its journal: the renames
// whose temporary file is still there, the removals, then the journal is
// removed. False when there was no journal.
bool RollForward(const std::string& journal);

}  // namespace platform
