// The corpus of recorded visits: each case's script is played through
// RunDoor on the fake clock, and what the visit left (the caller's bytes,
// the sysop's final screen and the error screen the door waited on, the
// exit status, standard error and the files it wrote) must match the
// recording byte for byte. SCRAWL_CORPUS_RECORD=1 writes the recordings
// anew instead (corpus/README.md).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "corpus_line.h"
#include "corpus_script.h"
#include "platform/lines/line_factory.h"
#include "platform/loop/last_words.h"
#include "platform/loop/signals.h"
#include "support/held_lock.h"
#include "support/rig.h"
#include "support/scratch_dir.h"
#include "wall/flow/flow.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;  // path -> bytes

fs::path CorpusDir() { return fs::path(SCRAWL_SOURCE_DIR) / "tests" / "wall" / "corpus"; }

bool Recording() {
  const char* v = std::getenv("SCRAWL_CORPUS_RECORD");
  return v && std::string(v) == "1";
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The regular files under root, by their path from root.
Files Snapshot(const fs::path& root) {
  Files files;
  if (!fs::exists(root)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && !e.is_symlink())
      files[fs::relative(e.path(), root).generic_string()] = Slurp(e.path());
  return files;
}

// The scratch directory's path written as @DIR@ and another node's process
// number as @PID@, so recordings do not depend on the run that made them.
std::string Plain(std::string text, const std::string& dir) {
  for (size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at))
    text.replace(at, dir.size(), "@DIR@");
  static const std::regex pid("process [0-9]+");
  return std::regex_replace(text, pid, "process @PID@");
}

// The sample installation with the corpus's small screens over its art,
// then the script's own changes.
void Prepare(const ScratchDir& dir, const corpus::Script& sc) {
  dir.CopySample();
  for (const auto& [name, bytes] : Snapshot(CorpusDir() / "screens")) ScratchDir::Put(name, bytes);
  for (const corpus::Setup& s : sc.setup) {
    if (s.kind == corpus::Setup::Kind::kRemove) fs::remove(s.name);
    if (s.kind == corpus::Setup::Kind::kPut) ScratchDir::Put(s.name, s.text);
    if (s.kind != corpus::Setup::Kind::kEdit) continue;
    std::istringstream in(ScratchDir::Get(s.name));
    std::string out;
    int n = 0;
    for (std::string line; std::getline(in, line);)
      out += (++n == s.line ? s.text + "\r" : line) + "\n";
    ScratchDir::Put(s.name, out);
  }
}

// What a visit's script sets going, and the error screen it met.
struct Watch {
  std::vector<corpus::Event> holds;  // XOFF to come
  HeldLock* otherNode = nullptr;     // another node's lock, let go at unlockAt
  int64_t unlockAt = INT64_MAX;
  std::string errorScreen;  // the screen as the door waited on its last error
};

// XOFF takes hold, and the other node lets go of the lock, as the first
// wait ends at or after its moment; the error screen is kept as each wait
// begins.
void WatchWaits(fakes::Rig& rig, Watch& w) {
  rig.clock.trace = [&rig, &w](const char* what) {
    if (std::string(what) == "wait") {
      std::string dump = rig.screen.Dump();
      if (dump.find("Press any key to exit") != std::string::npos) w.errorScreen = dump;
      return;
    }
    if (w.otherNode && rig.clock.Millis() >= w.unlockAt) w.otherNode->Release();
    for (corpus::Event& h : w.holds)
      if (h.at >= 0 && rig.clock.Millis() >= h.at) {
        rig.line.HoldUntil(h.until);
        h.at = -1;
      }
  };
}

// The caller, the sysop and the line as the script has them, from now on.
void Schedule(fakes::Rig& rig, const corpus::Script& sc, std::vector<corpus::Event>& holds) {
  const int64_t start = rig.clock.Millis();
  for (const corpus::Event& e : sc.events) {
    const int64_t at = start + e.at;
    switch (e.kind) {
      case corpus::Event::Kind::kCaller:
        rig.line.TypeAt(at, e.text);
        break;
      case corpus::Event::Kind::kSysop:
        if (e.oneKey) {
          rig.keys.PressAt(at, e.text);
        } else {
          for (char c : e.text) rig.keys.PressAt(at, std::string(1, c));
        }
        break;
      case corpus::Event::Kind::kHangUp:
        rig.line.HangUpAt(at);
        break;
      case corpus::Event::Kind::kHold:
        holds.push_back({e.kind, at, {}, false, start + e.until});
        break;
      case corpus::Event::Kind::kSignal:
        rig.clock.RaiseAt(at, e.signal);
        break;
    }
  }
  if (sc.probe)
    rig.line.onSend = [&rig](std::string_view bytes) {
      if (bytes.find("\x1b[6n") != std::string_view::npos) rig.line.Type("\x1b[1;1R");
    };
}

std::string PlaceText(const platform::LinePlace& p) {
  const char* via[] = {"com", "stdio", "descriptor", "serial-handle"};
  return std::string("line ") + via[static_cast<int>(p.via)] + " port " +
         std::to_string(p.comPort) + " descriptor " + std::to_string(p.descriptor) + " handshake " +
         std::to_string(static_cast<int>(p.handshake)) + (p.telnet ? " telnet" : " raw") + "\n";
}

// The files of a directory, and which file each is (a file replaced by
// another of the same bytes is a new one).
struct Tree {
  Files bytes;
  std::map<std::string, ino_t> inode;
};

