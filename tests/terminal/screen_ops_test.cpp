// Screen clearing, line ends and clear-to-end-of-line on both screens.
#include "terminal/screen_ops.h"

#include <gtest/gtest.h>

#include <string>

#include "support/rig.h"
#include "terminal/display.h"

using screen::Col;
using screen::Row;

namespace {

using terminal::ClearEol;
using terminal::ClearScreen;
using terminal::NewLines;

// Joins n copies of s; a count of zero or below gives an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Each colour from 0 up in the table folds to its remainder by 8, so 26 gives 2 and 40 gives 0,
// while -1 stays -1 and clears to black. The background code follows the PC colour order and not
// the ANSI one, which is why colour 1 (blue) is sent as 44.
TEST(ClearScreen, FoldsTheColourAndSendsTheClearSequence) {
  struct Case {
    int16_t colour, folded;
    const char* bg;
  } cases[] = {{0, 0, "40m"},  {7, 7, "47m"},  {9, 1, "44m"},  {15, 7, "47m"},
               {16, 0, "40m"}, {23, 7, "47m"}, {26, 2, "42m"}, {31, 7, "47m"},
               {32, 0, "40m"}, {40, 0, "40m"}, {-1, -1, "40m"}};
  for (const Case& c : cases) {
    fakes::Rig rig;
    // The tracked position starts away from home, so that row 1, column 1 afterwards can only come
    // from the call.
    rig.s.CursorRow = Row(12);
    rig.s.CursorCol = Col(40);
    // The call writes the folded colour back into its argument, so it needs a variable of its own
    // beside the const case.
    int16_t colour = c.colour;
    ClearScreen(rig.s, colour);
    EXPECT_EQ(colour, c.folded) << c.colour;
    EXPECT_EQ(rig.line.sent, std::string("\x1b[1;37;") + c.bg + "\x1b[2J") << c.colour;
    EXPECT_EQ(rig.s.CursorRow, Row(1));
    EXPECT_EQ(rig.s.CursorCol, Col(1));
  }
}

// Without ANSI the caller can be sent no colour, but the console still takes the blue background
// and gets its status lines redrawn.
TEST(ClearScreen, PlainCallerGetsAFormFeedWhileTheConsoleIsCleared) {
  fakes::Rig rig;
  rig.s.AnsiMode = 0;
  rig.s.UserName = "JANE ROE";
  rig.screen.Locate(Row(5), Col(1));
  rig.screen.Print("old text");
  int16_t colour = 1;
  ClearScreen(rig.s, colour);
  EXPECT_EQ(rig.line.sent, "\f");
  EXPECT_EQ(rig.screen.RowText(Row(5)), std::string(80, ' '));
  // A cell holds the attribute in its high byte and the character in its low byte.
  EXPECT_EQ(rig.screen.Cell(Row(5), Col(1)) >> 8, screen::PackAttr(15, 1));  // blue
  // The status lines are back and the local cursor is home.
  EXPECT_NE(rig.screen.RowText(Row(24)).find("JANE ROE"), std::string::npos);
  EXPECT_NE(rig.screen.RowText(Row(25)).find("HOME=Help"), std::string::npos);
  EXPECT_EQ(rig.screen.CursorRow(), Row(1));
  EXPECT_EQ(rig.screen.CursorCol(), Col(1));
  // The scroll region ends at row 23, which keeps the two status rows out of later scrolling.
  EXPECT_EQ(rig.screen.RegionBottom(), Row(23));
}

// A local session clears the console and sends nothing. With the display off the console keeps its
// old text.
TEST(ClearScreen, FollowsTheRoutingRule) {
  fakes::Rig rig;
  rig.s.LocalMode = 1;
  rig.screen.Locate(Row(5), Col(1));
  rig.screen.Print("old text");
  ClearScreen(rig.s, 0);
  EXPECT_EQ(rig.line.sent, "");
  EXPECT_EQ(rig.screen.RowText(Row(5)), std::string(80, ' '));

  fakes::Rig off;
  off.s.DisplayOn = 0;
  off.screen.Locate(Row(5), Col(1));
  off.screen.Print("old text");
  ClearScreen(off.s, 0);
  EXPECT_EQ(off.screen.RowText(Row(5)).substr(0, 8), "old text");
  // The status lines are not drawn either while the display is off.
  EXPECT_EQ(off.screen.RowText(Row(24)), std::string(80, ' '));
}

TEST(NewLines, CountsBelowOneChangeNothing) {
  for (int count : {0, -1}) {
    fakes::Rig rig;
    rig.s.CursorRow = Row(4);
    rig.s.CursorCol = Col(17);
    NewLines(rig.s, count);
    EXPECT_EQ(rig.line.sent, "");
    EXPECT_EQ(rig.s.CursorRow, Row(4));
    EXPECT_EQ(rig.s.CursorCol, Col(17));
  }
}

// From row 22 the first line end only moves down to row 23. The other two start on row 23 and are
// doubled, so three become 1 + 2 + 2 = 5. With Enter as the input nothing is doubled.
TEST(NewLines, BottomRowSendsAnExtraLineEndUnlessTheInputWasEnter) {
  struct Case {
    std::string input;
    int lineEnds;
  } cases[] = {{"", 5}, {"yes", 5}, {"\r", 3}};
  for (const Case& c : cases) {
    fakes::Rig rig;
    rig.s.InputText = c.input;
    rig.s.CursorRow = Row(22);
    rig.s.CursorCol = Col(9);
    NewLines(rig.s, 3);
    EXPECT_EQ(rig.line.sent, Repeat("\r\n", c.lineEnds)) << c.input;
    EXPECT_EQ(rig.s.CursorRow, Row(23));
    EXPECT_EQ(rig.s.CursorCol, Col(1));
  }
}

TEST(NewLines, LocalScreenScrollsRowsOneToTwentyThreeOnly) {
  fakes::Rig rig;
  rig.s.LocalMode = 1;
  terminal::ShowText(rig.s, "top", {.row = Row(1), .col = Col(1), .newLine = false});
  // Without a new line the position stays on row 23, so the single line end below has to scroll.
  terminal::ShowText(rig.s, "bottom", {.row = Row(23), .col = Col(1), .newLine = false});
  // A marked cell just under the region shows whether the scroll reaches the status rows.
  rig.screen.PutCell(Row(24), Col(1), 'S', 0x70);
  NewLines(rig.s, 1);
  EXPECT_EQ(rig.line.sent, "");
  EXPECT_EQ(rig.screen.RowText(Row(22)).substr(0, 6), "bottom");
  EXPECT_EQ(rig.screen.RowText(Row(23)), std::string(80, ' '));
  EXPECT_EQ(rig.screen.RowText(Row(1)).substr(0, 3), "   ");
  EXPECT_EQ(rig.screen.Cell(Row(24), Col(1)), 0x7000 | 'S');
  EXPECT_EQ(rig.screen.CursorRow(), Row(23));
  EXPECT_EQ(rig.screen.CursorCol(), Col(1));
}

TEST(ClearEol, OutOfRangeDoesNothingOnEitherScreen) {
  // Valid rows are 1 to 23 and valid columns 1 to 80; row 24 already belongs to the status lines.
  const int bad[][2] = {{24, 1}, {0, 1}, {5, 0}, {5, 81}};
  for (const auto& rc : bad) {
    fakes::Rig rig;
    rig.s.CursorRow = Row(3);
    rig.s.CursorCol = Col(3);
    auto before = rig.screen.Cells();
    ClearEol(rig.s, Row(rc[0]), Col(rc[1]), 0);
    EXPECT_EQ(rig.line.sent, "");
    EXPECT_EQ(rig.screen.Cells(), before);
    EXPECT_EQ(rig.s.CursorRow, Row(3));
  }
}

TEST(ClearEol, RemoteAnsiMovesTheCursorClearsAndRepositions) {
  fakes::Rig rig;
  rig.s.CursorRow = Row(3);
  rig.s.CursorCol = Col(3);
  rig.screen.Locate(Row(10), Col(1));
  rig.screen.Print(std::string(80, 'x'));
  ClearEol(rig.s, Row(10), Col(5), 1);
  // This moves to the target and resets the colours. It is sent before the clear and again after
  // it, because the clear sets white on blue and the caller must not be left with that.
  const std::string home = "\x1b[10;5f\x1b[0;30;40m\x1b[0m";
  EXPECT_EQ(rig.line.sent, home + "\x1b[1;37;44m\x1b[0K" + home);
  EXPECT_EQ(rig.s.CursorRow, Row(10));
  EXPECT_EQ(rig.s.CursorCol, Col(5));
  // Columns 1 to 4 survive, and columns 5 to 80 make the 76 blanks.
  EXPECT_EQ(rig.screen.RowText(Row(10)), "xxxx" + std::string(76, ' '));
  EXPECT_EQ(rig.screen.Cell(Row(10), Col(80)) >> 8, screen::PackAttr(15, 1));
  EXPECT_EQ(rig.screen.CursorRow(), Row(10));
  EXPECT_EQ(rig.screen.CursorCol(), Col(5));
}

// Nothing can be cleared without ANSI, yet the tracked position still moves to the target.
TEST(ClearEol, PlainCallerGetsNothing) {
  fakes::Rig rig;
  rig.s.AnsiMode = 0;
  ClearEol(rig.s, Row(23), Col(1), 0);
  EXPECT_EQ(rig.line.sent, "");
  EXPECT_EQ(rig.s.CursorRow, Row(23));
}

// Unlike the remote case, the target does not become the tracked position: the console cursor goes
// back to row 3, column 7 after the clear.
TEST(ClearEol, LocalSessionKeepsTheTrackedPosition) {
  fakes::Rig rig;
  rig.s.LocalMode = 1;
  rig.s.CursorRow = Row(3);
  rig.s.CursorCol = Col(7);
  rig.screen.Locate(Row(10), Col(1));
  rig.screen.Print(std::string(80, 'x'));
  ClearEol(rig.s, Row(10), Col(5), 8);  // background 8 is not folded: black
  EXPECT_EQ(rig.screen.RowText(Row(10)), "xxxx" + std::string(76, ' '));
  EXPECT_EQ(rig.screen.Cell(Row(10), Col(80)) >> 8, screen::PackAttr(15, 0));
  EXPECT_EQ(rig.s.CursorRow, Row(3));
  EXPECT_EQ(rig.s.CursorCol, Col(7));
  EXPECT_EQ(rig.screen.CursorRow(), Row(3));
  EXPECT_EQ(rig.screen.CursorCol(), Col(7));
}

}  // namespace
