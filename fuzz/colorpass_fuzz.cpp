// The colour-code printer over any text and any parameters. The colour
// pass may only take code and prefix characters out of the text: what is
// visible is the text in order with some of "@^|{}~`*%" removed, all of it
// when literal. ShowText must never crash and leaves the tracked cursor on
// the screen. Its runs of one colour hold what a colour caller sees, in
// order, each in a colour of the palette.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "doubles.h"
#include "platform/loop/clock.h"
#include "platform/loop/line.h"
#include "screen/screen.h"
#include "session/session.h"
#include "terminal/display.h"

namespace {

using fuzzing::Check;
using StillClock = fuzzing::StepClock;

// A caller's line that takes everything.
class SinkLine : public fuzzing::QuietLine {
 public:
  SinkLine() { Open(); }
};

bool IsSubsequence(std::string_view part, std::string_view whole) {
  size_t at = 0;
  for (char c : whole)
    if (at < part.size() && part[at] == c) ++at;
  return at == part.size();
}

// Every byte that is no code or prefix character is kept.
bool KeepsPlainBytes(std::string_view visible, std::string_view text) {
  size_t counts[256] = {};
  for (unsigned char c : text) ++counts[c];
  for (unsigned char c : visible) --counts[c];
  for (int c = 0; c < 256; ++c)
    if (counts[c] != 0 && !std::strchr("@^|{}~`*%", c)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  auto param = [&](size_t i) { return static_cast<int>(static_cast<int8_t>(data[i])); };
  int fg = param(0), bg = param(1), row = param(2), col = param(3);
  uint8_t flags = data[4], more = data[5];
  std::string text(reinterpret_cast<const char*>(data + 6), size - 6);

  StillClock clock;
  SinkLine line;
  screen::Screen screen;
  session::Session s;
  fuzzing::Wire(s, clock, &line, screen);
  s.GraphicsMode = (flags & 1) ? -1 : 0;
  s.AnsiMode = (flags & 2) ? -1 : 0;
  s.LocalMode = (flags & 4) ? 1 : 0;
  s.DisplayOn = (flags & 8) ? -1 : 0;
  s.CursorRow = screen::Row(1);
  s.CursorCol = screen::Col(1);
  bool blink = ((flags >> 4) & 3) != 0;
  bool literal = (flags & 64) != 0;

  terminal::Colored c = terminal::ColorPass(s, text, fg, bg, blink, literal);
  Check(c.visible.size() <= text.size());
  Check(IsSubsequence(c.visible, text));
  Check(KeepsPlainBytes(c.visible, text));
  Check(!literal || c.visible == text);
  Check(IsSubsequence(c.visible, c.colored));

  session::Session colour;
  colour.GraphicsMode = -1;
  std::string joined;
  for (const terminal::ColorRun& run : terminal::ColorRuns(text, fg, bg)) {
    Check(!run.text.empty());
    Check(run.fg >= 0 && run.fg <= 15 && run.bg >= 0 && run.bg <= 7);
    joined += run.text;
  }
  Check(joined == terminal::ColorPass(colour, text, fg, bg, false, false).visible);

  s.LiteralText = literal ? 1 : 0;
  using terminal::CaseMode;
  CaseMode caseMode = (more & 3) == 3   ? CaseMode::kLower
                      : (more & 3) == 2 ? CaseMode::kUpper
                                        : CaseMode::kAsIs;
  terminal::ShowText(s, text,
                     {.fg = fg,
                      .bg = bg,
                      .blink = blink,
                      .beep = ((more >> 2) & 1) != 0,
                      .row = row != 0 ? std::optional(screen::Row(row)) : std::nullopt,
                      .col = col != 0 ? std::optional(screen::Col(col)) : std::nullopt,
                      .newLine = ((more >> 3) & 1) != 0,
                      .centre = ((more >> 4) & 1) != 0,
                      .caseMode = caseMode});
  Check(s.CursorRow >= screen::Row(1) && s.CursorRow <= screen::Row(23));
  Check(s.CursorCol >= screen::Col(1) && s.CursorCol <= screen::Col(80));
  Check(s.LiteralText == 0);
  return 0;
}
