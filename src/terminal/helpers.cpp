// Small machine services: the clock, waiting, files and the local screen.
#include "terminal/helpers.h"

#include <algorithm>
#include <chrono>

#include "platform/files/files.h"
#include "platform/loop/clock.h"
#include "platform/loop/display.h"
#include "platform/loop/keyboard.h"
#include "platform/loop/line.h"
#include "platform/loop/loop.h"
#include "platform/loop/signals.h"
#include "screen/screen.h"
#include "session/switches.h"
#include "terminal/geometry.h"
#include "terminal/serial.h"

namespace terminal {
namespace {

// The PC clock's tick, 18.2 of them a second, and the 18 of them the
// door's waits count as one second.
using Ticks = std::chrono::duration<int64_t, std::ratio<5, 91>>;
constexpr Ticks kTickSecond{18};

bool WatchesLine(Session& s) { return !session::IsLocal(s) && s.dev.line && s.dev.line->IsOpen(); }

}  // namespace

platform::DaySeconds SecondsNow(Session& s) { return platform::SinceMidnight(s.dev.clock->Now()); }

void WaitTurn(Session& s, const platform::Timer& timer) {
  LocalPresent(s);
  platform::Line* line = WatchesLine(s) ? s.dev.line : nullptr;
  platform::Turn(*s.dev.clock, line, s.dev.keyboard, timer, s.dev.display);
}

void LookAtLine(Session& s) {
  if (!WatchesLine(s)) return;
  platform::Turn(*s.dev.clock, s.dev.line, nullptr, {s.dev.clock->Time(), "look at the line"});
}

// Each second is 18 ticks, counted from the next tick of the clock, so a
// "second" is about 0.99 s; the wait ends as the last tick begins. Keys
// pressed meanwhile stay for later, unless keyEnds.
void Delay(Session& s, std::chrono::seconds time, bool keyEnds) {
  if (time <= std::chrono::seconds::zero()) return;
  platform::Clock& clock = *s.dev.clock;
  platform::Keyboard* kb = keyEnds ? s.dev.keyboard : nullptr;
  const auto now = std::chrono::floor<Ticks>(clock.Time().time_since_epoch());
  const Ticks end = now + Ticks{1} + kTickSecond * time.count();
  const platform::Timer delay{platform::TimePoint{std::chrono::ceil<platform::Duration>(end)},
                              "delay"};
  for (;;) {
    if (kb && !kb->ReadKey().empty()) return;
    if (LeavePending(s) || delay.RunOut(clock.Time())) return;
    WaitTurn(s, delay);
  }
}

// A headless console has no local keys: the wait ends at once with "", so
// a door that waits for the sysop then continues without one. A hang-up or
// a terminating signal ends it with "" too.
std::string WaitLocalKey(Session& s) {
  platform::Keyboard* kb = s.dev.keyboard;
  if (!kb) return {};
  for (;;) {
    std::string key = kb->ReadKey();
    if (!key.empty()) return key;
    if (LeavePending(s)) return {};
    WaitTurn(s, platform::kNoTimer);
  }
}

bool LeavePending(Session& s) {
  if (platform::HangupReceived() || platform::TerminateReceived()) return true;
  return WatchesLine(s) && ComCarrierLost(s) != 0;
}

bool FileExists(const std::string& name) {
  // A NUL ends the name. DOS cut names to 79 characters; Linux paths are
  // longer, and a cut path would report an existing drop file as missing.
  std::string n = name.substr(0, name.find('\0'));
  if (n.empty()) return false;
  try {
    return platform::FileExists(platform::ResolvePath(n));
  } catch (...) {
    return false;  // a failing device counts as "no such file"
  }
}

// There is no DOS here; this passes the start-up check (3 or later).
void GetDosVersion(int16_t& major, int16_t& minor) {
  major = 7;
  minor = 0;
}

void LocalBackspace(Session& s, screen::Row& row, screen::Col& col) {
  screen::Screen& scr = *s.dev.screen;
  screen::Row r = scr.CursorRow();
  screen::Col c = scr.CursorCol();
  if (c > kLeftCol) {
    --c;
  } else if (r > kTopRow) {
    --r;
    c = kRightCol;
  }
  uint8_t attr = static_cast<uint8_t>(scr.Cell(r, c) >> 8);
  scr.PutCell(r, c, ' ', attr);
  row = r;
  col = c;
}

void SaveScreen(Session& s, SavedScreen& buffer) {
  const auto& cells = s.dev.screen->Cells();
  std::copy(cells.begin(), cells.end(), buffer.begin());
}

void LocalColor(Session& s, int fg, int bg) { s.dev.screen->SetColor(fg, bg); }
void LocalLocate(Session& s, screen::Row row, screen::Col col) { s.dev.screen->Locate(row, col); }

void LocalPrint(Session& s, const std::string& text, bool lineEnd) {
  s.dev.screen->Print(text);
  if (lineEnd) s.dev.screen->NewLine();
}

void LocalClear(Session& s) { s.dev.screen->ClearRegion(); }
void LocalBell(Session& s) { s.dev.screen->Bell(); }

void LocalPresent(Session& s) {
  if (s.dev.display) s.dev.display->Present(*s.dev.screen);
}

}  // namespace terminal
