// GTUSER.BBS: one line of words; read at start, never written back. The
// port and node come from the configuration file (GetSys).
#include <algorithm>
#include <chrono>

#include "dropfiles/formats.h"
#include "platform/loop/clock.h"
#include "session/clock_text.h"
#include "session/switches.h"

namespace dropfiles {
namespace {

using platform::ErrorCode::kIllegalFunctionCall;

// 1-based position of the next space from start, 0 when there is none.
size_t SpaceFrom(const std::string& line, size_t start) {
  if (start > line.size()) return 0;
  size_t at = line.find(' ', start - 1);
  return at == std::string::npos ? 0 : at + 1;
}

// Security level from the line's first character: z..a 1..26, Z..A
// 27..52, 9..0 53..62, anything else 63.
int32_t LevelOf(char c) {
  if (c >= 'a' && c <= 'z') return 123 - c;
  if (c >= 'A' && c <= 'Z') return 117 - c;
  if (c >= '0' && c <= '9') return 110 - c;
  return 63;
}

// Words 1 to 8, each between two spaces; the seventh space is looked for
// from two characters after the sixth. A missing space leaves a word
// without an end: an illegal text position.
std::vector<std::string> Words(const std::string& line) {
  size_t p[10] = {};
  p[1] = SpaceFrom(line, 1);
  for (int k = 2; k <= 9; ++k) p[k] = SpaceFrom(line, p[k - 1] + (k == 7 ? 2 : 1));
  for (int k = 1; k <= 9; ++k) {
    if (p[k] == 0) throw platform::RunError(kIllegalFunctionCall);
  }
  std::vector<std::string> words(9);
  for (int k = 1; k <= 8; ++k) {
    if (p[k + 1] < p[k]) throw platform::RunError(kIllegalFunctionCall);
    words[k] = TrimBlanks(Mid(line, p[k], p[k + 1] - p[k]));
  }
  return words;
}

void SetSpeed(Session& s, const std::string& word) {
  size_t comma = word.find(',');
  if (comma != std::string::npos) {
    s.PortSpeed = TrimLeft(word.substr(0, comma));
    s.BaudRate = TrimRight(word.substr(comma + 1));
  } else {
    s.BaudRate = word;
  }
  if (Contains(word, "LOCAL")) s.BaudRate = "LOCAL";
}

}  // namespace

Status ReadGtuser(Session& s) {
  s.DropFileType = DropKind::kGtuser;
  Result<Lines> read = ReadLines(s, s.DropFilePath, {1, 1, kWhereGtuser, kWhereGtuserRead});
  if (!read.Ok()) return read.Failed();
  const std::string& line = (*read)[1];
  std::vector<std::string> w;
  Status split = Trapped(s, kWhereGtuserWords, [&] { w = Words(line); });
  if (!split.Ok()) return split;
  s.SecurityLevel = LevelOf(line[0]);
  s.FirstName = w[1];
  s.LastName = w[2] == ";" ? " " : w[2];
  s.UserName = s.FirstName + " " + s.LastName;
  SetSpeed(s, w[4]);
  if (w[5] == "ANSI") session::SetInColour(s, true);
  s.LastDate = w[6];
  s.LogonTime = Right(line, 5);
  s.LogonMinute = TimeToMinute(s.LogonTime);
  session::SetDisplayShown(s, true);
  // Minutes left: the smaller limit less the minutes since logon (across
  // midnight too).
  int elapsed = session::MinuteOfDay(s) - s.LogonMinute;
  if (elapsed < 0) elapsed += static_cast<int>(std::chrono::minutes{platform::kDay}.count());
  int limit = std::min<int>(Number16(w[7]), Number16(w[8]));
  s.TimeLeft = minutes(Clamp16(limit - elapsed));
  return Done{};
}

}  // namespace dropfiles
