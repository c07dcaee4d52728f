// What scrawl --list prints, and the checks of --remove's arguments.
#include "wall/base/listing.h"

#include <cstdlib>
#include <string>

#include "screen/cp437.h"

namespace wall {
namespace {

bool NamesUtf8(std::string_view locale) {
  std::string folded;
  for (char c : locale)
    if (c != '-' && c != '_') folded += static_cast<char>(c | 0x20);
  return folded.find("utf8") != std::string::npos;
}

}  // namespace

std::string ShownText(std::string_view line, bool utf8) {
  std::string out;
  for (char ch : line) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (utf8) {
      out += screen::Cp437ToUtf8(c);
    } else {
      out += c < 0x20 || c == 0x7F ? '?' : ch;
    }
  }
  return out;
}

bool LocaleIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return NamesUtf8(value);
  }
  return false;
}

std::string ListText(const std::array<std::string, 10>& lines,
                     const std::array<std::string, 10>& sources, bool utf8) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string number = std::to_string(i + 1);
    out += std::string(3 - number.size(), ' ') + number + "  " + ShownText(lines[i], utf8);
    const std::string& from = sources[i];
    if (!from.empty() && from != "local") out += "  [" + ShownText(from, utf8) + "]";
    out += "\n";
  }
  return out;
}

std::optional<int> LineNumber(std::string_view text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 10) return std::nullopt;
  return n;
}

}  // namespace wall
