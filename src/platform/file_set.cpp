// Files replaced together through a journal of renames.
#include "platform/file_set.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/errors.h"

namespace platform {
namespace {

// One journal line: "R", a tab, temporary path, a tab, target; or "D", a
// tab, path. Paths hold no tab or line end (the door makes them).
std::string JournalText(const std::vector<StagedFile>& staged,
                        const std::vector<std::string>& removals) {
  std::string out;
  for (const StagedFile& f : staged) out += "R\t" + f.temp + "\t" + f.target + "\n";
  for (const std::string& p : removals) out += "D\t" + p + "\n";
  return out + "end\n";
}

std::string DirOfPath(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Each directory once, however its paths spell it ("." and its full path).
void SyncDirs(const std::vector<std::string>& paths) {
  std::vector<std::pair<dev_t, ino_t>> done;
  for (const std::string& p : paths) {
    struct stat st;
    if (stat(DirOfPath(p).c_str(), &st) == 0) {
      std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
      if (std::find(done.begin(), done.end(), id) != done.end()) continue;
      done.push_back(id);
    }
    SyncDirectoryOf(p);
  }
}

}  // namespace

void FileSet::Stage(std::string_view name, std::string_view contents, int newMode) {
  staged_.push_back(StageUnflushed(name, contents, newMode));
}

void FileSet::PutInPlace() {
  // Every new file and the journal are written before the first flush, so
  // that the disk takes them together; all are flushed before the journal
  // goes in whole, its directory synced, before the first rename.
  StagedFile journal = StageUnflushed(journal_, JournalText(staged_, removals_));
  try {
    for (StagedFile& f : staged_) FlushStaged(f);
    FlushStaged(journal);
    platform::PutInPlace(journal);
  } catch (...) {
    DiscardStaged(journal);
    throw;
  }
  SyncDirectoryOf(journal.target);
  std::vector<std::string> touched;
  for (const StagedFile& f : staged_) {
    // A rename that fails here leaves its temporary file for RollForward.
    if (rename(f.temp.c_str(), f.target.c_str()) == 0) touched.push_back(f.target);
  }
  staged_.clear();
  for (const std::string& p : removals_) {
    unlink(p.c_str());
    touched.push_back(p);
  }
  removals_.clear();
  SyncDirs(touched);
  unlink(journal.target.c_str());
}

void FileSet::Discard() {
  for (const StagedFile& f : staged_) DiscardStaged(f);
  staged_.clear();
  removals_.clear();
}

bool RollForward(const std::string& journal) {
  if (access(journal.c_str(), F_OK) != 0) return false;  // the usual case, at once
  std::string text;
  try {
    text = ReadWholeFile(journal);
  } catch (const RunError&) {
    return false;
  }
  // A journal without its end line was never put in place (it is renamed
  // in whole), so a short one cannot happen; it is dropped all the same.
  bool whole = text.size() >= 4 && text.compare(text.size() - 4, 4, "end\n") == 0;
  std::vector<std::string> touched;
  TextReader in(whole ? text : std::string());
  while (!in.AtEnd()) {
    std::string line = in.ReadLine();
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string rest = line.substr(tab + 1);
    if (line[0] == 'R') {
      size_t second = rest.find('\t');
      if (second == std::string::npos) continue;
      std::string temp = rest.substr(0, second), target = rest.substr(second + 1);
      if (rename(temp.c_str(), target.c_str()) == 0) touched.push_back(target);
    } else if (line[0] == 'D') {
      unlink(rest.c_str());
      touched.push_back(rest);
    }
  }
  SyncDirs(touched);
  unlink(journal.c_str());
  return true;
}

}  // namespace platform
