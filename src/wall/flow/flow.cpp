// One caller's visit: opening screen, the add question (and the add step),
// the view question (and the wall), the farewell screen, the exit. The
// track (ANSI or plain) is chosen once, right after ANSI detection.
#include "wall/flow/flow.h"

#include <optional>
#include <string>

#include "lintel/lintel.h"
#include "platform/base/errors.h"
#include "session/switches.h"
#include "terminal/helpers.h"
#include "terminal/report.h"
#include "terminal/screen_ops.h"
#include "terminal/serial.h"
#include "wall/base/settings.h"
#include "wall/network/network.h"
#include "wall/store/store.h"

namespace wall {
namespace {

const char* const kAddQuestion = "Would you like to add to the wall [Y/n]?";
const char* const kViewQuestion = "Would you like to view the wall [Y/n]?";

// Shows a display file of the track: MAIN.ANS or MAIN.ASC and so on.
void ShowScreen(Session& s, bool ansi, const std::string& name) {
  std::string file = name + (ansi ? ".ANS" : ".ASC");
  lintel::ShowFile(s, file);
}

// Shows the backdrop and asks until the answer is yes (Y, y or ENTER
// alone) or no (N or n); anything else, a time-out included, asks again.
bool Ask(Session& s, bool ansi, const std::string& backdrop, const std::string& question,
         screen::Row row, screen::Col col) {
  for (;;) {
    ShowScreen(s, ansi, backdrop);
    lintel::GetInput(s, {.maxLength = 1,
                         .timeout = std::chrono::seconds{180},
                         .fg = ansi ? 1 : 7,
                         .bg = ansi ? 7 : 0,
                         .autoReturn = true,
                         .prompt = question,
                         .row = row,
                         .col = col});
    const std::string& a = s.InputText;
    if (a.empty() || a == "y" || a == "Y") return true;
    if (a == "n" || a == "N") return false;
  }
}

// Start-up, ANSI detection and the opening screen; failures up to here
// are the framework's to report.
bool Open(Session& s) {
  s.ProductName = "Wall Scrawls";
  s.ProductVersion = " 2.0";
  s.ProgramSettingKeys = kWallSettingKeys;
  lintel::StartDoor(s);
  bool ansi = false;
  auto failed = platform::Trap(0, [&] {
    s.ConfigOpen = false;  // StartDoor leaves the configuration open
    s.Config = {};
    terminal::ClearScreen(s, 0);
    lintel::DetectAnsi(s);
    ansi = session::SendsAnsi(s);
    ShowScreen(s, ansi, "MAIN");
  });
  if (failed) terminal::ReportError(s, *failed);
  return ansi;
}

// The rest of the visit, under the wall's error handler.
[[noreturn]] void Visit(Session& s, bool ansi) {
  if (!ansi) terminal::NewLines(s, 9);
  lintel::PressEnter(s);
  terminal::ClearScreen(s, 0);
  if (Ask(s, ansi, "ASK1", kAddQuestion, screen::Row(4), screen::Col(19))) AddLine(s, ansi);
  terminal::ClearScreen(s, 0);
  if (Ask(s, ansi, "ASK2", kViewQuestion, screen::Row(10), screen::Col(21))) {
    ShowWall(s);
    lintel::PressEnter(s);
  }
  if (!ansi) terminal::ClearScreen(s, 0);
  ShowScreen(s, ansi, "GOODBYE");
  lintel::PressEnter(s);
  terminal::ClearScreen(s, 0);
  lintel::ExitDoor(s, lintel::Farewell::kShow);
}

// The wall's upkeep, once the opening screen is on its way (it shows
// nothing of the wall): the caller's first byte waits for none of it, and
// the wall is whole again before the add question. Its failures are the
// framework's to report, as the opening's are.
void KeepUp(Session& s) {
  terminal::ComPush(s);
  terminal::LocalPresent(s);
  HealStore(s);               // a commit a killed node left half done, lines handed over
  ImportLines(s);             // what other boards posted since the last look
  PostSpooled(s, kPostWait);  // posts that could not be written before
}

}  // namespace

void RunDoor(Session& s) {
  bool ansi = Open(s);
  KeepUp(s);
  std::optional<platform::RunError> failed = platform::Trap(0, [&] { Visit(s, ansi); });
  WallError(s, failed.value_or(platform::RunError(platform::ErrorCode::kNone)));
}

}  // namespace wall
