// The watchdogs of the waiting loop: keyboard time-out, time limit and the
// port re-open of an idle serial line; and the end of a visit whose carrier
// went.
#include <chrono>
#include <string>

#include "lintel/lintel.h"
#include "platform/base/errors.h"
#include "platform/loop/line.h"
#include "platform/loop/signals.h"
#include "session/switches.h"
#include "terminal/display.h"
#include "terminal/helpers.h"
#include "terminal/screen_ops.h"
#include "terminal/serial.h"

namespace lintel {
namespace {

using std::chrono::seconds;

constexpr seconds kKeyboardTimeout{300};

// "Keyboard timeout after 5.0 minutes . . .": whole minutes with a leading
// blank, a point, then the remaining seconds as hundredths of a minute.
std::string TimeoutMessage() {
  const auto minutes = std::chrono::floor<std::chrono::minutes>(kKeyboardTimeout);
  const seconds rest = kKeyboardTimeout - minutes;
  return "Keyboard timeout after " + std::to_string(minutes.count()) + "." +
         std::to_string(rest.count() * 100 / 60) + " minutes . . .";
}

// The idle port is re-opened unless the session is local and its speed
// says so, and only where closing the line does not hang the caller up.
bool ReopensWhenIdle(Session& s) {
  bool remote = !session::IsLocal(s) || s.BaudRate != "LOCAL";
  return remote && terminal::ComSurvivesReopen(s);
}

// Time since the caller's last key, counted across midnight so that a
// caller who stops typing just before it still times out. A key time not
// yet set starts now.
seconds IdleTime(Session& s, platform::DaySeconds& keyTime) {
  if (keyTime < seconds{1}) keyTime = terminal::SecondsNow(s);
  return platform::DaySpan(keyTime, terminal::SecondsNow(s));
}

// Closes and opens the port again, as start-up opened it; a port that
// cannot be opened or has no carrier afterwards is a lost carrier.
void ReopenPort(Session& s) {
  s.CarrierLoss.Disarm();
  terminal::ComClose(s);
  terminal::Delay(s, seconds{2});
  const bool open =
      !terminal::ComTryOpen(s, {.port = s.ComPort, .handshake = platform::Handshake::kBoth});
  if (open && terminal::ComCarrierLost(s) == 0) {
    s.CarrierLoss.Arm();
    session::SetLocal(s, false);
    return;
  }
  CarrierLost(s);
}

}  // namespace

// An idle serial line is closed and opened again at each pass inside these
// spans of idle time, both ends included; after them the next thing the
// idle time brings is the keyboard time-out.
IdlePlan PlanIdle(seconds idle, bool reopens) {
  struct Window {
    seconds from, to;
  };
  constexpr Window kReopenWindows[] = {{seconds{50}, seconds{55}}, {seconds{110}, seconds{115}}};
  const IdlePlan timeOut{false, kKeyboardTimeout + seconds{1}};
  if (!reopens) return timeOut;
  for (const Window& w : kReopenWindows) {
    // Inside a window every pass re-opens again.
    if (idle >= w.from && idle <= w.to) return {true, idle + seconds{1}};
    if (idle < w.from) return {false, w.from};
  }
  return timeOut;
}

void CheckTime(Session& s, platform::DaySeconds& keyTime) {
  const seconds idle = IdleTime(s, keyTime);
  if (idle > kKeyboardTimeout) {
    terminal::NewLines(s, 2);
    terminal::ShowText(s, TimeoutMessage(), {.fg = 12, .beep = true, .centre = true});
    terminal::Delay(s, seconds{3});
    ExitDoor(s, Farewell::kShow);
  }
  if (s.MinutesLeft < std::chrono::minutes(2)) {
    terminal::NewLines(s, 1);
    terminal::ShowText(s, "Sorry, but your time has expired!",
                       {.fg = 12, .beep = true, .centre = true});
    ExitDoor(s, Farewell::kShow);
  }
  terminal::LocalLocate(s, s.CursorRow, s.CursorCol);
  if (PlanIdle(idle, ReopensWhenIdle(s)).reopen) ReopenPort(s);
}

platform::DaySeconds NextCheckTime(Session& s, platform::DaySeconds keyTime) {
  const IdlePlan plan = PlanIdle(IdleTime(s, keyTime), ReopensWhenIdle(s));
  return platform::DayAfter(keyTime, plan.next);
}

void LeaveIfPending(Session& s) {
  terminal::LookAtLine(s);
  if (!terminal::LeavePending(s)) return;
  if (platform::TerminateReceived() && !platform::HangupReceived()) ExitDoor(s, Farewell::kSkip);
  CarrierLost(s);
}

void TakeCarrierEvent(Session& s) {
  if (s.CarrierLoss.Take()) CarrierLost(s);
}

// The line is gone: a note on the local screen, then the write-back
// without farewell texts.
void CarrierLost(Session& s) {
  s.CarrierLoss.Disarm();
  if (session::DisplayShown(s)) {
    terminal::ClearScreen(s, 0);
    terminal::LocalColor(s, 12, 0);
    terminal::LocalLocate(s, screen::Row(10), screen::Col(20));
    terminal::LocalPrint(s, "Carrier lost ...", false);
    terminal::LocalColor(s, 11, 0);
    terminal::LocalPrint(s, " Loading " + s.BBSName, true);
  }
  // Nothing more goes to a dead line. The port is given back here rather
  // than by turning the session local, so the write-back still tells the
  // host's port (DORINFOx.DEF would say COM0).
  terminal::ComClose(s);
  ExitDoor(s, Farewell::kSkip);
}

}  // namespace lintel
