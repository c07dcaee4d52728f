// The web files in the wall's store: when SCRAWL.INI names them, every
// commit that changes the wall's lines writes them with the bulletins.
// scrawl --web writes them once, through a commit like any other, for an
// installation whose wall has not changed since they were set.
#include <chrono>
#include <filesystem>
#include <ostream>

#include "platform/base/errors.h"
#include "platform/files/files.h"
#include "platform/files/folders.h"
#include "wall/base/settings.h"
#include "wall/store/store.h"
#include "wall/store/store_files.h"
#include "wall/web/web.h"

namespace wall {
namespace {

// Web servers run as a user of their own: a new web file is readable by all.
constexpr int kWebFileMode = kReadByAllMode;

int64_t NowSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

int64_t WallWritten(bool changedNow) {
  if (changedNow) return NowSeconds();
  std::error_code failed;
  auto written = std::filesystem::last_write_time(platform::ResolvePath("SCRAWL.DTA"), failed);
  if (failed) return NowSeconds();
  auto utc = std::chrono::file_clock::to_sys(written);
  return std::chrono::duration_cast<std::chrono::seconds>(utc.time_since_epoch()).count();
}

// The web files of the table for a commit made now. A missing folder of a
// web file (`web_page = www/wall.html` in a fresh installation) is made as
// the file is written, by the user the door runs as.
std::vector<StoreFile> WebStoreFiles(const Session& s) {
  WallSettings set = WallSettingsOf(s);
  std::vector<StoreFile> table;
  std::string board = s.BBSName;
  auto wallOf = [board](const WallState& st) {
    return WebWall{st.lines, st.sources, board, st.written};
  };
  if (!set.webPage.empty())
    table.push_back({"web_page", set.webPage, Part::kWeb,
                     [wallOf, path = set.webPage](const WallState& st) {
                       platform::MakeFolderOf(path);
                       return WebPage(wallOf(st));
                     },
                     kWebFileMode});
  if (!set.webJson.empty())
    table.push_back({"web_json", set.webJson, Part::kWeb,
                     [wallOf, path = set.webJson](const WallState& st) {
                       platform::MakeFolderOf(path);
                       return WebJson(wallOf(st));
                     },
                     kWebFileMode});
  return table;
}

}  // namespace wall
