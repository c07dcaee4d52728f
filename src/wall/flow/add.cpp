// The add step: the entry screen with its ruler, one line from the caller,
// then the line committed to the store (the wall rotated, the bulletins
// rewritten).
#include <optional>
#include <string>

#include "lintel/lintel.h"
#include "terminal/display.h"
#include "terminal/screen_ops.h"
#include "wall/flow/flow.h"
#include "wall/moderation/moderation.h"
#include "wall/network/network.h"
#include "wall/store/store.h"

namespace wall {
namespace {

const char* const kRuler =
    ">--------1---------2---------3---------4---------5---------6---------7-------<";

}  // namespace

void AddLine(Session& s, bool ansiTrack) {
  terminal::ClearScreen(s, 0);
  // Read once before the caller types, so that a wall that cannot be read
  // is reported (a line not stored) before anyone writes a line for
  // nothing.
  try {
    ReadWall();
  } catch (const platform::RunError& e) {
    LineNotStored(s, StoreFailure(e));
  }
  // The filter is read before the caller types, so that a long one costs
  // nothing after ENTER.
  std::optional<WordFilter> filter = LoadWordFilter(s);
  std::string backdrop = ansiTrack ? "ENTER.ANS" : "ENTER.ASC";
  lintel::ShowFile(s, backdrop);
  if (ansiTrack) {
    terminal::ShowText(s, kRuler, {.fg = 1, .bg = 7, .row = screen::Row(8), .col = screen::Col(2)});
    lintel::GetInput(s, {.maxLength = 75,
                         .timeout = std::chrono::seconds{240},
                         .fg = 14,
                         .bg = 7,
                         .prompt = ":",
                         .row = screen::Row(9),
                         .col = screen::Col(2)});
  } else {
    terminal::ShowText(s, kRuler, {.fg = 7, .row = screen::Row(8)});
    lintel::GetInput(s, {.maxLength = 79,
                         .timeout = std::chrono::seconds{240},
                         .fg = 7,
                         .prompt = ":",
                         .row = screen::Row(9)});
  }
  // An entry left to its time limit adds nothing: the wall and the
  // bulletins stay as they were, and the visit goes on.
  if (s.InputTimedOut) return;
  if (RefuseCallerLine(s, filter, s.InputText)) return;
  // Other nodes may have added lines while the caller typed: the store
  // rotates the wall as it stands at the commit. The post for other boards
  // is written after, with the wall lock let go.
  try {
    Commit(s, Change::Add({s.InputText, kLocalSource, {}, PostFor(s, s.InputText)}));
  } catch (const StoreFailure& e) {
    LineNotStored(s, e);
  }
  PostSpooled(s, kPostWait);
}

}  // namespace wall
