// SCRAWL.DTA read and written by the door's rules, and the wall screen.
#include "wall/store/store.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/base/errors.h"
#include "screen/screen.h"
#include "support/rig.h"
#include "support/scratch_dir.h"

using screen::Col;
using screen::Row;

namespace {

using wall::WallLines;

WallLines Numbered(const std::string& prefix, int first = 1) {
  WallLines w;
  for (int i = 0; i < 10; ++i) w[i] = prefix + std::to_string(first + i);
  return w;
}

TEST(ReadWall, FileShapes) {
  struct Case {
    const char* name;
    std::optional<std::string> file;  // nullopt: no SCRAWL.DTA at all
    int error;                        // 0: the ten lines L1..L10 are read
  } cases[] = {
      {"ten lines", WallFile("L"), 0},
      {"twelve lines, first ten read", WallFile("L", 1, 12), 0},
      {"last line without CR LF", WallFile("L", 1, 9) + "L10", 0},
      {"LF-only line ends", "L1\nL2\nL3\nL4\nL5\nL6\nL7\nL8\nL9\nL10\n", 0},
      {"nine lines", WallFile("L", 1, 9), 62},
      {"empty file", "", 62},
      {"missing file", std::nullopt, 53},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    if (c.file) ScratchDir::Put("SCRAWL.DTA", *c.file);
    if (c.error == 0) {
      EXPECT_EQ(wall::ReadWall(), Numbered("L"));
    } else {
      try {
        wall::ReadWall();
        ADD_FAILURE() << "no error";
      } catch (const platform::RunError& e) {
        EXPECT_EQ(platform::CodeNumber(e.code), c.error);
      }
    }
  }
}

TEST(ReadWall, EmptyLinesKeepTheirSlotsAndNameCaseDoesNotMatter) {
  ScratchDir dir;
  ScratchDir::Put("scrawl.dta", "\r\n\r\nthird\r\n\r\n\r\n\r\n\r\n\r\n\r\ntenth\r\n");
  WallLines w = wall::ReadWall();
  EXPECT_EQ(w[0], "");
  EXPECT_EQ(w[2], "third");
  EXPECT_EQ(w[9], "tenth");
}

TEST(WallText, TenLinesEachEndedByCrLf) {
  ScratchDir dir;
  WallLines w = Numbered("N");
  w[4] = "";
  ScratchDir::Put("SCRAWL.DTA", wall::WallText(w));
  EXPECT_EQ(ScratchDir::Get("SCRAWL.DTA"),
            "N1\r\nN2\r\nN3\r\nN4\r\n\r\nN6\r\nN7\r\nN8\r\nN9\r\nN10\r\n");
  EXPECT_EQ(wall::ReadWall(), w);
}

class ShowWallTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  fakes::Rig rig;
  void SetUp() override { ScratchDir::Put("SCRAWL.DTA", WallFile("line ")); }
};

TEST_F(ShowWallTest, PlainModeSendsBricksAndNoEscape) {
  rig.s.AnsiMode = 0;
  wall::ShowWall(rig.s);
  const std::string& sent = rig.line.sent;
  EXPECT_EQ(sent.find('\x1b'), std::string::npos);
  for (unsigned char box : {0xDA, 0xC2, 0xBF, 0xC3, 0xC5, 0xC1, 0xB4, 0xC0, 0xD9})
    EXPECT_NE(sent.find(static_cast<char>(box)), std::string::npos) << int(box);
  // Title band, the ten lines in order, the bottom band's last brick.
  size_t title = sent.find(" Wall Scrawls 2.0 ");
  size_t first = sent.find("line 1\r\n"), tenth = sent.find("line 10\r\n");
  size_t bottom = sent.rfind(std::string(1, '\xC0') + std::string(76, '\xC1') + "\xD9");
  ASSERT_NE(title, std::string::npos);
  EXPECT_LT(title, first);
  EXPECT_LT(first, tenth);
  EXPECT_LT(tenth, bottom);
  EXPECT_NE(bottom, std::string::npos);
}

// The screen is 20 rows: five bricks in dark grey, the ten lines in the
// colour cycle 10, 14, 11, 12, 13, five bricks.
TEST_F(ShowWallTest, RowsAndColoursOnTheLocalScreen) {
  wall::ShowWall(rig.s);
  const screen::Screen& scr = rig.screen;
  std::string top = "\xDA" + std::string(76, '\xC2') + "\xBF";
  EXPECT_EQ(scr.RowText(Row(1)).substr(0, 78), top);
  EXPECT_EQ(scr.RowText(Row(3)).substr(0, 78), "\xC3" + std::string(28, '\xC5') +
                                                   "\xB4 Wall Scrawls 2.0 \xC3" +
                                                   std::string(28, '\xC5') + "\xB4");
  EXPECT_EQ(scr.RowText(Row(16)).substr(0, 78), top);
  EXPECT_EQ(scr.RowText(Row(18)).substr(0, 78), "\xC3" + std::string(76, '\xC5') + "\xB4");
  EXPECT_EQ(scr.Cell(Row(1), Col(1)) >> 8, screen::PackAttr(8, 0));
  const int cycle[] = {10, 14, 11, 12, 13, 10, 14, 11, 12, 13};
  for (int n = 1; n <= 10; ++n) {
    int row = 5 + n;
    EXPECT_EQ(scr.RowText(Row(row)).substr(0, 5), "line ") << n;
    EXPECT_EQ(scr.Cell(Row(row), Col(1)) >> 8, screen::PackAttr(cycle[n - 1], 0)) << "line " << n;
  }
  EXPECT_EQ(rig.s.CursorRow, Row(21));
}

TEST_F(ShowWallTest, NineLinesShowNothing) {
  ScratchDir::Put("SCRAWL.DTA", WallFile("line ", 1, 9));
  EXPECT_THROW(wall::ShowWall(rig.s), platform::RunError);
  EXPECT_EQ(rig.line.sent, "");
}

}  // namespace
