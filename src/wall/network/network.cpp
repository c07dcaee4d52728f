// The inter-board wall's settings, its reports, and the post of a line
// added here.
#include "wall/network/network.h"

#include <algorithm>
#include <chrono>

#include "ibol/post.h"
#include "lintel/lintel.h"
#include "platform/base/errors.h"
#include "platform/base/text.h"
#include "platform/files/files.h"
#include "platform/loop/clock.h"
#include "platform/loop/signals.h"
#include "session/clock_text.h"
#include "terminal/display.h"
#include "terminal/helpers.h"
#include "terminal/report.h"
#include "wall/base/settings.h"
#include "wall/store/store.h"

namespace wall {
namespace {

const char* const kPrefix = "Inter-board wall: ";

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The session clock's local time as seconds since 1970, as JAM stores
// times made locally.
uint32_t LocalSeconds(Session& s) {
  platform::DateTime t = s.dev.clock->Now();
  const std::chrono::days days{DaysFromCivil(t.year, t.month, t.day)};
  return static_cast<uint32_t>((days + platform::SinceMidnight(t)).count());
}

}  // namespace

std::optional<Network> NetworkOf(Session& s, bool report) {
  WallSettings set = WallSettingsOf(s);
  if (set.ibolJam.empty() && set.ibolAddress.empty() && set.ibolSource.empty()) return std::nullopt;
  std::string why;
  std::optional<ibol::Address> address = ibol::ParseAddress(set.ibolAddress);
  if (set.ibolJam.empty()) {
    why = "SCRAWL.INI has no ibol_jam (the echo area's JAM base)";
  } else if (set.ibolAddress.empty()) {
    why = "SCRAWL.INI has no ibol_address (this board's FTN address)";
  } else if (!address) {
    why = "ibol_address \"" + set.ibolAddress + "\" is not an FTN address (zone:net/node.point)";
  }
  if (!why.empty()) {
    if (report) NetworkNotice(s, why + "; the wall stays local");
    return std::nullopt;
  }
  std::string source = set.ibolSource.empty() ? platform::TrimBlanks(s.BBSName) : set.ibolSource;
  return Network{set.ibolJam, *address, source};
}

void NetworkNotice(Session& s, const std::string& text) {
  std::string line = kPrefix + text;
  terminal::LogFailure(s, line + " ON " + session::DateText(s) + " AT " + session::ClockText(s), "",
                       line);
  lintel::ShowNotices(s, {line});
}

ibol::LockRetry LockWait(Session& s, platform::Duration wait) {
  const platform::Timer end{s.dev.clock->Time() + wait, "lock wait"};
  return [&s, end] {
    lintel::LeaveIfPending(s);  // a hang-up or a signal ends the visit, as in every wait
    if (platform::HangupReceived() || platform::TerminateReceived()) return false;
    if (end.RunOut(s.dev.clock->Time())) return false;
    terminal::WaitTurn(s, {s.dev.clock->Time() + kLockRetry, "lock retry"});
    return true;
  };
}

std::optional<PostOf> PostFor(Session& s, const std::string& line) {
  std::optional<Network> net = NetworkOf(s, false);
  if (!net) return std::nullopt;
  // Colour codes are this door's own: other boards get the words alone.
  std::string text =
      platform::TrimBlanks(terminal::ColorPass(s, line, 15, 0, false, false).visible);
  if (text.empty()) return std::nullopt;  // an empty entry is no post
  std::string author = platform::TrimBlanks(s.Alias).empty() ? platform::TrimBlanks(s.UserName)
                                                             : platform::TrimBlanks(s.Alias);
  return PostOf{LocalSeconds(s), ibol::FormatAddress(net->address), author, net->source, text};
}

}  // namespace wall
