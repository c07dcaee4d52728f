// Several files replaced as one: every new file is written beside its
// target and a journal naming the renames (and the files to remove) beside
// it, all are synced together, the journal is put in place, then the
// renames run and the journal goes. A kill at any moment leaves either the
// old set (no journal: the temporary files are leftovers) or a journal
// that RollForward completes.
//
// The journal names no path: each file by its entry (a name the owner of
// the set gives it) and its temporary file by its name alone, so a journal
// read back can steer no rename or removal outside the files its owner
// knows: the owner turns each entry into a path again.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/ownership.h"

namespace platform {

class FileSet {
 public:
  explicit FileSet(std::string journal) : journal_(std::move(journal)) {}
  ~FileSet() { Discard(); }
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;

  // Stages the new contents of name (StageUnflushed, newMode for a new
  // file) under entry, a name without tab or line end. Throws RunError.
  void Stage(std::string entry, std::string_view name, std::string_view contents, int newMode = -1);
  // A file removed once the set is in place, journaled under entry.
  void Remove(std::string entry, std::string path);
  // Writes the journal, renames every staged file in the order staged,
  // removes the files to remove, syncs the directories, drops the journal.
  // Throws RunError when a staged file or the journal cannot be flushed,
  // or the journal put in place (nothing changed then), or a rename or
  // removal after it fails (the journal stays for RollForward then).
  void PutInPlace();
  // Removes what was staged and not put in place.
  void Discard();

 private:
  struct Named {
    std::string entry, path;
  };
  std::string journal_;
  std::vector<std::string> entries_;  // one per staged file
  std::vector<StagedFile> staged_;
  std::vector<Named> removals_;
  NewFileModelKept model_;  // the set's new files all take the same rights
};

// What an entry stands for now: the path (for a staged file its target, a
// link followed), and whether the file may be one of several, each in the
// folder of the process that writes it (a node's own bulletins), so that
// a step whose temporary file is not beside this process's one was
// another's. An empty path: a file of the owner's that this process does
// not write; its step is left. Nothing: an entry its owner does not know.
struct EntryPath {
  std::string path;
  bool perProcess = false;
};
using EntryPaths = std::function<std::optional<EntryPath>(const std::string& entry)>;

// Completes the set a killed process left with its journal: each rename
// whose temporary file is there (one whose temporary file is gone while
// its target is in place was done), the removals, then the journal is
// removed; a step of another process's file (EntryPath::perProcess) whose
// temporary file is not here is left. False when there was no journal.
// Throws RunError naming the
// path and the reason, the journal left in place and nothing obeyed, for
// a journal that cannot be read whole or names an entry paths does not
// know or a temporary file not of its target; and with the journal left
// too when a rename or removal fails.
bool RollForward(const std::string& journal, const EntryPaths& paths);

// Keeps a file as it is now beside itself, as ".NAME.BAD.<seconds>" (a
// second link, no copy), before it is rewritten without what could not be
// used; returns that path. Throws RunError.
std::string KeepAside(const std::string& path);

}  // namespace platform
