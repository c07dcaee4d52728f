// Display files: sent as they are, page by page for plain files, in one
// piece for files that position the cursor themselves.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "lintel/lintel.h"
#include "platform/base/errors.h"
#include "platform/base/text.h"
#include "platform/files/files.h"
#include "session/switches.h"
#include "terminal/display.h"
#include "terminal/helpers.h"
#include "terminal/report.h"
#include "terminal/screen_ops.h"
#include "terminal/serial.h"

namespace lintel {
namespace {

// Location number of a failure to read a display file.
constexpr int kReadLocation = 2005;

constexpr int kPageLines = 21;

// The next line of text at pos, without its end (CR LF, a lone CR or a lone
// LF); pos moves past the end.
std::string_view NextLine(const std::string& text, size_t& pos) {
  size_t end = pos;
  while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
  std::string_view line(text.data() + pos, end - pos);
  pos = end;
  if (pos < text.size() && text[pos] == '\r') ++pos;
  if (pos < text.size() && text[pos] == '\n') ++pos;  // alone or after the CR
  return line;
}

// A file that moves the cursor (ESC [A, [B, [C, [D) or saves its position
// (ESC [S, or [s, the lines being compared in upper case). A count before
// the letter does not count. No sequence spans a line end, so the whole
// text is scanned at once.
bool Positioned(const std::string& text) {
  for (size_t at = text.find("\x1b["); at != std::string::npos; at = text.find("\x1b[", at + 1)) {
    if (at + 2 >= text.size()) break;
    char c = static_cast<char>(text[at + 2] & ~0x20);  // upper case of a letter
    if (c == 'A' || c == 'B' || c == 'C' || c == 'D' || c == 'S') return true;
  }
  return false;
}

// The offset of the next c in text from at, or its size when none.
size_t Next(const std::string& text, char c, size_t at) {
  size_t hit = text.find(c, at);  // a memchr
  return hit == std::string::npos ? text.size() : hit;
}

// Drops every line end (CR LF, a lone CR or a lone LF) in place and returns
// how many there were. Each line moves at once, between two hits.
size_t JoinLines(std::string& text) {
  const size_t size = text.size();
  size_t lines = 0, out = 0, at = 0;
  size_t cr = Next(text, '\r', 0), lf = Next(text, '\n', 0);
  while (at < size) {
    size_t end = std::min(cr, lf);
    if (out != at) std::memmove(text.data() + out, text.data() + at, end - at);
    out += end - at;
    if (end == size) break;
    ++lines;
    at = end + 1;
    if (text[end] == '\r' && at < size && text[at] == '\n') ++at;
    // Each is looked for again only once passed, so a file without one of
    // them is not scanned to its end for every line.
    if (cr < at) cr = Next(text, '\r', at);
    if (lf < at) lf = Next(text, '\n', at);
  }
  text.resize(out);
  return lines;
}

// Sends the file in one piece: every CR and LF belongs to a line end, so
// joining the lines is dropping them. Done in place, so a large file is
// held once. The caller gets it first; the local mirror follows.
void ShowWhole(Session& s, std::string& text) {
  const bool lastEnded = !text.empty() && (text.back() == '\r' || text.back() == '\n');
  size_t lines = JoinLines(text);
  if (!text.empty() && !lastEnded) ++lines;  // a last line without its end
  text += '\0';
  if (!session::IsLocal(s)) {
    terminal::ComSendString(s, text);
    // The caller's screen first: the local one is megabytes of work too,
    // which would hold up the last of the queue.
    terminal::ComDrain(s);
  }
  if (session::DisplayShown(s)) {
    terminal::WriteConsole(s, std::string_view(text).substr(0, text.size() - 1));
    terminal::WriteConsole(s, "\r\n");
  }
  s.CursorRow = screen::Row(static_cast<int>(std::min<size_t>(lines, INT16_MAX)));
}

// Line by line, 21 lines a page; each line goes to the caller with its own
// send, so a hang-up stops the file at the line it happened in.
void ShowPages(Session& s, const std::string& text) {
  std::string out;  // reused for every line
  int page = 1;
  for (size_t pos = 0; pos < text.size();) {
    std::string_view line = NextLine(text, pos);
    if (session::DisplayShown(s)) {
      terminal::LocalColor(s, 15, 0);
      terminal::WriteConsole(s, line);
      terminal::WriteConsole(s, "\r\n");
    }
    if (!session::IsLocal(s)) {
      out.assign(line);
      out.append(std::string_view("\0\r\n", 3));
      terminal::ComSendString(s, out);
    }
    if (s.CursorRow < screen::Row(INT16_MAX)) ++s.CursorRow;
    s.CursorCol = screen::Col(1);
    if (++page == kPageLines + 1) {
      PressEnterOrExit(s);
      if (platform::Upper(s.InputText) == "E") return;
      page = 1;
      terminal::ClearScreen(s, 0);
    }
  }
}

// Reads the file's text in one open, with no look at it first.
std::optional<platform::RunError> ReadDisplayFile(const std::string& fileName, std::string& text) {
  return platform::Trap(kReadLocation, [&] {
    text = platform::ReadWholeFile(platform::ResolvePath(fileName.substr(0, fileName.find('\0'))));
  });
}

// The visit goes on; the sysop learns which file and why.
void NotFound(Session& s, const std::string& fileName) {
  if (auto why = platform::ReadFailure(fileName)) {
    why->detail = why->detail.empty() ? "a display file, not shown"
                                      : "a display file, not shown: " + why->detail;
    terminal::NoteFailure(s, "scrawl: " + platform::Describe(*why));
  }
  terminal::NewLines(s, 1);
  terminal::ShowText(s, "File not found!", {.fg = 12, .beep = true, .centre = true});
  terminal::Delay(s, std::chrono::seconds{2});
}

}  // namespace

// A file that is not there to show (missing, not a regular file, not
// readable: as terminal::FileExists judges it) is noted and the visit
// goes on; one that is there but fails to read is a trapped error.
void ShowFile(Session& s, std::string& fileName, const ShowOptions& o) {
  fileName = platform::TrimBlanks(fileName);
  std::string text;
  std::optional<platform::RunError> failed = ReadDisplayFile(fileName, text);
  if (failed && !terminal::FileExists(fileName)) {
    NotFound(s, fileName);
    return;
  }
  if (o.clearFirst) {
    terminal::ClearScreen(s, 0);
  } else {
    terminal::ShowText(s, "", {.row = screen::Row(1), .col = screen::Col(1), .newLine = false});
  }
  if (failed) {
    failed->path = fileName;
    if (failed->detail.empty()) failed->detail = "a display file";
    TrapError(s, *failed);
  }
  if (Positioned(text)) {
    ShowWhole(s, text);
  } else {
    ShowPages(s, text);
  }
  if (o.pauseAfter) PressEnter(s);
}

}  // namespace lintel
