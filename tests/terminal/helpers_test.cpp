// The small machine services: clock texts, Delay's ticks, local keys,
// files, attributes, the backspace, the snapshot and the big letters.
#include "terminal/helpers.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/loop/signals.h"
#include "session/clock_text.h"
#include "support/rig.h"
#include "support/scratch_dir.h"

using screen::Col;
using screen::Row;

namespace {

namespace fs = std::filesystem;
using terminal::Delay;

// The fake clock starts at 10:00:00 on 12-20-2026. Adding 1 h 2 min 5.999 s gives 11:02:05 with
// the fraction dropped, minute 11 * 60 + 2 = 662 and second 662 * 60 + 5 = 39725.
TEST(Clock, TextsAndCounts) {
  fakes::Rig rig;
  rig.clock.Advance((3600 + 125) * 1000 + 999);
  EXPECT_EQ(session::ClockText(rig.s), "11:02:05");
  EXPECT_EQ(session::DateText(rig.s), "12-20-2026");
  EXPECT_EQ(session::MinuteOfDay(rig.s), 662);
  EXPECT_EQ(terminal::SecondsNow(rig.s), std::chrono::seconds{39725});
}

// The count of waits is checked as well as the time, so a wait of zero length would fail too.
TEST(Delay, NothingForZeroOrLess) {
  for (int seconds : {0, -2}) {
    fakes::Rig rig;
    Delay(rig.s, std::chrono::seconds{seconds}, true);
    EXPECT_EQ(rig.clock.Millis(), 0);
    EXPECT_EQ(rig.clock.waits, 0);
  }
}

// A second is 18 ticks of 18.2 a second, counted from the next tick: from
// anywhere inside tick n the wait ends when tick n + 1 + 18 * seconds
// begins.
TEST(Delay, CountsTicksFromTheNextTick) {
  // From 0 ms, two seconds end as tick 0 + 1 + 36 = 37 begins, at 37 / 18.2 s or 2033 ms. At 54 ms
  // it is still tick 0, so the end is the same; 55 ms is in tick 1 and ends one tick later, at
  // 2088.
  struct Case {
    int64_t start;
    int seconds;
    int64_t end;
  } cases[] = {{0, 2, 2033}, {54, 2, 2033}, {55, 2, 2088}, {1000, 1, 2033}, {0, 4, 4011}};
  for (const Case& c : cases) {
    fakes::Rig rig;
    rig.clock.Advance(c.start);
    Delay(rig.s, std::chrono::seconds{c.seconds});
    EXPECT_EQ(rig.clock.Millis(), c.end) << c.start << " +" << c.seconds;
    // Blocks, never polls: a hang-up wakes the wait, so a remote session
    // sleeps through as a local one does.
    EXPECT_LE(rig.clock.waits, 2);
    fakes::Rig local;
    local.s.LocalMode = 1;
    local.clock.Advance(c.start);
    Delay(local.s, std::chrono::seconds{c.seconds});
    EXPECT_EQ(local.clock.Millis(), c.end);
    EXPECT_LE(local.clock.waits, 2);
  }
}

// A hang-up of the line ends a delay and the wait for a local key as it
// comes; SIGHUP, SIGTERM or SIGINT (whose wake pipe ends the clock's wait)
// at once.
TEST(Delay, AHangUpOrASignalEndsEveryWait) {
  // The handlers must be in place before raise, as the default action of these signals would end
  // the test process.
  platform::InstallSignalHandlers();
  for (int how : {0, SIGHUP, SIGTERM, SIGINT}) {
    for (bool keyWait : {false, true}) {
      // A flag left by the previous round would end this round's wait at once, and the hang-up
      // case would read 0 instead of 1000.
      platform::ResetSignalFlags();
      fakes::Rig rig;
      if (how == 0)
        rig.line.HangUpAt(1000);
      else
        raise(how);
      if (keyWait)
        EXPECT_EQ(terminal::WaitLocalKey(rig.s), "");
      else
        Delay(rig.s, std::chrono::seconds{4}, true);
      // The hang-up comes at 1000 ms of fake time, while a signal is already pending when the wait
      // starts, so no time passes.
      EXPECT_EQ(rig.clock.Millis(), how == 0 ? 1000 : 0) << how << keyWait;
      EXPECT_TRUE(terminal::LeavePending(rig.s));
    }
  }
  // The flags belong to the whole process, so later tests would otherwise see a leave still
  // pending.
  platform::ResetSignalFlags();
}

// With the third argument true, the key at 700 ms cuts the delay short and is taken from the
// keyboard. Without it the delay runs its full length and the key is still there to read.
TEST(Delay, ALocalKeyEndsItOnlyWhenAsked) {
  fakes::Rig rig;
  rig.keys.PressAt(700, "q");
  Delay(rig.s, std::chrono::seconds{3}, true);
  EXPECT_EQ(rig.clock.Millis(), 700);
  EXPECT_EQ(rig.keys.ReadKey(), "");  // the key was consumed

  fakes::Rig other;
  other.keys.PressAt(700, "q");
  Delay(other.s, std::chrono::seconds{3});
  EXPECT_GT(other.clock.Millis(), 2900);
  EXPECT_EQ(other.keys.ReadKey(), "q");
}

TEST(WaitLocalKey, BlocksUntilAKeyAndReturnsAtOnceWhenHeadless) {
  fakes::Rig rig;
  rig.keys.PressAt(90000, platform::ExtendedKey(platform::kF8));
  EXPECT_EQ(terminal::WaitLocalKey(rig.s), platform::ExtendedKey(platform::kF8));
  EXPECT_EQ(rig.clock.Millis(), 90000);

  // With no keyboard no key can ever come, so the call must return an empty key without moving the
  // clock.
  rig.s.dev.keyboard = nullptr;
  EXPECT_EQ(terminal::WaitLocalKey(rig.s), "");
  EXPECT_EQ(rig.clock.Millis(), 90000);
}

struct FileExistsTest : ::testing::Test {
  // Built before the test body runs, so the bare names below are created in the scratch directory.
  ScratchDir dir;
};

TEST_F(FileExistsTest, Cases) {
  std::ofstream("SCRAWL.DTA") << "x";
  std::ofstream("READONLY.ANS") << "x";
  fs::permissions("READONLY.ANS", fs::perms::owner_read);
  fs::create_directory("SUBDIR");
  const std::string long79(79, 'L');
  std::ofstream(long79) << "x";

  EXPECT_TRUE(terminal::FileExists("SCRAWL.DTA"));
  EXPECT_TRUE(terminal::FileExists("scrawl.dta"));  // case-insensitive
  EXPECT_TRUE(terminal::FileExists("READONLY.ANS"));
  EXPECT_FALSE(terminal::FileExists(""));
  EXPECT_FALSE(terminal::FileExists("SUBDIR"));
  EXPECT_FALSE(terminal::FileExists("MISSING.ANS"));
  EXPECT_FALSE(terminal::FileExists("Z:\\NODISK\\FILE.TXT"));
  // The explicit length keeps the NUL and what follows it in the string. The name ends at the NUL,
  // so this one finds SCRAWL.DTA and the next one counts as empty.
  EXPECT_TRUE(terminal::FileExists(std::string("SCRAWL.DTA\0junk", 15)));
  EXPECT_FALSE(terminal::FileExists(std::string("\0SCRAWL.DTA", 11)));
  // A long Linux path is tested whole, not cut to 79 characters.
  ::mkdir((long79 + "D").c_str(), 0755);
  std::ofstream(long79 + "D/" + std::string(60, 'D') + ".SYS") << "x";
  EXPECT_TRUE(terminal::FileExists(long79 + "D/" + std::string(60, 'D') + ".SYS"));
  // This is the check that catches a cut: the first 79 characters name an existing file, so a
  // shortened name would be found.
  EXPECT_FALSE(terminal::FileExists(long79 + "EXTRA"));
}

TEST(GetDosVersion, PassesTheStartUpCheck) {
  // Both start at values that fail the checks, so the call has to set them.
  int16_t major = 0, minor = -1;
  terminal::GetDosVersion(major, minor);
  EXPECT_GE(major, 3);
  EXPECT_GE(minor, 0);
}

// The attribute is the foreground's low four bits plus 16 times the background, plus 128 for a
// foreground of 16 or more: 31 on 4 gives 15 + 64 + 128 = 207. Background 9 spills into the blink
// bit: 7 + 144 = 151.
TEST(Attributes, PackAndUnpack) {
  struct Case {
    int fg, bg;
    uint8_t attr;
  } packs[] = {{14, 1, 30},  {31, 4, 207}, {15, 0, 15}, {0, 7, 112},
               {16, 7, 240}, {7, 9, 151},  {28, 0, 140}};
  for (const Case& c : packs) {
    uint8_t a = 0;
    terminal::PackAttr(c.fg, c.bg, a);
    EXPECT_EQ(a, c.attr) << c.fg << " on " << c.bg;
  }
  // The blink bit comes back as 16 on the foreground, so 151 unpacks to 23 on 1, not to the 7 on 9
  // that was packed.
  struct Unpack {
    uint8_t attr;
    int fg, bg;
  } unpacks[] = {{207, 31, 4}, {30, 14, 1}, {151, 23, 1}, {0x70, 0, 7}};
  for (const Unpack& u : unpacks) {
    int fg = -1, bg = -1;
    terminal::UnpackAttr(fg, bg, u.attr);
    EXPECT_EQ(fg, u.fg) << int(u.attr);
    EXPECT_EQ(bg, u.bg) << int(u.attr);
  }
}

// From column 1 the backspace goes to column 80 of the row above, and at 1,1 it stays where it is.
// The erased cell becomes a blank but keeps its attribute 0x1E.
TEST(LocalBackspace, ErasesTheCellBeforeTheCursor) {
  struct Case {
    int row, col, erasedRow, erasedCol;
  } cases[] = {{5, 1, 4, 80}, {1, 1, 1, 1}, {3, 10, 3, 9}};
  for (const Case& c : cases) {
    fakes::Rig rig;
    rig.screen.PutCell(Row(c.erasedRow), Col(c.erasedCol), 'x', 0x1E);
    rig.screen.Locate(Row(c.row), Col(c.col));
    Row row;
    Col col;
    terminal::LocalBackspace(rig.s, row, col);
    EXPECT_EQ(row, Row(c.erasedRow));
    EXPECT_EQ(col, Col(c.erasedCol));
    EXPECT_EQ(rig.screen.Cell(Row(c.erasedRow), Col(c.erasedCol)), 0x1E00 | ' ');
  }
}

// Cells are stored row by row, 80 to a row, so index 80 is row 2, column 1 and index 1999 is row
// 25, column 80.
TEST(SaveScreen, CopiesAllCellsAsCharacterAndAttribute) {
  fakes::Rig rig;
  rig.screen.PutCell(Row(1), Col(1), 'A', 0x8C);
  rig.screen.PutCell(Row(25), Col(80), 'Z', 0x70);
  terminal::SavedScreen saved{};
  terminal::SaveScreen(rig.s, saved);
  EXPECT_EQ(saved[0], 0x8C00 | 'A');
  EXPECT_LT(static_cast<int16_t>(saved[0]), 0);  // blink reads negative
  EXPECT_EQ(saved[1999], 0x7000 | 'Z');
  EXPECT_EQ(saved[80], rig.screen.Cell(Row(2), Col(1)));
}

TEST(BigText, DrawsDotsOnlyAndLetsTextShowThrough) {
  fakes::Rig rig;
  // Filling the screen with dots in attribute 7 makes every cell that BigText left alone
  // recognisable.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) rig.screen.PutCell(Row(r), Col(c), '.', 0x07);
  terminal::BigText(rig.s, "ERROR!", "#", Row(8), Col(20), 207);
  int dots[6] = {};
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      uint16_t cell = rig.screen.Cell(Row(r), Col(c));
      if (cell == (0x0700 | '.')) continue;
      ASSERT_EQ(cell, (207 << 8) | '#') << r << "," << c;
      // Six letters of 8 by 8 cells from 8,20 cover rows 8 to 15 and columns 20 to 67. The
      // assertion also keeps the index below within the six counters: (67 - 20) / 8 is 5.
      ASSERT_TRUE(r >= 8 && r <= 15 && c >= 20 && c <= 67) << r << "," << c;
      ++dots[(c - 20) / 8];
    }
  }
  for (int i = 0; i < 6; ++i) EXPECT_GT(dots[i], 6) << "letter " << i;
  EXPECT_EQ(dots[1], dots[2]);  // both R the same
  EXPECT_EQ(dots[1], dots[4]);

  // The same letters at the same rows: each R's box is identical.
  for (int r = 8; r <= 15; ++r)
    EXPECT_EQ(rig.screen.RowText(Row(r)).substr(27, 8), rig.screen.RowText(Row(r)).substr(35, 8));
}

TEST(BigText, DefaultFillEmptyTextAndEdges) {
  fakes::Rig rig;
  terminal::BigText(rig.s, "", "#", Row(1), Col(1), 0x0F);
  EXPECT_EQ(rig.screen.Dump().find('#'), std::string::npos);
  // An empty fill string draws with the character \xDB.
  terminal::BigText(rig.s, "O", "", Row(1), Col(1), 0x0F);
  EXPECT_NE(rig.screen.RowText(Row(2)).find('\xDB'), std::string::npos);
  // Dots beyond the screen are dropped, not folded onto its edge.
  terminal::BigText(rig.s, "O", "#", Row(1), Col(76), 0x0F);
  EXPECT_EQ(rig.screen.RowText(Row(2)).substr(75, 5), " ##  ");
  // The box starts at row 20 and would reach row 27. Row 25 must stay blank, which shows that
  // nothing from the rows below was moved up onto it.
  terminal::BigText(rig.s, "!", "#", Row(20), Col(76), 0x0F);
  EXPECT_EQ(rig.screen.RowText(Row(24)).substr(75, 5), "   ##");
  EXPECT_EQ(rig.screen.RowText(Row(25)).substr(75, 5), "     ");
}

}  // namespace
