// The colour-code printer: golden bytes for the caller, the local mirror,
// and the cursor trackers.
#include "terminal/display.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/rig.h"

using screen::Col;
using screen::Row;

namespace {

using terminal::ShowText;

const std::string W = "\x1b[1;37;40m";  // white on black, the base colour
const std::string R = "\x1b[0m";        // reset

TEST(MakeAnsiColor, MapsPairsAndDefaults) {
  fakes::Rig rig;
  struct Case {
    int fg, bg;
    const char* fgPart;
    const char* bgPart;
  } cases[] = {
      {0, 0, "\x1b[0;30;", "40m"},   {1, 1, "\x1b[0;34;", "44m"},   {2, 2, "\x1b[0;32;", "42m"},
      {3, 3, "\x1b[0;36;", "46m"},   {4, 4, "\x1b[0;31;", "41m"},   {5, 5, "\x1b[0;35;", "45m"},
      {6, 6, "\x1b[0;33;", "43m"},   {7, 7, "\x1b[0;37;", "47m"},   {8, 8, "\x1b[1;30;", "40m"},
      {11, 15, "\x1b[1;36;", "40m"}, {14, -1, "\x1b[1;33;", "40m"}, {15, 0, "\x1b[1;37;", "40m"},
      {16, 0, "\x1b[1;37;", "40m"},  {28, 0, "\x1b[1;37;", "40m"},  {-1, 0, "\x1b[1;37;", "40m"},
  };
  for (const Case& c : cases) {
    std::string f, b;
    terminal::MakeAnsiColor(rig.s, c.fg, c.bg, f, b);
    EXPECT_EQ(f, c.fgPart) << c.fg << " on " << c.bg;
    EXPECT_EQ(b, c.bgPart) << c.fg << " on " << c.bg;
  }
  rig.s.GraphicsMode = 0;  // no colour granted: always white on black
  std::string f, b;
  terminal::MakeAnsiColor(rig.s, 4, 1, f, b);
  EXPECT_EQ(f + b, W);
}

struct Golden {
  const char* name;
  std::string text;
  int fg, bg;
  bool blink;
  std::string sent;  // after the position sequence
  int endCol;
};

TEST(ShowText, GoldenBytesInAnsiMode) {
  const Golden cases[] = {
      {"worked example", "Hello @World@", 15, 0, 0,
       W + "Hello " + R + "\x1b[1;36;40mWorld" + R + W + R, 12},
      {"empty text", "", 15, 0, 0, W + R, 1},
      {"unpaired code", "a@b", 15, 0, 0, W + "a@b" + R, 4},
      {"different closers", "{word}", 15, 0, 0, W + "{word}" + R, 7},
      {"dim", "*^dim^", 15, 0, 0, W + R + "\x1b[0;31;40mdim" + R + W + R, 4},
      {"blink bright", "%@x@", 15, 0, 0, W + R + "\x1b[1;36;40m\x1b[5;36;40mx" + R + W + R, 2},
      {"dim blink", "%*|both|", 15, 0, 0, W + R + "\x1b[5;35;40mboth" + R + W + R, 5},
      {"blink dim", "*%|both|", 15, 0, 0, W + R + "\x1b[5;35;40mboth" + R + W + R, 5},
      {"nested", "@outer ^in^ rest@", 15, 0, 0,
       W + R + "\x1b[1;36;40mouter " + R + "\x1b[1;31;40min" + R + W + " rest" + R + W + R, 14},
      {"prompt", " Press <%}ENTER}> ", 15, 0, 0,
       W + " Press <" + R + "\x1b[1;37;40m\x1b[5;37;40mENTER" + R + W + "> " + R, 16},
      {"blinking bright base", "x", 15, 0, 1, W + "\x1b[5;37;40mx" + R, 2},
      {"blinking dim base and span", "@a@b", 3, 0, 1,
       "\x1b[5;36;40m" + R + "\x1b[1;36;40ma" + R + "\x1b[5;36;40mb" + R, 3},
      {"background for spans too", "`g`", 4, 2, 0,
       "\x1b[0;31;42m" + R + "\x1b[1;32;42mg" + R + "\x1b[0;31;42m" + R, 2},
      {"blue codes", "~b~*~d~", 15, 0, 0,
       W + R + "\x1b[1;34;40mb" + R + W + R + "\x1b[0;34;40md" + R + W + R, 3},
      {"fg 16 is white, not blinking", "x", 16, 0, 0, W + "x" + R, 2},
  };
  for (const Golden& c : cases) {
    fakes::Rig rig;
    ShowText(
        rig.s, c.text,
        {.fg = c.fg, .bg = c.bg, .blink = c.blink, .row = Row(5), .col = Col(1), .newLine = false});
    EXPECT_EQ(rig.line.sent, "\x1b[5;1f" + c.sent) << c.name;
    EXPECT_EQ(rig.s.CursorCol, Col(c.endCol)) << c.name;
    EXPECT_EQ(rig.s.CursorRow, Row(5)) << c.name;
  }
}

TEST(ShowText, PlainAndUncolouredModesSendTheVisibleText) {
  fakes::Rig rig;
  rig.s.AnsiMode = 0;
  ShowText(rig.s, "Hello @World@", {.row = Row(5), .col = Col(1), .newLine = false});
  EXPECT_EQ(rig.line.sent, "Hello World");
  rig.line.sent.clear();
  ShowText(rig.s, "", {.row = Row(5), .col = Col(1), .newLine = false});
  EXPECT_EQ(rig.line.sent, "");

  rig.s.AnsiMode = -1;
  rig.s.GraphicsMode = 0;
  ShowText(rig.s, "Hello @World@", {.row = Row(5), .col = Col(1), .newLine = false});
  EXPECT_EQ(rig.line.sent, "\x1b[5;1fHello World" + R);
}

TEST(ShowText, LiteralTextCoversOneCall) {
  fakes::Rig rig;
  rig.s.LiteralText = 1;
  ShowText(rig.s, "@x@", {.row = Row(5), .col = Col(1), .newLine = false});
  EXPECT_EQ(rig.line.sent, "\x1b[5;1f" + W + "@x@" + R);
  EXPECT_EQ(rig.s.CursorCol, Col(4));
  EXPECT_EQ(rig.s.LiteralText, 0);
  rig.line.sent.clear();
  ShowText(rig.s, "@x@", {.row = Row(5), .col = Col(1), .newLine = false});
  EXPECT_EQ(rig.line.sent, "\x1b[5;1f" + W + R + "\x1b[1;36;40mx" + R + W + R);
}

// The option shows one call's codes as text and leaves the next call's read.
TEST(ShowText, LiteralOptionCoversItsCallAlone) {
  fakes::Rig rig;
  ShowText(rig.s, "@x@", {.row = Row(5), .col = Col(1), .newLine = false, .literal = true});
  EXPECT_EQ(rig.line.sent, "\x1b[5;1f" + W + "@x@" + R);
  rig.line.sent.clear();
  ShowText(rig.s, "@x@", {.row = Row(5), .col = Col(1), .newLine = false});
  EXPECT_EQ(rig.line.sent, "\x1b[5;1f" + W + R + "\x1b[1;36;40mx" + R + W + R);
}

TEST(ShowText, BellGoesToTheCallerOnlyAfterTheReset) {
  fakes::Rig rig;
  ShowText(rig.s, "hi", {.beep = true, .row = Row(2), .col = Col(3), .newLine = false});
  EXPECT_EQ(rig.line.sent, "\x1b[2;3f" + W + "hi" + R + "\x07");
  EXPECT_EQ(rig.screen.Bells(), 0);
}

TEST(ShowText, RoutingTestsLocalModeAndDisplayOnApart) {
  struct Case {
    int16_t localMode, displayOn;
    bool toCaller, toScreen;
  } cases[] = {
      {0, -1, true, true}, {0, 0, true, false}, {1, -1, false, true}, {1, 0, false, false}};
  for (const Case& c : cases) {
    fakes::Rig rig;
    rig.s.LocalMode = c.localMode;
    rig.s.DisplayOn = c.displayOn;
    ShowText(rig.s, "Hello @World@", {.row = Row(3), .col = Col(7), .newLine = false});
    EXPECT_EQ(!rig.line.sent.empty(), c.toCaller) << c.localMode << c.displayOn;
    EXPECT_EQ(rig.screen.RowText(Row(3)).substr(6, 11) == "Hello World", c.toScreen)
        << c.localMode << c.displayOn;
    EXPECT_EQ(rig.s.CursorCol, Col(18));
  }
}

TEST(ShowText, MirrorsInColourAndLeavesTheLocalColourWhite) {
  fakes::Rig rig;
  ShowText(rig.s, "Hello @World@", {.row = Row(5), .col = Col(1), .newLine = false});
  EXPECT_EQ(rig.screen.Cell(Row(5), Col(1)), 0x0F00 | 'H');
  EXPECT_EQ(rig.screen.Cell(Row(5), Col(7)), 0x0B00 | 'W');  // bright cyan
  EXPECT_EQ(rig.screen.Attr(), screen::PackAttr(15, 0));

  // Plain mode mirrors the visible text at the tracked position.
  rig.s.AnsiMode = 0;
  ShowText(rig.s, "plain", {.row = Row(9), .col = Col(30), .newLine = false});
  EXPECT_EQ(rig.screen.RowText(Row(9)).substr(29, 5), "plain");
}

TEST(ShowText, PositionIsClampedAndTheColumnAdvanceCapped) {
  struct Case {
    Row row;
    std::optional<Col> col;  // none keeps the column
    std::string pos;
  } cases[] = {{Row(24), Col(5), "\x1b[23;5f"}, {Row(25), Col(1), "\x1b[23;1f"},
               {Row(-3), Col(1), "\x1b[1;1f"},  {Row(4), Col(81), "\x1b[4;80f"},
               {Row(4), Col(0), "\x1b[4;1f"},   {Row(4), std::nullopt, "\x1b[4;9f"}};
  for (const Case& c : cases) {
    fakes::Rig rig;
    rig.s.CursorCol = Col(9);
    ShowText(rig.s, "", {.row = c.row, .col = c.col, .newLine = false});
    EXPECT_EQ(rig.line.sent, c.pos + W + R) << c.pos;
  }
  fakes::Rig rig;
  ShowText(rig.s, std::string(30, 'x'), {.row = Row(1), .col = Col(70), .newLine = false});
  EXPECT_EQ(rig.s.CursorCol, Col(80));
  EXPECT_NE(rig.line.sent.find(std::string(30, 'x')), std::string::npos);
}

TEST(ShowText, Centring) {
  struct Case {
    size_t length;
    int col;
  } cases[] = {{70, 5}, {0, 40}, {1, 39}, {78, 1}, {79, 1}, {80, 1}, {81, 9}};
  for (const Case& c : cases) {
    fakes::Rig rig;
    rig.s.CursorCol = Col(9);
    ShowText(rig.s, std::string(c.length, 'x'), {.newLine = false, .centre = true});
    std::string pos = "\x1b[1;" + std::to_string(c.col) + "f";
    EXPECT_EQ(rig.line.sent.substr(0, pos.size()), pos) << c.length;
  }
  // Codes do not count: the visible length decides.
  fakes::Rig rig;
  ShowText(rig.s, "@" + std::string(10, 'x') + "@", {.newLine = false, .centre = true});
  EXPECT_EQ(rig.line.sent.substr(0, 7), "\x1b[1;35f");
}

TEST(ShowText, NewLineAndCase) {
  fakes::Rig rig;
  ShowText(rig.s, "Mixed", {.row = Row(4), .col = Col(1), .caseMode = terminal::CaseMode::kUpper});
  EXPECT_EQ(rig.line.sent, "\x1b[4;1f" + W + "MIXED" + R + "\r\n");
  EXPECT_EQ(rig.s.CursorRow, Row(5));
  EXPECT_EQ(rig.s.CursorCol, Col(1));
  rig.line.sent.clear();
  ShowText(rig.s, "MiXed \xC4", {.newLine = false, .caseMode = terminal::CaseMode::kLower});
  EXPECT_EQ(rig.line.sent, "\x1b[5;1f" + W + "mixed \xC4" + R);
}

TEST(ColorPass, VisibleTextDropsOnlyConvertedCodes) {
  fakes::Rig rig;
  terminal::Colored c = terminal::ColorPass(rig.s, "%a*@b@^c", 15, 0, false, false);
  EXPECT_EQ(c.visible, "%ab^c");
  c = terminal::ColorPass(rig.s, "\x1b[2Jx", 15, 0, false, false);
  EXPECT_EQ(c.visible, "\x1b[2Jx");  // the caller's own bytes stay visible
}

// Each run as "text/fg/bg" with "*" for blinking, joined by " | ".
std::string Runs(const std::vector<terminal::ColorRun>& runs) {
  std::string out;
  for (const terminal::ColorRun& r : runs) {
    if (!out.empty()) out += " | ";
    out += r.text + "/" + std::to_string(r.fg) + "/" + std::to_string(r.bg) + (r.blink ? "*" : "");
  }
  return out;
}

TEST(ColorRuns, CutsTheVisibleTextWhereTheColourChanges) {
  struct Case {
    const char* text;
    int fg, bg;
    const char* runs;
  } cases[] = {
      {"", 10, 0, ""},
      {"plain", 14, 0, "plain/14/0"},
      {"Hello @World@", 15, 0, "Hello /15/0 | World/11/0"},
      {"*^dim^", 15, 0, "dim/4/0"},
      {"%@x@", 15, 0, "x/11/0*"},
      {"%*|both|", 15, 0, "both/5/0*"},
      {"@outer ^in^ rest@", 10, 0, "outer /11/0 | in/12/0 |  rest/10/0"},
      {"{y{}w}~b~`g`", 13, 3, "y/14/3 | w/15/3 | b/9/3 | g/10/3"},
      {"*{b{*}g}*~b~*`g`", 12, 0, "b/6/0 | g/7/0 | b/1/0 | g/2/0"},
      {"a@b", 12, 0, "a@b/12/0"},
      {"@@x", 11, 0, "x/11/0"},
      {"\x1b[31mx", 10, 0, "\x1b[31mx/10/0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Runs(terminal::ColorRuns(c.text, c.fg, c.bg)), c.runs) << c.text;
}

}  // namespace
