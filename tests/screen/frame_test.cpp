// The frame diff: the bytes drawn for a first frame and for changes, the
// PC colours as ANSI ones, and frames replayed on a fresh model.
#include "screen/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "screen/cp437.h"

using screen::Col;
using screen::Row;

namespace {

using screen::Frame;
using screen::RenderDiff;
using screen::Screen;
using screen::Snapshot;

// A screen with text in several colours in the session area and two
// status rows.
Screen Sample() {
  Screen s;
  s.SetRegion(Row(1), Row(23));
  s.Write("\x1b[2J\x1b[1;33;44mWall \x1b[0;5;31mScrawls\x1b[0m\r\n\xc9\xcd\xcd\xbb");
  s.Write("\x1b[12;30H\x1b[1;32mmiddle\x1b[0m");
  s.SetRegion(Row(1), Row(25));
  s.Locate(Row(24), Col(1));
  s.SetColor(0, 7);
  s.Print(std::string(79, ' '));
  s.Locate(Row(24), Col(1));
  s.SetColor(14, 4);
  s.Print("1 ");
  s.SetRegion(Row(1), Row(23));
  s.Locate(Row(3), Col(7));
  return s;
}

// The terminal's view of drawn bytes: UTF-8 characters back as CP437.
std::string ToCp437(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    int pc = n == 1 ? b : screen::Utf8ToCp437(utf8.substr(i, n));
    EXPECT_GE(pc, 0) << "not CP437 at byte " << i;
    out += static_cast<char>(pc);
    i += n;
  }
  return out;
}

// Replays the drawn bytes on fresh models and checks that they show the
// screen. The model wraps at once after column 80 where xterm waits for
// the next character, so a write into the bottom-right cell of the model's
// region scrolls it: one replay keeps row 1 as its region and checks the
// rest, the other keeps row 25 and checks rows 1..24.
void ExpectReplayShows(const std::vector<std::string>& frames, const Screen& want) {
  for (int regionRow : {1, 25}) {
    Screen got;
    got.SetRegion(Row(regionRow), Row(regionRow));
    for (const auto& bytes : frames) got.Write(ToCp437(bytes));
    for (int row = 1; row <= Screen::kRows; ++row) {
      if (row == regionRow) continue;
      for (int col = 1; col <= Screen::kCols; ++col) {
        ASSERT_EQ(got.Cell(Row(row), Col(col)), want.Cell(Row(row), Col(col))) << row << "," << col;
      }
    }
    EXPECT_EQ(got.CursorRow(), want.CursorRow());
    EXPECT_EQ(got.CursorCol(), want.CursorCol());
  }
}

TEST(RenderDiff, FirstFrameClearsAndDrawsEverything) {
  Screen s = Sample();
  std::string out = RenderDiff(Frame{}, s);
  EXPECT_EQ(out.rfind("\x1b[0;37;40m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_NE(out.find("\x1b[0;93;44mWall "), std::string::npos);
  EXPECT_NE(out.find("\x1b[0;5;31;40mScrawls"), std::string::npos);
  EXPECT_NE(out.find("╔══╗"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 12), "\x1b[3;7H\x1b[?25h");
  ExpectReplayShows({out}, s);
}

TEST(RenderDiff, NothingChangedSendsNothing) {
  Screen s = Sample();
  EXPECT_EQ(RenderDiff(Snapshot(s), s), "");
}

TEST(RenderDiff, SendsOnlyTheChangedCells) {
  Screen s = Sample();
  Frame last = Snapshot(s);
  s.PutCell(Row(5), Col(10), 'X', 0x1E);
  EXPECT_EQ(RenderDiff(last, s), "\x1b[5;10H\x1b[0;93;44mX\x1b[3;7H");

  // Near cells share one jump; far ones get their own.
  s = Sample();
  s.PutCell(Row(7), Col(1), 'a', 0x07);
  s.PutCell(Row(7), Col(5), 'b', 0x07);
  s.PutCell(Row(7), Col(60), 'c', 0x07);
  EXPECT_EQ(RenderDiff(last, s), "\x1b[7;1H\x1b[0;37;40ma   b\x1b[7;60Hc\x1b[3;7H");
}

TEST(RenderDiff, CursorMovesAndVisibility) {
  Screen s = Sample();
  Frame last = Snapshot(s);
  s.Locate(Row(23), Col(80));
  EXPECT_EQ(RenderDiff(last, s), "\x1b[23;80H");
  last = Snapshot(s);
  s.ShowCursor(false);
  EXPECT_EQ(RenderDiff(last, s), "\x1b[?25l");
}

TEST(RenderDiff, MapsPcColoursToAnsi) {
  // PC order black blue green cyan red magenta brown grey.
  const int fg[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  const int bg[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  Frame last = Snapshot(Screen());
  for (int attr = 0; attr < 256; ++attr) {
    Screen s;
    s.PutCell(Row(1), Col(1), 'x', static_cast<uint8_t>(attr));
    std::string sgr = std::string("\x1b[0;") + ((attr & 0x80) ? "5;" : "") +
                      std::to_string(fg[attr & 15]) + ";" + std::to_string(bg[attr >> 4 & 7]) + "m";
    EXPECT_EQ(RenderDiff(last, s), "\x1b[1;1H" + sgr + "x\x1b[1;1H") << attr;
  }
}

TEST(RenderDiff, ReplayedFramesRebuildTheScreen) {
  Screen s = Sample();
  std::vector<std::string> frames{RenderDiff(Frame{}, s)};
  Frame last = Snapshot(s);
  s.Write("\x1b[23;1H\x1b[1;36mscrolls away\r\n\x1b[0;35m\xdb\xb2\xb1\xb0 next");
  s.SetRegion(Row(1), Row(25));
  s.Locate(Row(25), Col(75));
  s.SetColor(0, 7);
  s.Print("12:34");
  s.SetRegion(Row(1), Row(23));
  s.Locate(Row(22), Col(40));
  frames.push_back(RenderDiff(last, s));
  ExpectReplayShows(frames, s);
}

}  // namespace
