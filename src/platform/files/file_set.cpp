// Files replaced together through a journal of renames.
#include "platform/files/file_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/base/errors.h"
#include "platform/base/text.h"
#include "platform/loop/fd.h"

namespace platform {
namespace {

// One journal step: a rename of the temporary file (a name beside the
// entry's target) over the target, or a removal (no temporary name).
struct Step {
  std::string entry, tempName;
};

// One journal line: "R", a tab, the entry, a tab, the temporary file's
// name; or "D", a tab, the entry. Then "end".
std::string JournalText(const std::vector<Step>& steps) {
  std::string out;
  for (const Step& s : steps)
    out += s.tempName.empty() ? "D\t" + s.entry + "\n" : "R\t" + s.entry + "\t" + s.tempName + "\n";
  return out + "end\n";
}

// The folders a set renames into, each opened once and synced as often as
// the set needs, known by their absolute paths ("." and its full path are
// one).
class Folders {
 public:
  void Sync(const std::vector<std::string>& paths) {
    std::vector<size_t> synced;
    for (const std::string& p : paths) {
      size_t at = Find(DirOf(AbsolutePath(p)));
      if (std::find(synced.begin(), synced.end(), at) != synced.end()) continue;
      synced.push_back(at);
      // A failure here leaves whole files: the renames are only not yet
      // durable.
      if (open_[at].second.valid()) (void)fsync(open_[at].second.get());
    }
  }

 private:
  size_t Find(const std::string& dir) {
    for (size_t i = 0; i < open_.size(); ++i)
      if (open_[i].first == dir) return i;
    open_.emplace_back(dir, OwnedFd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    return open_.size() - 1;
  }
  std::vector<std::pair<std::string, OwnedFd>> open_;
};

[[noreturn]] void Refuse(const std::string& journal, const std::string& why) {
  RunError e(ErrorCode::kPathFileAccessError, 0, why + "; not obeyed");
  e.path = journal;
  throw e;
}

// A name read back, as the log may show it: at most 64 bytes, each byte
// that is not printable ASCII a "?".
std::string Shown(const std::string& name) {
  std::string out = name.substr(0, 64);
  for (char& c : out)
    if (c < 0x20 || c > 0x7E) c = '?';
  return out + (name.size() > 64 ? "..." : "");
}

// A temporary file of target as StageUnflushed names it: ".NAME." and the
// six characters mkstemp makes.
bool IsTempNameOf(const std::string& name, const std::string& target) {
  std::string prefix = "." + BaseOf(target) + ".";
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

// A step read back, with the paths it stands for now.
struct Planned {
  std::string temp, target;  // temp empty: a removal of target
  bool perProcess = false;
};

std::vector<Planned> ReadJournal(const std::string& journal, const EntryPaths& paths) {
  std::string text;
  try {
    text = ReadWholeFile(journal);
  } catch (const RunError& e) {
    Refuse(journal, "cannot be read (" + Describe(e) + ")");
  }
  // The journal is renamed into place whole: one without its end line is
  // not one the door wrote.
  if (text.size() < 4 || text.compare(text.size() - 4, 4, "end\n") != 0)
    Refuse(journal, "not a whole journal");
  std::vector<Planned> plan;
  TextReader in(text.substr(0, text.size() - 4));
  while (!in.AtEnd()) {
    std::string line = in.ReadLine();
    std::vector<std::string> f = TabFields(line);
    bool renames = f[0] == "R" && f.size() == 3, removes = f[0] == "D" && f.size() == 2;
    if (!renames && !removes) Refuse(journal, "not a whole journal");
    std::optional<EntryPath> target = paths(f[1]);
    if (!target) Refuse(journal, "names \"" + Shown(f[1]) + "\", not a file of this set");
    if (target->path.empty()) continue;
    if (renames && !IsTempNameOf(f[2], target->path))
      Refuse(journal, "names \"" + Shown(f[2]) + "\", not a temporary file of " + target->path);
    plan.push_back(
        {renames ? DirOf(target->path) + "/" + f[2] : "", target->path, target->perProcess});
  }
  return plan;
}

bool Present(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Renames and removes as planned; the first failure is thrown, the rest
// of the plan left for the next roll-forward. A rename whose temporary
// file is gone with its target in place was done before; one of a file
// each process keeps in its own folder was another's.
void Carry(const std::vector<Planned>& plan, Folders& folders) {
  std::vector<std::string> touched;
  for (const Planned& p : plan) {
    if (!p.temp.empty()) {
      if (rename(p.temp.c_str(), p.target.c_str()) != 0) {
        int err = errno;
        bool done = err == ENOENT && !Present(p.temp) && (Present(p.target) || p.perProcess);
        if (!done) throw SystemError(err, Present(p.temp) ? p.target : p.temp);
      }
    } else if (unlink(p.target.c_str()) != 0 && errno != ENOENT) {
      throw SystemError(errno, p.target);
    }
    touched.push_back(p.target);
  }
  folders.Sync(touched);
}

}  // namespace

void FileSet::Stage(std::string entry, std::string_view name, std::string_view contents,
                    int newMode) {
  staged_.push_back(StageUnflushed(name, contents, newMode));
  entries_.push_back(std::move(entry));
}

void FileSet::Remove(std::string entry, std::string path) {
  removals_.push_back({std::move(entry), std::move(path)});
}

void FileSet::PutInPlace() {
  std::vector<Step> steps;
  std::vector<Planned> plan;
  for (size_t i = 0; i < staged_.size(); ++i) {
    steps.push_back({entries_[i], BaseOf(staged_[i].temp)});
    plan.push_back({staged_[i].temp, staged_[i].target});
  }
  for (const Named& r : removals_) {
    steps.push_back({r.entry, {}});
    plan.push_back({{}, r.path});
  }
  // Every new file and the journal are written before the first flush, so
  // that the disk takes them together; all are flushed before the journal
  // goes in whole, its directory synced, before the first rename.
  StagedFile journal = StageUnflushed(journal_, JournalText(steps));
  try {
    for (StagedFile& f : staged_) FlushStaged(f);
    FlushStaged(journal);
    platform::PutInPlace(journal);
  } catch (...) {
    DiscardStaged(journal);
    throw;
  }
  Folders folders;
  folders.Sync({journal.target});
  // From here on the journal holds the set: a failure leaves it standing.
  staged_.clear();
  entries_.clear();
  removals_.clear();
  Carry(plan, folders);
  unlink(journal.target.c_str());
}

void FileSet::Discard() {
  for (const StagedFile& f : staged_) DiscardStaged(f);
  staged_.clear();
  entries_.clear();
  removals_.clear();
}

std::string KeepAside(const std::string& path) {
  std::string aside = DirOf(path) + "/." + BaseOf(path) + ".BAD." +
                      std::to_string(static_cast<long long>(time(nullptr)));
  if (link(path.c_str(), aside.c_str()) != 0 && errno != EEXIST) throw SystemError(errno, aside);
  return aside;
}

bool RollForward(const std::string& journal, const EntryPaths& paths) {
  struct stat st;
  if (lstat(journal.c_str(), &st) != 0 && errno == ENOENT) return false;  // the usual case
  Folders folders;
  Carry(ReadJournal(journal, paths), folders);
  if (unlink(journal.c_str()) != 0) throw SystemError(errno, journal);
  SyncDirectoryOf(journal);
  return true;
}

}  // namespace platform
