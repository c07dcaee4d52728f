// The add step: the entry screen with its ruler, one line from the caller,
// then the wall rotated (oldest line out, the new one in) and the four
// bulletins rewritten.
#include <optional>
#include <string>

#include "lintel/lintel.h"
#include "platform/files.h"
#include "terminal/display.h"
#include "terminal/screen_ops.h"
#include "wall/moderation.h"
#include "wall/network.h"
#include "wall/wall.h"

namespace wall {
namespace {

const char* const kRuler =
    ">--------1---------2---------3---------4---------5---------6---------7-------<";

// The wall after the addition: old lines 2 to 10, then the new line.
WallLines Rotated(const WallLines& old, const std::string& line) {
  WallLines wall;
  for (size_t i = 1; i < old.size(); ++i) wall[i - 1] = old[i];
  wall[9] = line;
  return wall;
}

// Temporary files of a node killed while it replaced one of the files the
// door writes, once they are this old.
constexpr int kLeftoverAgeSeconds = 300;

void RemoveLeftovers(Session& s) {
  for (const char* name : {"SCRAWL.DTA", "BULLG.BLT", "BULL.BLT", "BULL@.BLT", "BULLR.BLT"})
    platform::RemoveStaleTemps(name, kLeftoverAgeSeconds);
  if (!s.DropFilePath.empty()) platform::RemoveStaleTemps(s.DropFilePath, kLeftoverAgeSeconds);
}

}  // namespace

void AddLine(Session& s, bool ansiTrack) {
  terminal::ClearScreen(s, 0);
  // Read once before the caller types, so that a missing or short wall is
  // reported before anyone writes a line for nothing.
  ReadWall();
  // The filter is read before the caller types, so that a long one costs
  // nothing after ENTER.
  std::optional<WordFilter> filter = LoadWordFilter(s);
  std::string backdrop = ansiTrack ? "ENTER.ANS" : "ENTER.ASC";
  lintel::ShowFile(s, backdrop, 0, 0);
  if (ansiTrack) {
    terminal::ShowText(s, kRuler, {.fg = 1, .bg = 7, .row = 8, .col = 2});
    lintel::GetInput(
        s, {.maxLength = 75, .timeout = 240, .fg = 14, .bg = 7, .prompt = ":", .row = 9, .col = 2});
  } else {
    terminal::ShowText(s, kRuler, {.fg = 7, .row = 8});
    lintel::GetInput(s, {.maxLength = 79, .timeout = 240, .fg = 7, .prompt = ":", .row = 9});
  }
  // An entry left to its time limit adds nothing: the wall and the
  // bulletins stay as they were, and the visit goes on.
  if (s.InputTimedOut == 1) return;
  if (RefuseCallerLine(s, filter, s.InputText)) return;
  // Other nodes may have added lines while the caller typed: rotate the
  // wall as it stands now, under the lock, and replace the files whole.
  // Their directories are synced once, at the end, to keep the hold short.
  {
    WallLock lock(s);
    WallLines wall = Rotated(ReadWall(), s.InputText);
    WriteBulletins(wall, platform::DirSync::kLater);
    WriteWall(wall, platform::DirSync::kLater);
    platform::SyncDirectories({"BULL.BLT", "SCRAWL.DTA"});
    ExportLine(s, s.InputText);
  }
  RemoveLeftovers(s);
}

}  // namespace wall
