// The filter and the ignore list as a visit and --sync use them: read from
// the files and settings, reported when they cannot be used, and the
// caller's words when a line is kept off.
#include "wall/moderation/moderation.h"

#include <cstdio>

#include "lintel/lintel.h"
#include "platform/base/errors.h"
#include "platform/base/text.h"
#include "platform/files/files.h"
#include "platform/loop/clock.h"
#include "session/clock_text.h"
#include "terminal/display.h"
#include "terminal/helpers.h"
#include "terminal/report.h"
#include "wall/base/listing.h"
#include "wall/base/settings.h"

namespace wall {
namespace {

const char* const kRefused = "Sorry, that line cannot be added to the wall.";

// A setting that cannot be used: the local screen (with a moment to read
// it when the sysop watches), LINTEL.ERR and standard error.
void Notice(Session& s, const std::string& text) {
  terminal::LogFailure(s, text + " ON " + session::DateText(s) + " AT " + session::ClockText(s), "",
                       text);
  lintel::ShowNotices(s, {text});
}

// Why a file named already failed, with the error's number.
std::string Reason(platform::RunError e) {
  e.path.clear();
  return platform::Describe(e);
}

std::string Stamp(Session& s) {
  platform::DateTime t = s.dev.clock->Now();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

}  // namespace

std::optional<WordFilter> LoadWordFilter(Session& s) {
  std::string path = WallSettingsOf(s).filter;
  if (path.empty()) return std::nullopt;
  std::optional<WordFilter> filter;
  auto failed =
      platform::Trap(0, [&] { filter = WordFilter::Parse(platform::ReadWholeFile(path)); });
  if (failed)
    Notice(s,
           "Filter: " + path + " cannot be read: " + Reason(*failed) + "; lines are not filtered");
  return filter;
}

std::optional<std::string> FilterMatch(Session& s, const WordFilter& filter,
                                       const std::string& line) {
  if (filter.Empty()) return std::nullopt;
  return filter.Match(terminal::ColorPass(s, line, 15, 0, false, false).visible);
}

void LogFiltered(Session& s, const std::string& from, const std::string& line,
                 const std::string& entry) {
  std::string path = WallSettingsOf(s).filterLog;
  if (path.empty()) return;
  std::string text = Stamp(s) + " " + from + ": " + ShownText(line, true) + " [" + entry + "]\r\n";
  auto failed = platform::Trap(0, [&] { platform::AppendFile(path, text); });
  if (failed) Notice(s, "Filter: the log " + path + " cannot be written: " + Reason(*failed));
}

bool RefuseCallerLine(Session& s, const std::optional<WordFilter>& filter,
                      const std::string& line) {
  if (!filter) return false;
  std::optional<std::string> entry = FilterMatch(s, *filter, line);
  if (!entry) return false;
  std::string alias = platform::TrimBlanks(s.Alias);
  std::string caller = alias.empty() ? platform::TrimBlanks(s.UserName) : alias;
  LogFiltered(s, "local (" + ShownText(caller, true) + ")", line, *entry);
  terminal::ShowText(s, kRefused, {.fg = 12, .centre = true});
  lintel::PressEnter(s);
  return true;
}

IgnoreList LoadIgnoreList(Session& s) {
  std::vector<std::string> bad;
  IgnoreList list = IgnoreList::Parse(WallSettingsOf(s).ibolIgnore, bad);
  for (const std::string& word : bad)
    Notice(s, "Inter-board wall: ibol_ignore \"" + word +
                  "\" is not an FTN address or pattern (21:3/100, 21:3/*, 21:*); left out");
  return list;
}

PostCheck LoadPostCheck(Session& s) { return {LoadIgnoreList(s), LoadWordFilter(s)}; }

Verdict CheckPost(Session& s, const PostCheck& check, const std::optional<ibol::Address>& board,
                  const std::string& boardName, const std::string& author,
                  const std::string& line) {
  if (board && check.ignore.Holds(*board)) return Verdict::kIgnored;
  if (!check.filter) return Verdict::kTaken;
  std::optional<std::string> entry = FilterMatch(s, *check.filter, line);
  if (!entry) return Verdict::kTaken;
  std::string from = board ? ibol::FormatAddress(*board) : "a board of no address";
  LogFiltered(s, from + " (" + ShownText(boardName, true) + ", " + ShownText(author, true) + ")",
              line, *entry);
  return Verdict::kFiltered;
}

}  // namespace wall
