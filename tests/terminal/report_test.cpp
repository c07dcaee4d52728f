// The error report: banner and reason on the local screen, the LINTEL.ERR
// line, the local-mode switch, and the end of the program.
#include "terminal/report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/rig.h"
#include "support/scratch_dir.h"

using screen::Col;
using screen::Row;

namespace {

namespace fs = std::filesystem;
using terminal::ReportError;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs each test in a fresh current directory, where LINTEL.ERR goes.
struct ReportTest : ::testing::Test {
  fakes::Rig rig;
  ScratchDir dir;
  int Report(int code, int location) {
    return rig.Run([&] { ReportError(rig.s, platform::ErrorCode(code), location); });
  }
};

TEST(ErrorLogLine, IntegersCarryASignPositionAndATrailingBlank) {
  fakes::FakeClock clock({2025, 3, 3, 14, 3, 22});
  session::Session s;
  s.dev.clock = &clock;
  EXPECT_EQ(terminal::ErrorLogLine(s, platform::ErrorCode::kFileNotFound, 20),
            "Lintel: ERROR #  53  in Line 20  ON 03-03-2025 AT 14:03:22");
  EXPECT_EQ(terminal::ErrorLogLine(s, platform::ErrorCode(999), -7),
            "Lintel: ERROR #  999  in Line-7  ON 03-03-2025 AT 14:03:22");
}

TEST_F(ReportTest, ShowsTheBannerLogsAndEnds) {
  rig.s.DisplayOn = 0;  // the report is shown even with the display off
  rig.screen.Locate(Row(3), Col(1));
  rig.screen.Print("session text");
  EXPECT_EQ(Report(53, 20), 1);

  // Location 20 turns the session local with the display on.
  EXPECT_EQ(rig.s.LocalMode, 1);
  EXPECT_EQ(rig.s.DisplayOn, -1);
  EXPECT_EQ(rig.line.sent, "");
  EXPECT_EQ(rig.screen.Bells(), 1);
  EXPECT_EQ(rig.screen.RowText(Row(3)), std::string(80, ' '));

  // The banner: "#" in 207 within rows 8..15, columns 20..67 only.
  int dots = 0;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      uint16_t cell = rig.screen.Cell(Row(r), Col(c));
      if ((cell & 0xFF) != '#') continue;
      ++dots;
      EXPECT_EQ(cell >> 8, 207);
      EXPECT_TRUE(r >= 8 && r <= 15 && c >= 20 && c <= 67) << r << "," << c;
    }
  }
  EXPECT_GT(dots, 60);

  EXPECT_EQ(rig.screen.RowText(Row(20)),
            std::string(19, ' ') + "File not found  Aborting......." + std::string(30, ' '));
  EXPECT_EQ(rig.screen.Cell(Row(20), Col(20)) >> 8, screen::PackAttr(28, 0));
  EXPECT_EQ(rig.screen.Cell(Row(20), Col(36)) >> 8, screen::PackAttr(15, 0));
  EXPECT_EQ(rig.screen.CursorRow(), Row(21));
  EXPECT_EQ(rig.screen.CursorCol(), Col(1));

  // The two-second wait ran before the line was written.
  EXPECT_GE(rig.clock.Millis(), 1978);
  EXPECT_EQ(ReadFile("LINTEL.ERR"),
            "Lintel: ERROR #  53  in Line 20  ON 12-20-2026 AT 10:00:02\r\n");
}

TEST_F(ReportTest, OtherLocationsKeepTheRoutingAndALocalKeyEndsTheWait) {
  rig.keys.PressAt(500, "x");
  EXPECT_EQ(Report(999, 25), 1);
  EXPECT_EQ(rig.s.LocalMode, 0);
  EXPECT_EQ(rig.clock.Millis(), 500);
  EXPECT_EQ(rig.line.sent, "");
  EXPECT_EQ(rig.screen.RowText(Row(20)).substr(19, 15), "Undefined error");
  EXPECT_EQ(ReadFile("LINTEL.ERR"),
            "Lintel: ERROR #  999  in Line 25  ON 12-20-2026 AT 10:00:00\r\n");
}

TEST_F(ReportTest, AppendsOneLinePerReport) {
  { std::ofstream("lintel.err", std::ios::binary) << "earlier line\r\n"; }
  rig.keys.PressAt(0, "x");
  Report(62, -3);
  rig.keys.PressAt(rig.clock.Millis(), "x");
  Report(7, 0);
  EXPECT_FALSE(fs::exists("LINTEL.ERR"));  // the existing name is the one used
  EXPECT_EQ(ReadFile("lintel.err"),
            "earlier line\r\n"
            "Lintel: ERROR #  62  in Line-3  ON 12-20-2026 AT 10:00:00\r\n"
            "Lintel: ERROR #  7  in Line 0  ON 12-20-2026 AT 10:00:00\r\n");
}

// What is known of the failure follows the log's line, and standard error
// says it once in the Unix form, with the number instead of the line.
TEST_F(ReportTest, TheLogKeepsItsLineAndStandardErrorTheUnixForm) {
  platform::RunError e = platform::SystemError(ENOENT, "NOPE.CFG");
  e.detail = "the configuration file named on the command line";
  e.location = 1007;
  rig.keys.PressAt(0, "x");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(rig.Run([&] { ReportError(rig.s, e); }), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "scrawl: NOPE.CFG: the configuration file named on the command line: No such file or "
            "directory (error 53)\n");
  EXPECT_EQ(ReadFile("LINTEL.ERR"),
            "Lintel: ERROR #  53  in Line 1007  ON 12-20-2026 AT 10:00:00: NOPE.CFG: the "
            "configuration file named on the command line: No such file or directory\r\n");
}

TEST_F(ReportTest, AnUnwritableLogStillEndsTheProgram) {
  fs::create_directory("LINTEL.ERR");
  rig.keys.PressAt(0, "x");
  EXPECT_EQ(Report(57, 30), 1);
}

}  // namespace
