// Display files: sent as they are, page by page for plain files, in one
// piece for files that position the cursor themselves.
#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "lintel/lintel.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "terminal/display.h"
#include "terminal/helpers.h"
#include "terminal/screen_ops.h"
#include "terminal/serial.h"

namespace lintel {
namespace {

// Location number of a failure to read a display file.
constexpr int kReadLocation = 2005;

constexpr int kPageLines = 21;

std::vector<std::string> ReadLines(const std::string& name) {
  platform::TextReader reader(platform::ReadWholeFile(platform::ResolvePath(name)));
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  return lines;
}

// A line that moves the cursor (ESC [A, [B, [C, [D) or saves its position
// (ESC [S, or [s before the upper-casing). A count before the letter does
// not count.
bool Positioned(const std::string& line) {
  std::string upper = UpperCase(line);
  for (size_t at = upper.find("\x1b["); at != std::string::npos;
       at = upper.find("\x1b[", at + 1)) {
    if (at + 2 < upper.size() && std::string_view("ABCDS").find(upper[at + 2]) != std::string_view::npos)
      return true;
  }
  return false;
}

void ShowWhole(Session& s, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  if (s.DisplayOn == -1) terminal::WriteConsole(s, text + "\r\n");
  if (s.LocalMode == 0) terminal::ComSendString(s, text + '\0');
  s.CursorRow = static_cast<int16_t>(std::min<size_t>(lines.size(), INT16_MAX));
}

void ShowPages(Session& s, const std::vector<std::string>& lines) {
  int page = 1;
  for (const std::string& line : lines) {
    if (s.DisplayOn == -1) {
      terminal::LocalColor(s, 15, 0);
      terminal::WriteConsole(s, line + "\r\n");
    }
    if (s.LocalMode == 0) terminal::ComSendString(s, line + '\0' + "\r\n");
    if (s.CursorRow < INT16_MAX) ++s.CursorRow;
    s.CursorCol = 1;
    if (++page == kPageLines + 1) {
      PressEnterOrExit(s);
      if (UpperCase(s.InputText) == "E") return;
      page = 1;
      terminal::ClearScreen(s, 0);
    }
  }
}

}  // namespace

// fileName: trimmed in place; pauseAfter: 1 = PressEnter afterwards;
// clearFirst: 1 = clear the screen first, else the cursor goes home.
void ShowFile(Session& s, std::string& fileName, int pauseAfter, int clearFirst) {
  fileName = TrimBlanks(fileName);
  if (terminal::FileExists(fileName) == 0) {
    terminal::NewLines(s, 1);
    terminal::ShowText(s, "File not found!", 12, 0, 0, 1, 0, 0, 1, 1, 0);
    terminal::Delay(s, 2);
    return;
  }
  if (clearFirst == 1) {
    terminal::ClearScreen(s, 0);
  } else {
    terminal::ShowText(s, "", 15, 0, 0, 0, 1, 1, 0, 0, 0);
  }
  std::vector<std::string> lines;
  try {
    lines = ReadLines(fileName);
  } catch (const platform::RunError& e) {
    TrapError(s, e.code, e.location != 0 ? e.location : kReadLocation);
  } catch (const std::bad_alloc&) {
    TrapError(s, 7, kReadLocation);
  }
  if (std::any_of(lines.begin(), lines.end(), Positioned)) {
    ShowWhole(s, lines);
  } else {
    ShowPages(s, lines);
  }
  if (pauseAfter == 1) PressEnter(s);
}

}  // namespace lintel
