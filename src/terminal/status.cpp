// The two local status lines, the key legend, and the minute accounting
// that runs with every status refresh.
#include "terminal/status.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/loop/clock.h"
#include "screen/screen.h"
#include "session/clock_text.h"
#include "session/switches.h"
#include "terminal/geometry.h"
#include "terminal/helpers.h"

namespace terminal {
namespace {

int16_t ClampMinutes(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
using std::chrono::minutes;

// Where a field of the status lines starts, and its colours.
struct Place {
  int row, col;
};
struct Pen {
  int fg, bg;
};
constexpr Pen kBlackOnGrey{.fg = 0, .bg = 7};      // the status lines' own
constexpr Pen kNodePen{.fg = 14, .bg = 4};         // yellow on red
constexpr Pen kBlinkingOnGrey{.fg = 16, .bg = 7};  // the sysop-next flag

// Writes text at a place, clipped at column last (80 unless told) so that
// a long text never runs into the next field, wraps into the next row or
// scrolls the screen. A NUL in the text (hosts that write C strings) shows
// as a blank.
void DrawAt(screen::Screen& scr, Place at, Pen pen, std::string_view text,
            int last = screen::Screen::kCols) {
  int col = std::max(at.col, 1);
  if (col > last) return;
  std::string shown(text.substr(0, static_cast<size_t>(last - col + 1)));
  std::replace(shown.begin(), shown.end(), '\0', ' ');
  scr.SetColor(pen.fg, pen.bg);
  scr.Locate(screen::Row(at.row), screen::Col(col));
  scr.Print(shown);
}

// A number clamped to what width columns hold, so that it never runs into
// the next field: 9999 and -999 for four.
long Fit(long v, int width) {
  long most = 1;
  for (int i = 0; i < width; ++i) most *= 10;
  return std::clamp(v, -(most / 10 - 1), most - 1);
}

// The last column of the texts on row 24: a blank before the minutes used.
constexpr int kTextEnd = 68;

void FillRow(screen::Screen& scr, int row) {
  DrawAt(scr, {.row = row, .col = 1}, kBlackOnGrey, std::string(screen::Screen::kCols, ' '));
}

// The node number in yellow on red at column 1; returns the next column.
int DrawNode(Session& s, screen::Screen& scr) {
  std::string node = std::to_string(s.NodeNumber);
  if (s.NodeNumber < 10) node += ' ';
  DrawAt(scr, {.row = 24, .col = 1}, kNodePen, node);
  return 1 + static_cast<int>(node.size());
}

// A minute count right-aligned to end in column 73, at most four columns.
void DrawMinutes(screen::Screen& scr, int row, minutes amount) {
  std::string text = std::to_string(Fit(static_cast<long>(amount.count()), 4));
  if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
  DrawAt(scr, {.row = row, .col = 74 - static_cast<int>(text.size())}, kBlackOnGrey, text);
}

// TimesOn in its picture format: digits with a thousands separator from
// 1000 up, and for 9 and below a sign position, the digits and a blank.
std::string TimesOnText(int n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  if (n <= 9) return (n < 0 ? "-" : " ") + digits + " ";
  if (n >= 1000) digits.insert(digits.size() - 3, ",");
  return digits;
}

// "Times On=" and "Up:Dn=" from column 27. The counts are shown whole when
// they end before column 58, else clamped to four columns each so that
// they never run into "HOME=Help".
std::string CountsText(const Session& s) {
  std::string times =
      "Times On=" + TimesOnText(static_cast<int>(std::max<long>(s.TimesOn, -9999))) + "  Up:Dn=";
  std::string counts = std::to_string(s.Uploads) + ":" + std::to_string(s.Downloads);
  constexpr size_t kRoom = 58 - 27;
  if (times.size() + counts.size() > kRoom)
    counts = std::to_string(Fit(s.Uploads, 4)) + ":" + std::to_string(Fit(s.Downloads, 4));
  return times + counts;
}

std::string Mark(int16_t flag) { return session::IsOn(flag) ? "Y" : "N"; }

bool PcBoardFiles(const Session& s) {
  return session::FamilyOf(s.DropFileType) == session::StatusFamily::kPcboard;
}

void DrawStatus(Session& s, screen::Screen& scr) {
  FillRow(scr, 24);
  int col = DrawNode(s, scr);
  std::string who = "(" + s.BaudRate;
  if (!session::IsLocal(s) && s.ErrorCorrected) who += "E";
  who += ") " + s.UserName;
  DrawAt(scr, {.row = 24, .col = col}, kBlackOnGrey, who, kTextEnd);
  int nameEnd = col + static_cast<int>(who.size()) - 1;

  std::string door = s.ProductName + s.ProductVersion;
  int doorCol = 79 - static_cast<int>(door.size());
  doorCol = doorCol >= 0 ? doorCol / 2 : (doorCol - 1) / 2;
  if (nameEnd >= doorCol) doorCol = nameEnd + 3;
  DrawAt(scr, {.row = 24, .col = doorCol}, kBlackOnGrey, door, kTextEnd);

  DrawMinutes(scr, 24, s.MinutesUsed);
  if (PcBoardFiles(s))
    DrawAt(scr, {.row = 24, .col = 74}, kBlinkingOnGrey, s.SysopNextFlag.substr(0, 1));
  DrawAt(scr, {.row = 24, .col = 75}, kBlackOnGrey, s.LogonTime.substr(0, 5));

  FillRow(scr, 25);
  DrawAt(scr, {.row = 25, .col = 1}, kBlackOnGrey, session::SendsAnsi(s) ? "G" : "A");
  // Each field keeps a blank before the next: the date eight columns, the
  // level four.
  DrawAt(scr, {.row = 25, .col = 3}, kBlackOnGrey, "(" + s.LastDate.substr(0, 8) + ")  ");
  DrawAt(scr, {.row = 25, .col = 15}, kBlackOnGrey,
         "Sec(0)=" + std::to_string(Fit(s.SecurityLevel, 4)));
  DrawAt(scr, {.row = 25, .col = 27}, kBlackOnGrey, CountsText(s));
  DrawAt(scr, {.row = 25, .col = 60}, kBlackOnGrey, "HOME=Help");
  DrawMinutes(scr, 25, s.MinutesLeft);
  DrawAt(scr, {.row = 25, .col = 75}, kBlackOnGrey, session::ClockText(s).substr(0, 5));
}

void DrawLegend(Session& s, screen::Screen& scr) {
  FillRow(scr, 24);
  FillRow(scr, 25);
  int col = DrawNode(s, scr);
  // CP437 arrows: 24 up, 25 down, 26 right, 27 left.
  const std::string up(1, '\x18'), down(1, '\x19'), right(1, '\x1a'), left(1, '\x1b');
  std::string keys = PcBoardFiles(s)
                         ? "ALT-N = NEXT   ALT-X = DOS    " + up + " = Time+   " + down +
                               " = Time-   " + right + " = Level+   " + left + " = Level-"
                         : " " + up + " = Add Time     " + down + " = Subtract Time     " + right +
                               " = Add Level     " + left + " = Subtract Level ";
  DrawAt(scr, {.row = 24, .col = col}, kBlackOnGrey, keys);
  DrawAt(scr, {.row = 25, .col = 1}, kBlackOnGrey,
         "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  "
         "F9=Display  F10=Chat");
  DrawAt(scr, {.row = 25, .col = 12}, kBlackOnGrey, Mark(s.PrinterOn));
  DrawAt(scr, {.row = 25, .col = 24}, kBlackOnGrey, Mark(s.PageBell));
  DrawAt(scr, {.row = 25, .col = 47}, kBlackOnGrey, Mark(s.CallerAlarm));
}

// Draws rows 24 and 25 with the region widened and the cursor hidden, then
// gives the session its region, colour and cursor back.
template <typename Draw>
void DrawBottomRows(Session& s, Draw draw) {
  screen::Screen& scr = *s.dev.screen;
  scr.SetRegion(kTopRow, kStatusBottom);
  scr.ShowCursor(false);
  draw(s, scr);
  scr.SetRegion(kTopRow, kSessionBottom);
  scr.SetColor(15, 0);
  scr.Locate(s.CursorRow, s.CursorCol);
  scr.ShowCursor(true);
}

}  // namespace

void AccountMinutes(Session& s) {
  const auto day = static_cast<int>(std::chrono::minutes{platform::kDay}.count());
  int now = session::MinuteOfDay(s);
  if (now < s.DoorStartMinute) now += day;  // the door ran past midnight
  s.NowMinute = ClampMinutes(now);
  s.DoorMinutes = session::Within16(minutes(now - s.DoorStartMinute));
  int used = now - s.LogonMinute;
  if (used < 0) used += day;
  s.MinutesUsed = session::Within16(minutes(used));
  minutes left = s.TimeLeft - s.TimeAdjust - s.DoorMinutes;
  s.MinutesLeft = session::Within16(left < minutes(1) ? minutes(0) : left);
}

void StatusLine(Session& s) {
  AccountMinutes(s);
  if (!session::DisplayShown(s)) return;
  session::SetLegendShown(s, false);
  DrawBottomRows(s, DrawStatus);
}

void StatusHelp(Session& s) {
  if (!session::LegendShown(s)) {
    session::SetLegendShown(s, true);
    if (session::DisplayShown(s)) DrawBottomRows(s, DrawLegend);
  } else {
    session::SetLegendShown(s, false);
    if (session::DisplayShown(s)) StatusLine(s);
  }
}

}  // namespace terminal
