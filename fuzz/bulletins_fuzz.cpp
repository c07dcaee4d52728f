// BuildBulletins over walls made of fuzz input, split into lines as the
// wall file would be. It must never crash, every bulletin keeps its line
// count with no line broken, each wall line sits in its own row exactly
// once, no bulletin holds a host action macro in a wall row, and BULLR.BLT
// holds every line as one button label: escaped so that unescaping gives
// it back (defused), with each "<>" broken to "< >".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "doubles.h"
#include "platform/files/files.h"
#include "wall/store/bulletins.h"
#include "wall/store/store.h"

namespace {

using fuzzing::Check;

// The CR LF-ended lines of a bulletin; aborts on a stray CR or LF.
std::vector<std::string> Lines(const std::string& text, size_t count) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    Check(end != std::string::npos);
    std::string line = text.substr(pos, end - pos);
    Check(line.find_first_of("\r\n") == std::string::npos);
    out.push_back(line);
    pos = end + 2;
  }
  Check(out.size() == count);
  return out;
}

// text with every "@ " read as "@": what defusing may have added.
std::string Collapse(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '@' && i + 1 < text.size() && text[i + 1] == ' ') ++i;
  }
  return out;
}

bool HasActionMacro(const std::string& row) {
  static const std::regex macro("@(HANGUP|EXEC|EXEC_XTRN|INCLUDE|MENU|TYPE)(:[^@]*)?@",
                                std::regex::icase);
  return std::regex_search(row, macro);
}

std::string RipUnescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      Check(i + 1 < text.size());  // a lone trailing backslash would join lines
      ++i;
      Check(text[i] == '\\' || text[i] == '|' || text[i] == '!');
    } else {
      Check(text[i] != '|' && text[i] != '!');
    }
    out += text[i];
  }
  return out;
}

// w with a blank between each "<" and ">" that meet: inside a button label
// "<>" would end the label and start the host command.
std::string BreakFields(const std::string& w) {
  std::string out;
  for (size_t i = 0; i < w.size(); ++i) {
    out += w[i];
    if (w[i] == '<' && i + 1 < w.size() && w[i + 1] == '>') out += ' ';
  }
  return out;
}

// A wall row of a text bulletin: the prefix, the line (maybe defused), the
// suffix, with no action macro left anywhere in it.
void CheckTextRow(const std::string& row, const std::string& prefix, const std::string& line,
                  const std::string& suffix) {
  Check(!HasActionMacro(row));
  Check(Collapse(row) == Collapse(prefix + line + suffix));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::TextReader in(std::string(reinterpret_cast<const char*>(data), size));
  wall::WallLines wall;
  for (std::string& line : wall)
    if (!in.AtEnd()) line = in.ReadLine();

  wall::Bulletins b = wall::BuildBulletins(wall);
  wall::Bulletins empty = wall::BuildBulletins(wall::WallLines{});
  std::vector<std::string> g = Lines(b.ansi, 22), p = Lines(b.plain, 22), a = Lines(b.atCodes, 22),
                           r = Lines(b.rip, 30);
  std::vector<std::string> g0 = Lines(empty.ansi, 22), p0 = Lines(empty.plain, 22),
                           a0 = Lines(empty.atCodes, 22), r0 = Lines(empty.rip, 30);

  // Everything but the wall rows is fixed.
  for (size_t i = 0; i < 22; ++i) {
    if (i >= 6 && i < 16) continue;
    Check(g[i] == g0[i] && p[i] == p0[i] && a[i] == a0[i]);
  }
  for (size_t i = 0; i < 30; ++i)
    if (i < 8 || i > 26 || i % 2 == 1) Check(r[i] == r0[i]);

  for (size_t n = 0; n < 10; ++n) {
    const std::string& w = wall[n];
    CheckTextRow(g[6 + n], g0[6 + n], w, "");
    CheckTextRow(p[6 + n], p0[6 + n], w, "");
    const std::string& atEmpty = a0[6 + n];  // prefix + "@07@"
    CheckTextRow(a[6 + n], atEmpty.substr(0, atEmpty.size() - 4), w, "@07@");
    const std::string& ripEmpty = r0[8 + 2 * n];  // button + "<>" + "<>"
    const std::string& rip = r[8 + 2 * n];
    std::string head = ripEmpty.substr(0, ripEmpty.size() - 2);
    Check(rip.compare(0, head.size(), head) == 0);
    Check(rip.size() >= head.size() + 2 && rip.compare(rip.size() - 2, 2, "<>") == 0);
    std::string label = rip.substr(head.size(), rip.size() - head.size() - 2);
    Check(label.find("<>") == std::string::npos);
    Check(!HasActionMacro(rip));
    Check(Collapse(RipUnescape(label)) == Collapse(BreakFields(w)));
  }
  return 0;
}
