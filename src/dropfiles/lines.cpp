// Reading and writing line drop files, the error trap of the readers and
// writers, and the clock values the readers fall back on.
#include "dropfiles/formats.h"
#include "platform/files.h"
#include "terminal/helpers.h"
#include "terminal/report.h"

namespace dropfiles {

void TrapFailure(Session& s, int code, int location) { terminal::ReportError(s, code, location); }

Lines ReadLines(Session& s, const std::string& path, int capacity, int location, int readLocation,
                bool trim) {
  CheckDropFile(s, path, location);
  Lines lines(static_cast<size_t>(capacity) + 1);
  Trapped(s, readLocation, [&] {
    platform::TextReader file = platform::TextReader::Open(platform::ResolvePath(path));
    for (size_t n = 1; n < lines.size() && !file.AtEnd(); ++n) {
      std::string line = file.ReadLine();
      lines[n] = trim ? Trim(line) : line;
    }
  });
  return lines;
}

void WriteLines(Session& s, const std::string& path, const Lines& lines, int location) {
  std::string text;
  for (size_t n = 1; n < lines.size(); ++n) text += lines[n] + "\r\n";
  Trapped(s, location, [&] { platform::ReplaceFile(platform::ResolvePath(path), text); });
}

const std::string& KeptLine(const Session& s, size_t n) {
  static const std::string kEmpty;
  return n < s.KeptLines.size() ? s.KeptLines[n] : kEmpty;
}

void SetStartTime(Session& s) {
  s.LogonTime = Left(terminal::ClockText(s), 5);
  s.LogonMinute = TimeToMinute(s.LogonTime);
}

std::string TodayShort(Session& s) {
  std::string date = terminal::DateText(s);  // MM-DD-YYYY
  return Left(date, 6) + Right(date, 2);
}

}  // namespace dropfiles
