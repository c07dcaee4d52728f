// The local screen model: the ANSI interpreter of the console device, the
// direct writer, the scrolling region and the text dump.
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>

#include "screen/cp437.h"

using screen::Col;
using screen::Row;

namespace {

using screen::Screen;

// Positions are typed so that a row is never taken for a column, nor a
// bare number for either.
static_assert(!std::is_convertible_v<Row, Col> && !std::is_convertible_v<Col, Row>);
static_assert(!std::is_convertible_v<int, Row> && !std::is_convertible_v<int, Col>);

// A row's text with trailing blanks dropped.
std::string Trimmed(const Screen& s, int row) {
  // RowText gives the whole row as stored bytes, so the cases compare code page 437 values and not
  // UTF-8.
  std::string t = s.RowText(Row(row));
  // On a row of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole text
  // is erased and the result is "".
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

// A cell holds the character in its low byte and the attribute in its high byte: 0x1F20 is a blank
// (0x20) in attribute 0x1F.
uint8_t AttrAt(const Screen& s, int row, int col) { return s.Cell(Row(row), Col(col)) >> 8; }

// The screen as the door keeps it: rows 1..23 scroll, 24 and 25 are the
// status lines.
struct DoorScreen : ::testing::Test {
  Screen s;
  // Leaves the cursor at 1;1 in the default colour, which the tests rely on as their starting
  // point.
  void SetUp() override {
    s.SetRegion(Row(1), Row(23));
    s.Locate(Row(24), Col(1));
    s.Print("status one");
    s.Locate(Row(25), Col(1));
    s.Print("status two");
    s.Locate(Row(1), Col(1));
  }
  void ExpectStatusKept() {
    EXPECT_EQ(Trimmed(s, 24), "status one");
    EXPECT_EQ(Trimmed(s, 25), "status two");
  }
};

struct CursorCase {
  const char* name;
  // A std::string and not a char pointer, so that the input starting with a NUL byte keeps its
  // full length of three.
  std::string input;
  int row, col;  // cursor afterwards
  // Kept apart from the cursor's row, because the cursor may have moved on: in the TAB case at
  // column 80 the X stands in row 2 and the cursor is in row 3.
  int checkRow;
  std::string text;  // that row, trailing blanks dropped
};

TEST_F(DoorScreen, InterpretsCursorAndEditingSequences) {
  // Text sent through Write wraps at once: a character in column 80 leaves the cursor in column 1
  // of the next row, or of the same row on row 25. Counts of 0 act as 1, so "\x1b[0C" moves one
  // column. In "moves" the cursor goes from 10;10 to 7;10, 7;12, 7;11 and 8;11, where the X lands,
  // and so ends at 8;12.
  const CursorCase cases[] = {
      {"plain text", "AB", 1, 3, 1, "AB"},
      {"CUP row;col", "\x1b[5;10HX", 5, 11, 5, std::string(9, ' ') + "X"},
      {"CUP defaults home", "\x1b[7;7H\x1b[HX", 1, 2, 1, "X"},
      {"HVP missing row", "\x1b[;5fX", 1, 6, 1, "    X"},
      {"CUP clamped", "\x1b[99;999HX", 25, 1, 25, "status two" + std::string(69, ' ') + "X"},
      {"moves", "\x1b[10;10H\x1b[3A\x1b[2C\x1b[D\x1b[BX", 8, 12, 8, std::string(10, ' ') + "X"},
      {"moves stop at edges", "\x1b[5A\x1b[9999D\x1b[0CX", 1, 3, 1, " X"},
      {"save and restore", "\x1b[3;4H\x1b[s\x1b[10;10HY\x1b[uX", 3, 5, 3, "   X"},
      {"CR LF", "AB\r\nC", 2, 2, 2, "C"},
      {"LF keeps column", "AB\nC", 2, 4, 2, "  C"},
      {"BS stops at column 1", "AB\b\bX\b\b\bY", 1, 2, 1, "YB"},
      {"TAB", "A\tB", 1, 10, 1, "A       B"},
      {"TAB stops at column 80", "\x1b[2;79H\tX", 3, 1, 2, std::string(79, ' ') + "X"},
      {"wrap at column 80", std::string(80, 'a') + "b", 2, 2, 2, "b"},
      {"EL to end", "ABCDE\x1b[1;3H\x1b[K", 1, 3, 1, "AB"},
      {"EL 0 explicit", "ABCDE\x1b[1;3H\x1b[0K", 1, 3, 1, "AB"},
      {"EL to start", "ABCDE\x1b[1;3H\x1b[1K", 1, 3, 1, "   DE"},
      {"EL whole", "ABCDE\x1b[1;3H\x1b[2K", 1, 3, 1, ""},
      {"ED from cursor", "AB\r\nCD\x1b[1;2H\x1b[J", 1, 2, 2, ""},
      {"ED to cursor", "ABC\r\nCD\x1b[2;1H\x1b[1J", 2, 1, 2, " D"},
      {"ED 2 homes", "ABC\x1b[5;5H\x1b[2JX", 1, 2, 1, "X"},
      {"unknown final dropped", "A\x1b[5ZB", 1, 3, 1, "AB"},
      {"private sequence dropped", "A\x1b[?25lB", 1, 3, 1, "AB"},
      {"ESC + other dropped",
       "A\x1b"
       "cB",
       1, 3, 1, "AB"},
      {"ESC restarts broken CSI", "A\x1b[12\x1b[3;1HB", 3, 2, 3, "B"},
      {"stray byte ends CSI and shows", "\x1b[1\xdbX", 1, 3, 1, "\xdbX"},
      {"NUL and high bytes are glyphs", std::string("\0\xc9\xcd", 3), 1, 4, 1,
       std::string("\0\xc9\xcd", 3)},
  };
  for (const auto& c : cases) {
    // A new Screen also loses the scrolling region and the status lines, so SetUp has to run again
    // by hand for each case.
    s = Screen();
    SetUp();
    s.Write(c.input);
    EXPECT_EQ(s.CursorRow(), Row(c.row)) << c.name;
    EXPECT_EQ(s.CursorCol(), Col(c.col)) << c.name;
    EXPECT_EQ(Trimmed(s, c.checkRow), c.text) << c.name;
  }
}

// ANSI and PC colours number red and blue the other way round, so the codes are mapped and not
// copied. For 5;32;44 blink gives 0x80, the blue background 0x10 and green 0x02, together 0x92.
// Bold adds 0x08, 7 swaps the default pair to 0x70, and the unknown 99 is skipped without spoiling
// the codes around it.
TEST(Screen, SgrSetsAttributes) {
  const struct {
    std::string input;
    uint8_t attr;
  } cases[] = {
      {"\x1b[0m", 0x07},         {"\x1b[m", 0x07},
      {"\x1b[1;31m", 0x0C},      {"\x1b[5;32;44m", 0x92},
      {"\x1b[33;41m", 0x46},     {"\x1b[36;45m", 0x53},
      {"\x1b[7m", 0x70},         {"\x1b[1;34m\x1b[0m", 0x07},
      {"\x1b[93m", 0x0E},        {"\x1b[1;37;40m", 0x0F},
      {"\x1b[1m\x1b[35m", 0x0D}, {"\x1b[31;99;1m", 0x0C},
  };
  for (const auto& c : cases) {
    Screen s;
    s.Write(c.input + "X");
    EXPECT_EQ(AttrAt(s, 1, 1), c.attr) << testing::PrintToString(c.input);
    // The attribute belongs to the screen and stays in force after the character is written.
    EXPECT_EQ(s.Attr(), c.attr);
  }
}

TEST(Screen, ClearsInTheCurrentColour) {
  Screen s;
  s.Write("hello\x1b[1;37;44m\x1b[2J");
  for (int row = 1; row <= Screen::kRows; ++row) {
    // Attribute 0x1F is blue background 0x10, bold 0x08 and white 0x07. ASSERT stops at the first
    // wrong cell instead of reporting each one.
    for (int col = 1; col <= Screen::kCols; ++col) ASSERT_EQ(s.Cell(Row(row), Col(col)), 0x1F20);
  }
  // The 2J before left the cursor at 1;1, so A and B land in columns 1 and 2; the erase from
  // column 2 then takes away the B alone, and row 2 keeps its blue.
  s.Write("\x1b[0;31mAB\x1b[1;2H\x1b[K");
  EXPECT_EQ(s.Cell(Row(1), Col(1)), 0x0441);
  EXPECT_EQ(s.Cell(Row(1), Col(2)), 0x0420);  // cleared in red on black
  EXPECT_EQ(s.Cell(Row(2), Col(1)), 0x1F20);
}

TEST(Screen, BellCountsAndShowsNothing) {
  Screen s;
  s.Write("A\aB\a");
  EXPECT_EQ(s.Bells(), 2);
  EXPECT_EQ(Trimmed(s, 1), "AB");
}

TEST_F(DoorScreen, ScrollingStaysInsideTheRegion) {
  for (int i = 1; i <= 30; ++i) s.Write("line " + std::to_string(i) + "\r\n");
  EXPECT_EQ(Trimmed(s, 1), "line 9");
  EXPECT_EQ(Trimmed(s, 22), "line 30");
  EXPECT_EQ(Trimmed(s, 23), "");
  EXPECT_EQ(s.CursorRow(), Row(23));
  ExpectStatusKept();

  // A wrap on the region's last row scrolls it too.
  s.Locate(Row(23), Col(1));
  // The 80th w wraps and scrolls by itself, before the x arrives.
  s.Write(std::string(80, 'w') + "x");
  EXPECT_EQ(Trimmed(s, 22), std::string(80, 'w'));
  EXPECT_EQ(Trimmed(s, 23), "x");
  ExpectStatusKept();

  // So does the direct writer's line end.
  s.NewLine();
  EXPECT_EQ(Trimmed(s, 22), "x");
  EXPECT_EQ(Trimmed(s, 23), "");
  ExpectStatusKept();
}

TEST_F(DoorScreen, ScrolledInRowTakesTheCurrentColour) {
  s.Locate(Row(23), Col(1));
  // Code 44 changes the background alone, so the attribute goes from 0x07 to 0x17. The new blank
  // row takes it, while the old row 23, now row 22, keeps the colour it had.
  s.Write("\x1b[44m\n");
  EXPECT_EQ(s.Cell(Row(23), Col(1)), 0x1720);
  EXPECT_EQ(s.Cell(Row(22), Col(1)), 0x0720);
}

TEST_F(DoorScreen, LineEndsBelowTheRegionNeverScroll) {
  s.Locate(Row(24), Col(1));
  // The first line feed goes from row 24 to 25; the other two find no row below and leave the
  // cursor and the text where they are.
  s.Write("\n\n\n");
  EXPECT_EQ(s.CursorRow(), Row(25));
  // The five characters fill columns 75 to 79, one short of the edge, so no wrap comes into play,
  // just the CR LF.
  s.Locate(Row(25), Col(75));
  s.Write("12:34\r\n");
  EXPECT_EQ(s.CursorRow(), Row(25));
  EXPECT_EQ(Trimmed(s, 24), "status one");
  EXPECT_EQ(Trimmed(s, 25), "status two" + std::string(64, ' ') + "12:34");
}

TEST_F(DoorScreen, PrintShowsEveryByteAsACharacter) {
  // Eight bytes that Write would obey: Print gives each a cell of its own, so the cursor ends in
  // column 9 and no bell is counted.
  s.Print("\x1b[2J\r\n\a\t");
  EXPECT_EQ(s.RowText(Row(1)).substr(0, 8), "\x1b[2J\r\n\a\t");
  EXPECT_EQ(s.CursorCol(), Col(9));
  EXPECT_EQ(s.Bells(), 0);
}

TEST_F(DoorScreen, PrintFillsTheLastRowWithoutScrolling) {
  // The status lines fill whole rows; the region is widened meanwhile.
  s.SetRegion(Row(1), Row(25));
  s.Locate(Row(25), Col(1));
  s.SetColor(0, 7);
  // Print puts the wrap off: after the 80th character the cursor stays in column 80. Without that,
  // filling row 25 would scroll the screen and push the first status line up.
  s.Print(std::string(80, ' '));
  EXPECT_EQ(s.CursorRow(), Row(25));
  EXPECT_EQ(s.CursorCol(), Col(80));
  EXPECT_EQ(Trimmed(s, 24), "status one");
  EXPECT_EQ(s.Cell(Row(25), Col(1)), 0x7020);
  // Only a further character wraps, and then the region scrolls.
  s.Print("z");
  EXPECT_EQ(Trimmed(s, 25), "z");
  EXPECT_EQ(Trimmed(s, 23), "status one");
}

TEST_F(DoorScreen, PrintWrapsWithinTheRegion) {
  s.Locate(Row(23), Col(75));
  // Columns 75 to 80 take "012345"; the 6 then wraps, which scrolls the region, and "6789" starts
  // the new row 23.
  s.Print("0123456789");
  EXPECT_EQ(Trimmed(s, 22).substr(74), "012345");
  EXPECT_EQ(Trimmed(s, 23), "6789");
  EXPECT_EQ(s.CursorRow(), Row(23));
  EXPECT_EQ(s.CursorCol(), Col(5));
  ExpectStatusKept();
  // A full printed row leaves the wrap to the next character, which may
  // come through the console device.
  s.Locate(Row(5), Col(1));
  s.Print(std::string(80, 'p'));
  // The put-off wrap is state of the screen shared by both writers: the a goes to 6;1 and does not
  // overwrite the last p.
  s.Write("ab");
  EXPECT_EQ(Trimmed(s, 5), std::string(80, 'p'));
  EXPECT_EQ(Trimmed(s, 6), "ab");
  EXPECT_EQ(s.CursorCol(), Col(3));
}

TEST(Screen, SetColorAndPackAttr) {
  Screen s;
  // A foreground of 16 or more means blinking: 31 is 16 + 15, so the attribute is 0x80 + 4 * 16 +
  // 15 = 207.
  s.SetColor(31, 4);
  EXPECT_EQ(s.Attr(), 207);  // blinking white on red
  s.SetColor(14, 1);
  EXPECT_EQ(s.Attr(), 30);
  // Background 9 loses its fourth bit and becomes 1, which keeps it out of the blink bit.
  s.SetColor(7, 9);
  EXPECT_EQ(s.Attr(), 0x17);  // the background keeps three bits
  EXPECT_EQ(screen::PackAttr(16, 0), 0x80);
}

TEST(Screen, RegionAndLocateAreClamped) {
  Screen s;
  s.SetRegion(Row(0), Row(99));
  EXPECT_EQ(s.RegionTop(), Row(1));
  EXPECT_EQ(s.RegionBottom(), Row(25));
  // A bottom above the top is raised to the top, which leaves a region of one row and not an empty
  // or reversed one.
  s.SetRegion(Row(20), Row(5));
  EXPECT_EQ(s.RegionTop(), Row(20));
  EXPECT_EQ(s.RegionBottom(), Row(20));
  s.Locate(Row(-3), Col(500));
  EXPECT_EQ(s.CursorRow(), Row(1));
  EXPECT_EQ(s.CursorCol(), Col(80));
  s.PutCell(Row(0), Col(1), 'x', 7);
  s.PutCell(Row(26), Col(1), 'x', 7);
  // Positions outside the screen read as 0 or as an empty text, not as the content of a
  // neighbouring row.
  EXPECT_EQ(s.Cell(Row(0), Col(1)), 0);
  EXPECT_EQ(s.RowText(Row(26)), "");
}

TEST_F(DoorScreen, ClearRegionAndClearAll) {
  s.Write("top");
  s.SetColor(15, 1);
  s.ClearRegion();
  EXPECT_EQ(s.Cell(Row(1), Col(1)), 0x1F20);
  EXPECT_EQ(s.Cell(Row(23), Col(80)), 0x1F20);
  EXPECT_EQ(s.CursorRow(), Row(1));
  ExpectStatusKept();
  s.SetRegion(Row(5), Row(10));
  s.Locate(Row(12), Col(12));
  // The cursor starts outside the region here, and clearing still brings it to the region's first
  // column and row.
  s.ClearRegion();
  EXPECT_EQ(s.CursorRow(), Row(5));
  EXPECT_EQ(s.CursorCol(), Col(1));
  s.SetColor(7, 0);
  s.Locate(Row(9), Col(9));
  // The region is still 5 to 10, yet ClearAll reaches row 25 and sends the cursor to 1;1, not to
  // the region's top.
  s.ClearAll();
  EXPECT_EQ(s.Cell(Row(25), Col(1)), 0x0720);
  EXPECT_EQ(s.CursorRow(), Row(1));
  EXPECT_EQ(s.CursorCol(), Col(1));
}

TEST(Screen, HostileSequencesEndFastAndLeaveASaneState) {
  // Numbers too long for an int, endless parameter lists, far jumps and runs of ESC: each must be
  // bounded in value and in storage, and still be read to its end.
  const std::string inputs[] = {
      "\x1b[" + std::string(200000, '9') + "A",
      "\x1b[" + std::string(200000, '9') + ";" + std::string(100, '9') + "H",
      "\x1b[" + std::string(100000, ';') + "1m",
      [] {
        std::string many = "\x1b[";
        for (int i = 0; i < 50000; ++i) many += "41;";
        return many + "31m";
      }(),
      "\x1b[9999;9999H\x1b[9999B\x1b[9999C" + std::string(5000, 'x'),
      std::string(10000, '\x1b') + "[",
      "\x1b[" + std::string(100000, '?') + "J",
      [] {
        std::string all;
        // 37 is odd, so i * 37 % 256 passes through all 256 byte values before it repeats; 20
        // rounds mix control, text and high bytes.
        for (int i = 0; i < 256 * 20; ++i) all += static_cast<char>(i * 37 % 256);
        return all;
      }(),
  };
  for (const auto& input : inputs) {
    Screen s;
    s.SetRegion(Row(1), Row(23));
    s.Write(input);
    EXPECT_GE(s.CursorRow(), Row(1));
    // The limit is 25 and not the region's 23, because cursor positioning may go below the region.
    EXPECT_LE(s.CursorRow(), Row(25));
    EXPECT_GE(s.CursorCol(), Col(1));
    EXPECT_LE(s.CursorCol(), Col(80));
    // Afterwards it still answers to ordinary sequences.
    s.Write("x\x1b[0m\x1b[2JOK");
    EXPECT_EQ(Trimmed(s, 1), "OK");
    EXPECT_EQ(s.Cell(Row(1), Col(1)), 0x074F);
    EXPECT_EQ(s.CursorCol(), Col(3));
  }
}

TEST(Screen, SplitInputGivesTheSameScreen) {
  const std::string stream =
      "\x1b[2J\x1b[1;33;44mHello\x1b[0m\r\n\x1b[10;20Hthere\x1b[s\x1b[3A\x1b[5D*"
      "\x1b[u!\t|\x1b[K\x1b[?7h\x1b[5;37m\xc9\xcd\xbb\a\x1b[1;1f\x1b[1K" +
      std::string(170, 'z') + "\x1b[99;99H\x1b[7mend\x1b\x1b[12;0H\x1bQx";
  // Runs the stream into a new screen, either one byte at a time or in two pieces. Whatever a
  // half-read sequence needs must therefore be kept in the Screen between calls of Write.
  auto feed = [&](size_t split, bool byteByByte) {
    Screen s;
    s.SetRegion(Row(1), Row(23));
    if (byteByByte) {
      for (char c : stream) s.Write(std::string_view(&c, 1));
    } else {
      s.Write(std::string_view(stream).substr(0, split));
      s.Write(std::string_view(stream).substr(split));
    }
    return s;
  };
  Screen whole = feed(stream.size(), false);
  auto same = [&](const Screen& other, const std::string& how) {
    EXPECT_EQ(other.Cells(), whole.Cells()) << how;
    EXPECT_EQ(other.CursorRow(), whole.CursorRow()) << how;
    EXPECT_EQ(other.CursorCol(), whole.CursorCol()) << how;
    EXPECT_EQ(other.Attr(), whole.Attr()) << how;
    EXPECT_EQ(other.Bells(), whole.Bells()) << how;
  };
  same(feed(0, true), "byte by byte");
  // The cut falls at each position, also inside sequences; at 0 and at the full length one of the
  // two pieces is empty.
  for (size_t split = 0; split <= stream.size(); ++split) {
    same(feed(split, false), "split at " + std::to_string(split));
  }
}

TEST(Screen, DumpShowsRowsAsUtf8) {
  Screen s;
  s.Write("\xc9\xcd\xbb  \r\n\x18\x19\x1a\x1b\x1b[C");
  // Write would take 0x1B as the start of a sequence, so the left arrow has to be put in its cell
  // directly.
  s.PutCell(Row(2), Col(4), 0x1B, 0x07);
  s.PutCell(Row(3), Col(1), 0x00, 0x07);
  s.PutCell(Row(3), Col(2), 0xFF, 0x07);
  // Trailing blanks are dropped, but the no-break space that stands for 0xFF is kept.
  const std::string top = "╔═╗\n↑↓→←\n \xC2\xA0\n\n";
  std::string dump = s.Dump();
  EXPECT_EQ(dump.substr(0, top.size()), top);
  // Each row ends in a newline, blank ones and the last one too.
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 25);
  EXPECT_EQ(dump.substr(dump.size() - 3), "\n\n\n");
}

TEST(Cp437, TableIsCompleteAndOneToOne) {
  EXPECT_EQ(screen::Cp437ToUtf8(0x00), " ");
  EXPECT_EQ(screen::Cp437ToUtf8(0x01), "☺");
  EXPECT_EQ(screen::Cp437ToUtf8(0x1F), "▼");
  EXPECT_EQ(screen::Cp437ToUtf8('A'), "A");
  EXPECT_EQ(screen::Cp437ToUtf8(0x7F), "⌂");
  EXPECT_EQ(screen::Cp437ToUtf8(0x80), "Ç");
  EXPECT_EQ(screen::Cp437ToUtf8(0xB0), "░");
  EXPECT_EQ(screen::Cp437ToUtf8(0xDB), "█");
  EXPECT_EQ(screen::Cp437ToUtf8(0xE1), "ß");
  EXPECT_EQ(screen::Cp437ToUtf8(0xFE), "■");
  // Every byte but 0x00 (a blank, like 0x20) has a text of its own.
  for (int i = 1; i < 256; ++i) {
    // The way back also proves that no two bytes share a text: if they did, one of them would
    // return as the other.
    EXPECT_EQ(screen::Utf8ToCp437(screen::Cp437ToUtf8(static_cast<uint8_t>(i))), i) << i;
  }
  EXPECT_EQ(screen::Utf8ToCp437("€"), -1);
}

}  // namespace
