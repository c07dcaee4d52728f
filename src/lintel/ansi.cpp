// ANSI detection: a cursor-position request to the caller's terminal, and
// with it whether that terminal decodes UTF-8.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lintel/lintel.h"
#include "platform/loop/clock.h"
#include "platform/loop/line.h"
#include "session/switches.h"
#include "terminal/helpers.h"
#include "terminal/serial.h"

namespace lintel {
namespace {

using platform::Duration;
using platform::TimePoint;

constexpr Duration kProbe{2000};
// Room for a UTF-8 answer that comes late, beyond twice the time the first
// answer took.
constexpr Duration kLateAnswer{250};
constexpr Duration kLateAnswerCap{1000};
// "ä": one column on a terminal that decodes UTF-8, two on one that shows
// each byte (and of the same width everywhere, unlike "é").
constexpr std::string_view kWide = "\xc3\xa4";

struct Position {
  int row, col;
};

// The cursor-position reports (ESC [ row ; col R) in bytes, in order.
std::vector<Position> Reports(std::string_view bytes) {
  std::vector<Position> found;
  for (size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 1)) {
    size_t i = at + 2;
    int field = 0, value = 0, digits = 0, row = 0;
    for (; i < bytes.size() && digits < 4; ++i) {
      char c = bytes[i];
      if (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        ++digits;
      } else if (c == ';' && field == 0 && digits > 0) {
        field = 1;
        row = value;
        value = digits = 0;
      } else {
        break;
      }
    }
    if (field == 1 && digits > 0 && i < bytes.size() && bytes[i] == 'R')
      found.push_back({row, value});
  }
  return found;
}

// Reads what the caller sends into got until the time `until` or until
// `reports` position reports are in; ends early when the door must leave.
// The bytes also pass the caller's sequence skipper, so that the rest of a
// report cut by the end of the wait is dropped by GetInput.
void Collect(Session& s, std::string& got, TimePoint until, size_t reports) {
  const platform::Timer probe{until, "probe"};
  for (;;) {
    while (terminal::ComCharReady(s)) {
      const auto c = static_cast<char>(terminal::ComReadChar(s));
      got += c;
      s.CallerSequences.Skips(c, s.dev.clock->Time());
    }
    TakeCarrierEvent(s);
    if (Reports(got).size() >= reports || terminal::LeavePending(s)) return;
    if (probe.RunOut(s.dev.clock->Time())) return;
    terminal::WaitTurn(s, probe);
  }
}

// Whether the probe also asks about UTF-8: only when the settings leave the
// charset to it.
bool AsksUtf8(Session& s) { return s.Settings.charset == session::Charset::kAuto; }

// Sends the wide character and a position request after the answer in got;
// collects the second answer within `until`, or within one more round trip
// of the first answer's time.
void AskUtf8(Session& s, std::string& got, TimePoint sentAt, TimePoint until) {
  const TimePoint asked = s.dev.clock->Time();
  terminal::ComSendString(s, std::string(kWide) + s.EscChar + "[6n");
  Collect(s, got, until, 2);
  if (Reports(got).size() >= 2) return;
  const Duration trip = asked - sentAt;
  Collect(s, got, std::min(asked + 2 * trip + kLateAnswer, until + kLateAnswerCap), 2);
}

// Turns translation on when the wide character took one column, and blanks
// the columns it took (two when the second answer never came), leaving the
// cursor where the first answer put it.
void SettleUtf8(Session& s, const std::string& got) {
  std::vector<Position> at = Reports(got);
  bool one = at.size() >= 2 && at[1].row == at[0].row && at[1].col == at[0].col + 1;
  if (one) terminal::ComSetUtf8(s, true);
  if (at.empty()) {
    // No answer told where the character went: two columns back from
    // where it left the cursor.
    terminal::ComSendString(s, "\b\b  \b\b");
    return;
  }
  std::string home =
      s.EscChar + "[" + std::to_string(at[0].row) + ";" + std::to_string(at[0].col) + "H";
  terminal::ComSendString(s, home + (one ? " " : "  ") + home);
}

// DOOR32.SYS said ANSI: one round trip, a request before and after the
// wide character, asks only about UTF-8.
void DetectUtf8(Session& s) {
  terminal::ComFlush(s);
  terminal::ComSendString(s, s.EscChar + "[6n" + std::string(kWide) + s.EscChar + "[6n");
  std::string got;
  Collect(s, got, s.dev.clock->Time() + kProbe, 2);
  LeaveIfPending(s);
  SettleUtf8(s, got);
  terminal::ComFlush(s);
}

}  // namespace

// Sends a blank and ESC [6n, waits two seconds, and takes any "[" among the
// bytes received as the answer of an ANSI terminal (an echo counts too).
// When a position report comes within the wait and the charset is left to
// the probe, the wide character and a second request follow it: a cursor
// that moved one column is a UTF-8 terminal's. Bytes that come after the
// wait stay for GetInput.
void DetectAnsi(Session& s) {
  if (session::IsLocal(s)) {
    session::SetSendsAnsi(s, true);
    return;
  }
  // DOOR32.SYS told the caller's emulation: the host has asked already.
  if (s.Emulation >= 0) {
    if (s.Emulation >= 1 && AsksUtf8(s)) DetectUtf8(s);
    return;
  }
  terminal::ComFlush(s);
  terminal::ComSendString(s, " ");
  terminal::ComSendString(s, s.EscChar + "[6n");
  terminal::LocalPresent(s);
  const TimePoint sentAt = s.dev.clock->Time();
  const TimePoint end = sentAt + kProbe;
  std::string got;
  Collect(s, got, end, AsksUtf8(s) ? 1 : SIZE_MAX);
  bool asked = AsksUtf8(s) && !Reports(got).empty() && !terminal::LeavePending(s);
  if (asked) AskUtf8(s, got, sentAt, end);
  Collect(s, got, end, SIZE_MAX);  // the wait runs its full length
  LeaveIfPending(s);               // the wait ends early on a hang-up or a signal
  if (asked) SettleUtf8(s, got);
  if (got.find('[') != std::string::npos) {
    session::SetSendsAnsi(s, true);
    terminal::ComFlush(s);
  }
}

}  // namespace lintel
