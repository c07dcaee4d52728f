// The web files in the wall's store: when SCRAWL.INI names them, every
// commit that changes the wall's lines writes them with the bulletins.
// scrawl --web writes them once, for an installation whose wall has not
// changed since they were set.
#include <chrono>
#include <filesystem>
#include <ostream>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/file_set.h"
#include "platform/files.h"
#include "wall/commands.h"
#include "wall/settings.h"
#include "wall/store.h"
#include "wall/store_files.h"
#include "wall/web.h"

namespace wall {
namespace {

// Web servers run as a user of their own: a new web file is readable by all.
constexpr int kWebFileMode = 0644;

int64_t NowSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// When the file last changed, in seconds since the epoch.
int64_t ModifiedSeconds(const std::string& name) {
  auto written = std::filesystem::last_write_time(platform::ResolvePath(name));
  auto utc = std::chrono::file_clock::to_sys(written);
  return std::chrono::duration_cast<std::chrono::seconds>(utc.time_since_epoch()).count();
}

// The web files from the wall as it stands, under the wall's lock, as one
// set; dated by SCRAWL.DTA's last change.
void WriteFromTheWall(Session& s, const WallSettings& set, std::ostream& out) {
  HealStore(s);
  LockFile lock;
  if (!lock.TryLock() && !s.dev.clock->WaitLock(lock.fd(), kStallMs))
    throw platform::TimeoutError(lock.path() + ": the wall lock was held for 10 s");
  try {
    platform::RollForward(JournalPath());
    WallState st = ReadState();
    WebWall w{st.lines, st.sources, s.BBSName, ModifiedSeconds("SCRAWL.DTA")};
    platform::FileSet files(JournalPath());
    if (!set.webPage.empty()) files.Stage(set.webPage, WebPage(w), kWebFileMode);
    if (!set.webJson.empty()) files.Stage(set.webJson, WebJson(w), kWebFileMode);
    files.PutInPlace();
  } catch (...) {
    lock.Unlock();
    throw;
  }
  lock.Unlock();
  for (const std::string& path : {set.webPage, set.webJson})
    if (!path.empty()) out << "scrawl: wrote " << path << "\n";
}

}  // namespace

// The web files of the table for a commit made now.
std::vector<StoreFile> WebStoreFiles(const Session& s) {
  WallSettings set = WallSettingsOf(s);
  std::vector<StoreFile> table;
  std::string board = s.BBSName;
  int64_t now = NowSeconds();
  auto wallOf = [board, now](const WallState& st) {
    return WebWall{st.lines, st.sources, board, now};
  };
  if (!set.webPage.empty())
    table.push_back({set.webPage, Part::kLines,
                     [wallOf](const WallState& st) { return WebPage(wallOf(st)); }, kWebFileMode});
  if (!set.webJson.empty())
    table.push_back({set.webJson, Part::kLines,
                     [wallOf](const WallState& st) { return WebJson(wallOf(st)); }, kWebFileMode});
  return table;
}

int WriteWebOnce(Session& s, const std::string& configPath, std::ostream& out, std::ostream& err) {
  if (!ReadInstallation(s, configPath, err)) return 1;
  WallSettings set = WallSettingsOf(s);
  if (set.webPage.empty() && set.webJson.empty()) {
    err << "scrawl: --web: SCRAWL.INI names no web files (web_page, web_json)\n";
    return 1;
  }
  try {
    WriteFromTheWall(s, set, out);
  } catch (const platform::RunError& e) {
    err << "scrawl: --web: " << platform::Describe(e) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace wall
