// The sysop's function keys while the door waits for input.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "lintel/input_state.h"
#include "lintel/lintel.h"
#include "platform/loop/pc_keys.h"
#include "screen/screen.h"
#include "session/switches.h"
#include "terminal/geometry.h"
#include "terminal/helpers.h"
#include "terminal/status.h"

namespace lintel {
namespace {

// F3, F4 and F7: a switch for the host, shown in the key legend; read
// and set through the switch's own pair.
void ToggleSwitch(Session& s, bool (*on)(const Session&), void (*set)(Session&, bool)) {
  set(s, !on(s));
  session::SetLegendShown(s, false);
  terminal::StatusHelp(s);
}

// Alt-X and Alt-N: the PCBoard "sysop next" request, set or cleared.
void SysopNext(Session& s, const char* mark) {
  if (session::FamilyOf(s.DropFileType) == session::StatusFamily::kPcboard)
    s.SysopNextFlag = s.SysopNextFlag == mark ? " " : mark;
  if (session::DisplayShown(s)) terminal::StatusLine(s);
}

// F9: the local display off (blank, cursor hidden) or on again with fresh
// status lines; what the caller sees does not change.
void ToggleDisplay(Session& s) {
  screen::Screen& scr = *s.dev.screen;
  if (!session::DisplayShown(s)) {
    session::SetDisplayShown(s, true);
    scr.SetRegion(terminal::kTopRow, terminal::kStatusBottom);
    scr.Locate(terminal::kStatusTop, terminal::kLeftCol);
    scr.ShowCursor(true);
    uint8_t bar = screen::PackAttr(0, 7);
    for (screen::Row row = terminal::kStatusTop; row <= terminal::kStatusBottom; ++row)
      for (screen::Col col = terminal::kLeftCol; col <= terminal::kRightCol; ++col)
        scr.PutCell(row, col, ' ', bar);
    scr.SetColor(7, 0);
    scr.SetRegion(terminal::kTopRow, terminal::kSessionBottom);
    scr.Locate(terminal::kTopRow, terminal::kLeftCol);
    scr.ShowCursor(true);
    terminal::StatusLine(s);
  } else {
    session::SetDisplayShown(s, false);
    scr.SetRegion(terminal::kTopRow, terminal::kStatusBottom);
    scr.SetColor(7, 0);
    scr.Locate(terminal::kTopRow, terminal::kLeftCol);
    scr.ShowCursor(false);
    scr.ClearAll();
  }
}

// The adjustments have no limit of their own; the fields' widths clamp them.
void AdjustTime(Session& s, std::chrono::minutes change) {
  s.TimeAdjust = session::Within16(s.TimeAdjust + change);
  terminal::StatusLine(s);
}

void AdjustLevel(Session& s, int step) {
  s.SecurityLevel = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{s.SecurityLevel} + step, INT32_MIN, INT32_MAX));
  terminal::StatusLine(s);
}

constexpr uint16_t Key(char scan) { return platform::ExtendedKeyCode(scan); }

// F3 to F10: the switches, the shell, the farewell and the chat. Nothing
// when the key is none of them.
std::optional<SysopAction> FunctionKey(Session& s, uint16_t code) {
  switch (code) {
    case Key(platform::kF3):
      ToggleSwitch(s, session::PrinterLogged, session::SetPrinterLogged);
      return SysopAction::kNone;
    case Key(platform::kF4):
      ToggleSwitch(s, session::PageBellRings, session::SetPageBellRings);
      return SysopAction::kNone;
    case Key(platform::kF5):
      // Hosts may run the door on the caller's own terminal and still call
      // the session local: a shell runs only where the sysop turned it on.
      if (s.Settings.sysopShell) return SysopAction::kShell;
      terminal::LocalBell(s);
      return SysopAction::kNone;
    case Key(platform::kF7):
      ToggleSwitch(s, session::CallerAlarmOn, session::SetCallerAlarmOn);
      return SysopAction::kNone;
    case Key(platform::kF8):
      ExitDoor(s, Farewell::kShow);
    case Key(platform::kF9):
      ToggleDisplay(s);
      return SysopAction::kNone;
    case Key(platform::kF10):
      return session::InChat(s) ? SysopAction::kNone : SysopAction::kChat;
    default:
      return std::nullopt;
  }
}

// Home, the arrows, Alt-X and Alt-N: the status line's legend, the
// caller's time and level, the "sysop next" mark. True when the key was
// one of them.
bool StatusKey(Session& s, uint16_t code) {
  switch (code) {
    case Key(platform::kHome):
      terminal::StatusHelp(s);
      return true;
    case Key(platform::kUp):
      AdjustTime(s, std::chrono::minutes(-5));  // five more minutes
      return true;
    case Key(platform::kDown):
      AdjustTime(s, std::chrono::minutes(5));  // five fewer
      return true;
    case Key(platform::kLeft):
      AdjustLevel(s, -1);
      return true;
    case Key(platform::kRight):
      AdjustLevel(s, 1);
      return true;
    case Key(platform::kAltX):
      SysopNext(s, "X");
      return true;
    case Key(platform::kAltN):
      SysopNext(s, "N");
      return true;
    default:
      return false;
  }
}

}  // namespace

SysopAction HandleSysopKey(Session& s) {
  const auto code = static_cast<uint16_t>(s.KeyCode);
  if (std::optional<SysopAction> action = FunctionKey(s, code)) return *action;
  if (StatusKey(s, code)) return SysopAction::kNone;
  // ESC ends a chat.
  if (code == 0x001B && session::InChat(s)) return SysopAction::kEnd;
  return SysopAction::kNone;
}

}  // namespace lintel