Tree Look(const fs::path& root) {
  Tree t{Snapshot(root), {}};
  for (const auto& [name, bytes] : t.bytes) {
    struct stat st {};
    if (stat((root / name).c_str(), &st) == 0) t.inode[name] = st.st_ino;
  }
  return t;
}

// The exit, the lines asked for, how often the line was opened (a reopen
// of an idle port counts), the files the visit removed and those it
// replaced with the same bytes (a drop file written back as it was).
std::string StatusText(int status, const fakes::FakeLineFactory& lines, int opens,
                       const Tree& before, const Tree& after) {
  std::string text = "exit " + std::to_string(status) + "\n";
  for (const platform::LinePlace& p : lines.asked) text += PlaceText(p);
  if (opens > 0) text += "opened " + std::to_string(opens) + " times\n";
  for (const auto& [name, bytes] : before.bytes) {
    auto now = after.bytes.find(name);
    if (now == after.bytes.end()) {
      text += "removed " + name + "\n";
    } else if (now->second == bytes && after.inode.at(name) != before.inode.at(name)) {
      text += "replaced " + name + " by the same bytes\n";
    }
  }
  return text;
}

// Plays one script and returns what the visit left, by output name.
Files Play(const corpus::Script& sc) {
  ScratchDir dir;
  Prepare(dir, sc);
  std::optional<HeldLock> otherNode;
  if (sc.locked) otherNode.emplace("SCRAWL.LCK");
  const Tree before = Look(dir.Path());
  platform::InstallSignalHandlers();
  platform::ResetSignalFlags();
  platform::SetStderrUse(platform::StderrUse::kWrite);
  fakes::Rig rig;
  rig.line.Close();
  rig.line.opens = 0;
  corpus::LineFactory lines(rig.line);
  rig.s = session::Session();  // as the program starts it
  rig.s.dev = {.lines = &lines,
               .keyboard = &rig.keys,
               .clock = &rig.clock,
               .screen = &rig.screen,
               .shell = &rig.shell};
  rig.s.CommandLine = sc.command;
  std::istringstream words(sc.command);
  for (std::string w; words >> w;) rig.s.Arguments.push_back(w);
  rig.clock.Set(sc.hour, sc.minute, sc.second);
  Watch watch;
  if (otherNode) watch.otherNode = &*otherNode;
  if (sc.unlockAt != INT64_MAX) watch.unlockAt = rig.clock.Millis() + sc.unlockAt;
  Schedule(rig, sc, watch.holds);
  WatchWaits(rig, watch);
  ::testing::internal::CaptureStderr();
  const int status = rig.Run([&rig] { wall::RunDoor(rig.s); });
  const std::string err = ::testing::internal::GetCapturedStderr();
  rig.clock.trace = nullptr;
  const Tree after = Look(dir.Path());
  const std::string d = dir.Path().string();
  Files out{{"caller.bin", Plain(rig.line.sent, d)},
            {"screen.txt", Plain(rig.screen.Dump(), d)},
            {"status", StatusText(status, lines, rig.line.opens, before, after)}};
  if (!err.empty()) out["stderr.txt"] = Plain(err, d);
  if (!watch.errorScreen.empty()) out["error-screen.txt"] = Plain(watch.errorScreen, d);
  for (const auto& [name, bytes] : after.bytes) {
    auto was = before.bytes.find(name);
    if (was == before.bytes.end() || was->second != bytes) out["files/" + name] = Plain(bytes, d);
  }
  return out;
}

// A recording read back: every file of the case but its script.
Files Recorded(const fs::path& caseDir) {
  Files files = Snapshot(caseDir);
  files.erase("script");
  return files;
}

void Record(const fs::path& caseDir, const Files& outputs) {
  for (const auto& [name, bytes] : Recorded(caseDir)) fs::remove(caseDir / name);
  fs::remove_all(caseDir / "files");
  for (const auto& [name, bytes] : outputs) {
    fs::create_directories((caseDir / name).parent_path());
    std::ofstream(caseDir / name, std::ios::binary) << bytes;
  }
}

// Where two byte strings first part, with a little of each around it.
std::string FirstDifference(const std::string& want, const std::string& got) {
  size_t at = 0;
  while (at < want.size() && at < got.size() && want[at] == got[at]) ++at;
  size_t from = at < 40 ? 0 : at - 40;
  auto show = [from](const std::string& s) { return testing::PrintToString(s.substr(from, 80)); };
  return "first difference at byte " + std::to_string(at) + "\n  recorded: " + show(want) +
         "\n  now:      " + show(got);
}

std::vector<std::string> Cases() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(CorpusDir() / "cases"))
    if (fs::exists(e.path() / "script")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Corpus : public ::testing::TestWithParam<std::string> {};

TEST_P(Corpus, ReplaysAsRecorded) {
  const fs::path caseDir = CorpusDir() / "cases" / GetParam();
  const Files now = Play(corpus::ReadScript((caseDir / "script").string()));
  if (Recording()) {
    Record(caseDir, now);
    return;
  }
  const Files was = Recorded(caseDir);
  ASSERT_FALSE(was.empty()) << "not recorded yet: SCRAWL_CORPUS_RECORD=1 records it";
  for (const auto& [name, bytes] : was) {
    auto got = now.find(name);
    if (got == now.end()) {
      ADD_FAILURE() << name << " is no longer written";
    } else if (got->second != bytes) {
      ADD_FAILURE() << name << ": " << FirstDifference(bytes, got->second);
    }
  }
  for (const auto& [name, bytes] : now)
    if (!was.contains(name)) ADD_FAILURE() << name << " is new: " << testing::PrintToString(bytes);
}

INSTANTIATE_TEST_SUITE_P(Visits, Corpus, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
