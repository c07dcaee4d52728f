// Notices for the sysop: what the door cannot use and goes on without,
// shown on the local screen where they can be read.
#include <algorithm>
#include <string>
#include <vector>

#include "lintel/lintel.h"
#include "screen/screen.h"
#include "terminal/helpers.h"

namespace lintel {

std::vector<std::string> WrapWords(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    size_t start = text.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    size_t end = std::min(text.find(' ', start), text.size());
    std::string word = text.substr(start, end - start);
    at = end;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    for (; word.size() > width; word.erase(0, width)) lines.push_back(word.substr(0, width));
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

void ShowNotices(Session& s, const std::vector<std::string>& notices) {
  if (notices.empty()) return;
  terminal::LocalColor(s, 14, 0);
  // One column short of the width: a full row would wrap the line end.
  for (const std::string& notice : notices)
    for (const std::string& line : WrapWords(notice, 79)) terminal::LocalPrint(s, line, true);
  terminal::LocalColor(s, 7, 0);
  if (CommandItems(s).local) {
    // The next screen goes on below the notices.
    s.CursorRow = s.dev.screen->CursorRow();
    s.CursorCol = screen::Col(1);
    PressEnter(s);
  } else if (s.dev.display) {
    terminal::Delay(s, std::chrono::seconds{2}, true);
  }
}

}  // namespace lintel
