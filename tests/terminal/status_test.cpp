// The local status lines and key legend: row texts, colours, the minute
// accounting, and that the caller never sees any of it.
#include "terminal/status.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/rig.h"

using std::chrono::minutes;

using screen::Col;
using screen::Row;

namespace {

using terminal::StatusHelp;
using terminal::StatusLine;

// An 80-column row with texts placed at 1-based columns.
std::string PlacedRow(const std::vector<std::pair<int, std::string>>& parts) {
  std::string row(80, ' ');
  // Column 1 is index 0, so a part at column 74 lands at index 73. Each part overwrites as many
  // characters as it has, which keeps the row at 80 as long as it ends by column 80; a longer one
  // would lengthen the row and fail the comparison.
  for (const auto& [col, text] : parts) row.replace(col - 1, text.size(), text);
  return row;
}

// A PCBoard caller on node 7 at 10:00, logged on at 09:45, door started at
// 10:00.
struct StatusTest : ::testing::Test {
  fakes::Rig rig;
  // An alias into rig, which therefore has to be declared first.
  session::Session& s = rig.s;
  void SetUp() override {
    s.DropFileType = session::DropKind::kPcboardSys;
    s.NodeNumber = 7;
    s.ErrorCorrected = true;
    s.UserName = "JOHN DOE";
    s.LogonTime = "09:45";
    // Minutes since midnight: 9 * 60 + 45 = 585. The time shown at column 75 comes from the text
    // in LogonTime, while the minutes used are counted from this number, so a test may change one
    // without the other.
    s.LogonMinute = 585;
    s.DoorStartMinute = 600;
    s.SysopNextFlag = "N";
    s.LastDate = "12-19-26";
    s.SecurityLevel = 110;
    s.TimesOn = 5;
    s.Uploads = 3;
    s.Downloads = 12;
    // The session's position, to which the local cursor must return after the status rows are
    // drawn.
    s.CursorRow = Row(6);
    s.CursorCol = Col(11);
  }
};

// Row 24 ends with the minutes used, 600 - 585 = 15, the sysop flag and the logon time. Row 25
// ends with the minutes left, still the full 60 as the door has only just started, and the time
// now.
TEST_F(StatusTest, PcBoardSession) {
  StatusLine(s);
  EXPECT_EQ(rig.screen.RowText(Row(24)), PlacedRow({{1, "7 (19200E) JOHN DOE"},
                                                    {31, "Wall Scrawls 2.0"},
                                                    {71, " 15"},
                                                    {74, "N"},
                                                    {75, "09:45"}}));
  EXPECT_EQ(rig.screen.RowText(Row(25)), PlacedRow({{1, "G (12-19-26)  Sec(0)=110"},
                                                    {27, "Times On= 5   Up:Dn=3:12"},
                                                    {60, "HOME=Help"},
                                                    {71, " 60"},
                                                    {75, "10:00"}}));
  // The node number's two columns have their own colours, even where a one-digit node leaves the
  // second blank.
  EXPECT_EQ(rig.screen.Cell(Row(24), Col(1)) >> 8, screen::PackAttr(14, 4));
  EXPECT_EQ(rig.screen.Cell(Row(24), Col(2)) >> 8, screen::PackAttr(14, 4));
  EXPECT_EQ(rig.screen.Cell(Row(24), Col(3)) >> 8, screen::PackAttr(0, 7));
  // The flag's foreground is 16, not the 0 of the cells around it.
  EXPECT_EQ(rig.screen.Cell(Row(24), Col(74)) >> 8, screen::PackAttr(16, 7));
  EXPECT_EQ(rig.screen.Cell(Row(25), Col(80)) >> 8, screen::PackAttr(0, 7));
  EXPECT_EQ(rig.line.sent, "");
  // The session gets its region, colour and cursor back.
  EXPECT_EQ(rig.screen.RegionTop(), Row(1));
  EXPECT_EQ(rig.screen.RegionBottom(), Row(23));
  EXPECT_EQ(rig.screen.Attr(), screen::PackAttr(15, 0));
  EXPECT_EQ(rig.screen.CursorRow(), Row(6));
  EXPECT_EQ(rig.screen.CursorCol(), Col(11));
  EXPECT_TRUE(rig.screen.CursorVisible());
}

// A two-digit node fills both columns, so the bracket follows at once. The sysop flag at column 74
// is missing for this drop file, and row 25 starts with "A" instead of "G" because ANSI is off.
TEST_F(StatusTest, OtherDropFileTwoDigitNodeLocalCaller) {
  s.DropFileType = session::DropKind::kDoorSys;
  s.NodeNumber = 12;
  s.LocalMode = 1;  // no "E" without a remote line
  s.AnsiMode = 0;
  s.BaudRate = "LOCAL";
  s.TimesOn = 12345;
  s.TimeLeft = minutes(999);
  s.LogonMinute = 600;
  StatusLine(s);
  EXPECT_EQ(
      rig.screen.RowText(Row(24)),
      PlacedRow({{1, "12(LOCAL) JOHN DOE"}, {31, "Wall Scrawls 2.0"}, {71, "  0"}, {75, "09:45"}}));
  EXPECT_EQ(rig.screen.RowText(Row(25)), PlacedRow({{1, "A (12-19-26)  Sec(0)=110"},
                                                    {27, "Times On=12,345  Up:Dn=3:12"},
                                                    {60, "HOME=Help"},
                                                    {71, "999"},
                                                    {75, "10:00"}}));
}

// The name runs from column 12 to column 46, so the door name moves from 31 to 49, two blanks
// behind it. Minutes of four digits start one column earlier, at 70, and so still end at column
// 73.
TEST_F(StatusTest, LongNamePushesTheDoorNameAndLargeMinutesWiden) {
  s.UserName = "BARTHOLOMEW MAXIMILIAN THUNDERSTONE";  // 35 characters
  rig.clock.Set(10, 0, 0);
  // Now is before the logon, so a day is added: 600 + 1440 - 840 = 1200.
  s.LogonMinute = 840;            // 14:00 yesterday: 1200 minutes used
  // The adjustment is subtracted from the time left, so a negative one adds time: 60 + 1000 =
  // 1060.
  s.TimeAdjust = minutes(-1000);  // 1060 minutes left
  StatusLine(s);
  EXPECT_EQ(s.MinutesUsed, minutes(1200));
  EXPECT_EQ(rig.screen.RowText(Row(24)),
            PlacedRow({{1, "7 (19200E) BARTHOLOMEW MAXIMILIAN THUNDERSTONE"},
                       {49, "Wall Scrawls 2.0"},
                       {70, "1200"},
                       {74, "N"},
                       {75, "09:45"}}));
  EXPECT_EQ(rig.screen.RowText(Row(25)).substr(69, 4), "1060");
}

// A number of one digit takes three places, with a blank or minus sign before it and a blank after
// it. Two and three digits stand bare, and from 1000 on a comma groups them. The text after the
// number therefore shifts with its width.
TEST_F(StatusTest, TimesOnPictureFormats) {
  struct Case {
    int16_t timesOn;
    const char* shown;
  } cases[] = {{5, " 5 "},      {0, " 0 "},        {-3, "-3 "},      {10, "10"},
               {99, "99"},      {100, "100"},      {999, "999"},     {1000, "1,000"},
               {9999, "9,999"}, {12345, "12,345"}, {32767, "32,767"}};
  for (const Case& c : cases) {
    s.TimesOn = c.timesOn;
    StatusLine(s);
    std::string expected = std::string("Times On=") + c.shown + "  Up:Dn=3:12";
    EXPECT_EQ(rig.screen.RowText(Row(25)).substr(26, expected.size()), expected);
  }
}

TEST_F(StatusTest, MinuteAccountingAcrossMidnight) {
  rig.clock.Set(23, 55, 0);
  s.LogonMinute = 23 * 60 + 50;
  s.DoorStartMinute = 23 * 60 + 55;
  rig.clock.Set(0, 5, 0);
  StatusLine(s);
  // The clock reads 00:05, which is minute 5. As that is before the start of the door, 1440 is
  // added. The door has then run 1445 - 1435 = 10 minutes, the caller has used 1445 - 1430 = 15,
  // and 60 - 10 = 50 are left.
  EXPECT_EQ(s.NowMinute, 1445);
  EXPECT_EQ(s.DoorMinutes, minutes(10));
  EXPECT_EQ(s.MinutesUsed, minutes(15));
  EXPECT_EQ(s.MinutesLeft, minutes(50));

  // 60 - 100 - 10 would be -50, and the minutes left stop at zero.
  s.TimeAdjust = minutes(100);  // the sysop took more than was left
  StatusLine(s);
  EXPECT_EQ(s.MinutesLeft, minutes(0));
  EXPECT_EQ(rig.screen.RowText(Row(25)).substr(70, 3), "  0");
}

// The accounting must go on while nothing is drawn: at 10:20 the door has run 20 of its 60
// minutes. The help toggle also keeps its state, although neither row changes.
TEST_F(StatusTest, DisplayOffCountsButDrawsNothing) {
  s.DisplayOn = 0;
  rig.clock.Set(10, 20, 0);
  StatusLine(s);
  EXPECT_EQ(s.MinutesLeft, minutes(40));
  EXPECT_EQ(rig.screen.RowText(Row(24)), std::string(80, ' '));
  StatusHelp(s);
  EXPECT_EQ(s.HelpShown, 1);
  StatusHelp(s);
  EXPECT_EQ(s.HelpShown, 0);
  EXPECT_EQ(rig.screen.RowText(Row(24)), std::string(80, ' '));
  EXPECT_EQ(rig.screen.RowText(Row(25)), std::string(80, ' '));
}

TEST_F(StatusTest, LegendWithMarksAndBack) {
  // A flag of -1 is marked Y in the legend and 0 is marked N.
  s.PrinterOn = -1;
  s.PageBell = 0;
  s.CallerAlarm = -1;
  StatusHelp(s);
  EXPECT_EQ(s.HelpShown, 1);
  // The control codes 0x18 to 0x1B are the up, down, right and left arrows in CP437.
  EXPECT_EQ(rig.screen.RowText(Row(24)),
            PlacedRow({{1,
                        "7 ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   "
                        "\x1a = Level+   \x1b = Level-"}}));
  EXPECT_EQ(rig.screen.RowText(Row(25)),
            PlacedRow({{1,
                        "  F3=Print[Y]  F4=Page[N]  F5=Shell  F7=Alarm[Y]  F8=Dump  "
                        "F9=Display  F10=Chat"}}));
  EXPECT_EQ(rig.screen.Cell(Row(24), Col(1)) >> 8, screen::PackAttr(14, 4));
  EXPECT_EQ(rig.screen.Cell(Row(24), Col(3)) >> 8, screen::PackAttr(0, 7));
  EXPECT_EQ(rig.screen.CursorRow(), Row(6));
  EXPECT_EQ(rig.screen.RegionBottom(), Row(23));

  // A second call is the way back: it clears HelpShown and draws the status lines again.
  StatusHelp(s);
  EXPECT_EQ(s.HelpShown, 0);
  EXPECT_EQ(rig.screen.RowText(Row(25)).substr(59, 9), "HOME=Help");
  EXPECT_EQ(rig.line.sent, "");
}

// The ALT-N and ALT-X entries are absent for this drop file, and the arrow keys get longer names
// instead.
TEST_F(StatusTest, LegendForOtherDropFiles) {
  s.DropFileType = session::DropKind::kChainTxt;
  s.NodeNumber = 12;
  StatusHelp(s);
  EXPECT_EQ(rig.screen.RowText(Row(24)),
            PlacedRow({{1,
                        "12 \x18 = Add Time     \x19 = Subtract Time     "
                        "\x1a = Add Level     \x1b = Subtract Level "}}));
  EXPECT_EQ(rig.screen.RowText(Row(25)).substr(0, 48),
            "  F3=Print[N]  F4=Page[N]  F5=Shell  F7=Alarm[N]");
}

// Drawing the status lines must clear HelpShown as well, or the next StatusHelp would take the
// legend for shown and switch it off.
TEST_F(StatusTest, StatusLineReplacesTheLegend) {
  StatusHelp(s);
  StatusLine(s);
  EXPECT_EQ(s.HelpShown, 0);
  EXPECT_EQ(rig.screen.RowText(Row(24)).substr(0, 19), "7 (19200E) JOHN DOE");
}

TEST_F(StatusTest, OverlongTextsAreClippedAtTheRowEnd) {
  s.UserName = std::string(120, 'N');
  s.LastDate = std::string(120, 'D');
  StatusLine(s);
  EXPECT_EQ(rig.screen.RowText(Row(24)).substr(0, 11), "7 (19200E) ");
  EXPECT_EQ(rig.screen.Cell(Row(1), Col(1)) & 0xFF, ' ');  // nothing wrapped or scrolled
  EXPECT_EQ(rig.screen.RowText(Row(23)), std::string(80, ' '));
  // The long date stops short of the fixed fields, so the key hint keeps its place.
  EXPECT_EQ(rig.screen.RowText(Row(25)).substr(59, 9), "HOME=Help");
}

// Numbers too wide for their places are clamped so that each field keeps
// a blank before the next, texts stop before the minutes used, and a NUL
// inside a text shows as a blank.
TEST_F(StatusTest, FieldsHoldTheirPlaces) {
  s.SecurityLevel = 21474;
  s.TimesOn = -32768;
  s.Uploads = 32767;
  s.Downloads = 2000000000;
  s.LastDate = "03/17/1995";
  // The explicit length keeps the NUL; built from the literal alone, the string would end before
  // it.
  s.BaudRate = std::string("5760\0", 5);
  s.UserName = std::string(70, 'N');
  s.TimeLeft = minutes(32767);
  // 600 + 30000 gives 30600 minutes used, shown as 9999.
  s.LogonMinute = -30000;  // a host's nonsense: minutes used far out of range
  StatusLine(s);
  // The date is cut to eight characters and the over-wide numbers are held at four digits, with
  // the minus sign extra.
  EXPECT_EQ(rig.screen.RowText(Row(25)), PlacedRow({{1, "G (03/17/19)  Sec(0)=9999"},
                                                    {27, "Times On=-9999   Up:Dn=9999:9999"},
                                                    {60, "HOME=Help"},
                                                    {70, "9999"},
                                                    {75, "10:00"}}));
  // The eleven characters before the name and 57 of its letters end at column 68, leaving column
  // 69 blank before the minutes. No room is left for the door name, so it is dropped.
  EXPECT_EQ(
      rig.screen.RowText(Row(24)),
      PlacedRow(
          {{1, "7 (5760 E) " + std::string(57, 'N')}, {70, "9999"}, {74, "N"}, {75, "09:45"}}));
}

// Up:Dn shows both counts whole when they end before column 58; only where
// they would not is each clamped to four columns.
TEST_F(StatusTest, UploadAndDownloadCountsWholeWhereTheyFit) {
  struct Case {
    int16_t timesOn;
    int32_t up, down;
    const char* shown;  // from column 27
  } cases[] = {
      {5, 12345, 11, "Times On= 5   Up:Dn=12345:11"},
      {5, 123456, 1234, "Times On= 5   Up:Dn=123456:1234"},  // ends in column 57
      {5, 123456, 12345, "Times On= 5   Up:Dn=9999:9999"},
      {12345, 12345, 11, "Times On=12,345  Up:Dn=12345:11"},  // ends in column 57
      {12345, 12345, 123, "Times On=12,345  Up:Dn=9999:123"},
      {5, -1234567, 0, "Times On= 5   Up:Dn=-1234567:0"},
  };
  for (const Case& c : cases) {
    s.TimesOn = c.timesOn;
    s.Uploads = c.up;
    s.Downloads = c.down;
    StatusLine(s);
    // Columns 27 to 59: the text, then blanks up to "HOME=Help".
    EXPECT_EQ(rig.screen.RowText(Row(25)).substr(26, 33),
              (c.shown + std::string(33, ' ')).substr(0, 33))
        << c.up << ":" << c.down;
  }
}

}  // namespace
