// Reading and writing line drop files, the error trap of the readers and
// writers, and the clock values the readers fall back on.
#include <cstdlib>

#include "dropfiles/formats.h"
#include "platform/files/files.h"
#include "session/clock_text.h"

namespace dropfiles {

Failure TrapFailure(const Session& s, const platform::RunError& e) {
  return {.what = Failure::What::kTrapped, .error = Named(s, e)};
}

std::string OnDisk(const Session& s, const std::string& path) {
  return platform::ResolvePath(path, s.DropFileWritten);
}

std::string WrittenPath(const Session& s) {
  return s.DropFileWritten.empty() ? s.DropFilePath : s.DropFileWritten;
}

platform::RunError Named(const Session& s, platform::RunError e) {
  if (e.path.empty()) return e;
  std::string what;
  if (e.path == OnDisk(s, s.DropFilePath) || e.path == s.DropFilePath) {
    // The drop file itself, unless a reader took a file beside it (the
    // DOOR.SYS beside a USERINFO.DAT) under its name.
    bool itself = !s.DropFileWritten.empty() && Upper(s.DropFileWritten) == s.DropFilePath;
    what = itself ? s.DropFileNamedBy : "a file beside " + s.DropFileNamedBy;
    if (itself) e.path = s.DropFileWritten;
  } else if (!s.PcbDatPath.empty() && e.path == OnDisk(s, s.PcbDatPath)) {
    what = std::getenv("PCBDAT") ? "PCBOARD.DAT, named by PCBDAT"
                                 : "PCBOARD.DAT, beside " + s.DropFileNamedBy;
  } else if (!s.UsersFilePath.empty() && e.path == OnDisk(s, s.UsersFilePath)) {
    what = "the USERS file named on line 29 of PCBOARD.DAT";
  } else {
    what = "a file beside " + s.DropFileNamedBy;
  }
  if (s.DropFileNamedBy.empty()) return e;
  e.detail = e.detail.empty() ? what : what + ", " + e.detail;
  return e;
}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kCtrlZ = '\x1A';

// The text of the file without what belongs to no line: a leading UTF-8
// byte-order mark, and a Ctrl-Z at the start of a line or at the very end
// with anything after it (DOS took it as the end of the file). The form
// notes both and the line end of the first line.
std::string HostText(std::string data, LineForm& form) {
  if (data.starts_with(kByteOrderMark)) {
    form.ByteOrderMark = true;
    data.erase(0, kByteOrderMark.size());
  }
  for (size_t z = data.find(kCtrlZ); z != std::string::npos; z = data.find(kCtrlZ, z + 1)) {
    bool lineStart = z == 0 || data[z - 1] == '\n' || data[z - 1] == '\r';
    if (lineStart || z + 1 == data.size()) {
      form.CtrlZ = true;
      data.resize(z);
      break;
    }
  }
  size_t end = data.find_first_of("\r\n");
  if (end != std::string::npos) {
    form.LineEnd = data.compare(end, 2, "\r\n") == 0 ? "\r\n" : data.substr(end, 1);
  }
  return data;
}

}  // namespace

Result<Lines> ReadLines(const Session& s, const std::string& path, const LineKind& kind,
                        LineForm* form) {
  if (Status there = CheckDropFile(s, path, kind.location); !there.Ok()) return there.Failed();
  Lines lines(static_cast<size_t>(kind.capacity) + 1);
  LineForm read;
  Status done = Trapped(s, kind.readLocation, [&] {
    platform::TextReader file(HostText(platform::ReadWholeFile(OnDisk(s, path)), read));
    while (!file.AtEnd()) {
      std::string line = file.ReadLine();
      if (read.Count + 1 < lines.size()) {
        lines[++read.Count] = kind.trim ? TrimBlanksAndTabs(line) : line;
      } else {
        read.Extra.push_back(line);
      }
    }
  });
  if (!done.Ok()) return done.Failed();
  if (read.Count < static_cast<size_t>(kind.minimum))
    return DropFileUnreadable(s, platform::ErrorCode::kInputPastEnd, kind.location);
  if (form) *form = read;
  return lines;
}

Status WriteLines(const Session& s, const std::string& path, Lines lines, int location) {
  const LineForm& form = s.DropForm;
  if (form.Count > 0) {
    lines.resize(form.Count + 1);
    lines.insert(lines.end(), form.Extra.begin(), form.Extra.end());
  }
  std::string text = form.ByteOrderMark ? std::string(kByteOrderMark) : "";
  for (size_t n = 1; n < lines.size(); ++n) text += lines[n] + form.LineEnd;
  if (form.CtrlZ) text += kCtrlZ;
  // The host needs its drop file back even from a full disk.
  return Trapped(s, location, [&] { platform::ReplaceOrRewriteFile(OnDisk(s, path), text); });
}

Failure DropFileUnreadable(const Session& s, platform::ErrorCode code, int location) {
  platform::RunError e(code, static_cast<int16_t>(location), "cut short");
  e.path = s.DropFilePath;
  return DropFileUnreadable(s, e);
}

Failure DropFileUnreadable(const Session& s, const platform::RunError& e) {
  return {.what = Failure::What::kUnreadable,
          .error = Named(s, e),
          .message = "Error reading System File!!"};
}

const std::string& KeptLine(const Session& s, size_t n) {
  static const std::string kEmpty;
  return n < s.KeptLines.size() ? s.KeptLines[n] : kEmpty;
}

std::string NumberBack(const Session& s, size_t n, long value) {
  const std::string& kept = KeptLine(s, n);
  double v = NumberValue(kept);
  bool clamped = (value == INT16_MAX && v > INT16_MAX) || (value == INT16_MIN && v < INT16_MIN) ||
                 (value == INT32_MAX && v > INT32_MAX) || (value == INT32_MIN && v < INT32_MIN);
  return clamped ? kept : std::to_string(value);
}

void SetStartTime(Session& s) {
  s.LogonTime = Left(session::ClockText(s), 5);
  s.LogonMinute = TimeToMinute(s.LogonTime);
}

std::string TodayShort(Session& s) {
  std::string date = session::DateText(s);  // MM-DD-YYYY
  return Left(date, 6) + Right(date, 2);
}

}  // namespace dropfiles
