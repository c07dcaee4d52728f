// The PCBoard records: PCBOARD.SYS, USERS.SYS, PCBOARD.DAT and the USERS
// file. Bytes the door does not write must go back exactly as they were.
#include "dropfiles/drop_dir.h"

using std::chrono::minutes;

namespace {

void Put(std::string& r, size_t at, const std::string& bytes) {
  r.replace(at, bytes.size(), bytes);
}
void Put16(std::string& r, size_t at, int v) {
  r[at] = static_cast<char>(v & 0xFF);
  r[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}
void Put32(std::string& r, size_t at, int32_t v) {
  Put16(r, at, v & 0xFFFF);
  Put16(r, at + 2, static_cast<int>(static_cast<uint32_t>(v) >> 16));
}
// A record whose every byte differs from its neighbours, so that a byte
// written where it should not be shows.
std::string Pattern(size_t size) {
  std::string r(size, '\0');
  for (size_t i = 0; i < size; ++i) r[i] = static_cast<char>(0x80 + i % 97);
  return r;
}
std::string Padded(const std::string& t, size_t width, char pad = ' ') {
  return t + std::string(width - t.size(), pad);
}

std::string PcbSys(const std::string& speed = "2400 ", char graphics = '7') {
  std::string r = Pattern(128);
  Put(r, 0, "-1 0-1 0X-1");
  r[11] = graphics;
  Put(r, 12, "C38400" + speed);
  Put16(r, 23, 2);
  Put(r, 25, Padded("PAT", 15) + Padded("SECRET", 12));
  Put16(r, 52, 845);
  Put16(r, 54, 12);
  Put(r, 56, "14:05");
  Put16(r, 61, 60);
  Put16(r, 63, 512);
  Put(r, 65, "3");
  Put(r, 80, " EN " + Padded("PAT CALLER", 25));
  Put16(r, 109, 45);
  r[111] = 0;
  r[125] = '2';
  return r;
}

std::string UsersRecord() {
  std::string r = Pattern(400);
  Put(r, 25, Padded("SPRINGFIELD, IL", 24));
  Put(r, 61, Padded("217-555-0102", 13) + Padded("217-555-0101", 13) + "950317");
  Put(r, 98, "YZ");
  Put(r, 101, "950316");
  r[107] = static_cast<char>(200);
  Put16(r, 108, 42);
  r[110] = 24;
  Put16(r, 111, 300);
  Put16(r, 113, 12);
  Put(r, 123, Padded("A comment", 30));
  Put16(r, 183, 15);
  Put(r, 185, "991231");
  return r;
}

// PCBOARD.DAT in lower case beside the drop file, naming the USERS file;
// the caller is record 2.
void HostFiles() {
  std::vector<std::string> dat(130, "x");
  dat[28] = "USERS";
  DropDir::Write("pcboard.dat", DropDir::Text(dat));
  DropDir::Write("users", Pattern(400) + UsersRecord());
}

TEST_F(DropDir, PcboardSysRoundTripKeepsEveryOtherByte) {
  std::string original = PcbSys();
  Write("PCBOARD.SYS", original + "TAIL");
  HostFiles();
  ASSERT_EQ(ReadDrop("PCBOARD.SYS"), -1);
  EXPECT_EQ(s.DropFileType, session::DropKind::kPcboardSys);
  EXPECT_EQ(s.PcbDatPath, "PCBOARD.DAT");
  EXPECT_EQ(s.UsersFilePath, "USERS");
  EXPECT_EQ(s.BaudRate, "2400");
  EXPECT_EQ(s.PortSpeed, "38400");
  EXPECT_EQ(s.DisplayOn, -1);
  EXPECT_EQ(s.PrinterOn, 0);
  EXPECT_EQ(s.SysopNextFlag, "X");
  EXPECT_TRUE(s.ErrorCorrected);
  EXPECT_EQ(s.GraphicsLetter, "N");
  EXPECT_EQ(s.GraphicsMode, 0);
  EXPECT_EQ(s.UserName, "PAT CALLER");
  EXPECT_EQ(s.FirstName, "PAT");
  EXPECT_EQ(s.Password, "SECRET");
  EXPECT_EQ(s.LogonTime, "14:05");
  EXPECT_EQ(s.LogonMinute, 845);
  EXPECT_EQ(s.BytesAllowed, 512 * 1024);
  EXPECT_EQ(s.Language, " EN ");
  EXPECT_EQ(s.TimeLeft, minutes(45));
  EXPECT_EQ(s.NodeNumber, 0);
  EXPECT_EQ(s.ComPort, 2);
  EXPECT_EQ(s.City, "SPRINGFIELD, IL");
  EXPECT_EQ(s.HomePhone, "217-555-0101");
  EXPECT_EQ(s.LastDate, "03-17-95");
  EXPECT_EQ(s.SecurityLevel, 200);
  EXPECT_EQ(s.Uploads, 300);
  EXPECT_EQ(s.Comment, Padded("A comment", 30));
  EXPECT_EQ(s.ElapsedTimeOn, minutes(15));

  Visit();
  s.PrinterOn = -1;
  s.SysopNextFlag = "";
  ASSERT_EQ(WriteBack(), -1);
  std::string expected = original;
  Put(expected, 0, "-1-1-1 0 ");
  expected[11] = 'N';
  Put16(expected, 54, 23);
  Put16(expected, 63, 512);
  Put(expected, 80, "EN  ");
  Put16(expected, 109, 17);
  EXPECT_EQ(Read("PCBOARD.SYS"), expected + "TAIL");
  EXPECT_EQ(Read("users"), Pattern(400) + UsersRecord());
}

TEST_F(DropDir, PcboardSysGraphicsAndLocalSpeed) {
  struct Case {
    const char* speed;
    char graphics;
    const char* baud;
    int16_t local;
    const char* letter;
  } cases[] = {
      {"local", 'Y', "LOCAL", 1, "Y"},
      {"LoCaL", 'N', "LOCAL", 1, "N"},
      {" 9600", 'y', "9600", 0, "N"},
  };
  HostFiles();
  for (const Case& c : cases) {
    Reset();
    Write("PCBOARD.SYS", PcbSys(c.speed, c.graphics));
    ASSERT_EQ(ReadDrop("PCBOARD.SYS"), -1);
    EXPECT_EQ(s.BaudRate, c.baud);
    EXPECT_EQ(s.LocalMode, c.local);
    EXPECT_EQ(s.GraphicsLetter, c.letter);
    EXPECT_EQ(s.GraphicsMode, c.letter[0] == 'Y' ? -1 : 0);
  }
}

TEST_F(DropDir, PcboardSysEndings) {
  HostFiles();
  Write("PCBOARD.SYS", PcbSys("     "));
  EXPECT_EQ(ReadDrop("PCBOARD.SYS"), 1);  // no connect speed: only the log says why
  EXPECT_EQ(failed->what, dropfiles::Failure::What::kNoSpeed);
  EXPECT_EQ(failed->logged, "No connect speed in the drop file");
  EXPECT_EQ(Read("PCBOARD.SYS"), PcbSys("     "));

  Write("PCBOARD.SYS", PcbSys());
  Write("pcboard.dat", Text(std::vector<std::string>(118, "x")));
  EXPECT_EQ(ReadDrop("PCBOARD.SYS"), 1);
  EXPECT_TRUE(FailedWith(platform::ErrorCode::kInputPastEnd, 52));
}

// The host's files beside PCBOARD.SYS, missing: the failure names each as
// the sysop knows it, as standard error gets it in the Unix form.
TEST_F(DropDir, MissingHostFilesAreNamed) {
  struct Case {
    const char* gone;
    const char* said;
  } cases[] = {
      {"pcboard.dat",
       "PCBOARD.DAT, beside the drop file named on line 1 of SCRAWL.CFG: No such "
       "file or directory (error 53)"},
      {"users",
       "the USERS file named on line 29 of PCBOARD.DAT: No such file or directory "
       "(error 53)"},
  };
  for (const Case& c : cases) {
    HostFiles();
    Write("PCBOARD.SYS", PcbSys());
    std::filesystem::remove(c.gone);
    s.DropFileNamedBy = "the drop file named on line 1 of SCRAWL.CFG";
    EXPECT_EQ(ReadDrop("PCBOARD.SYS"), 1) << c.gone;
    EXPECT_EQ(platform::Describe(failed->error), c.said);
  }
}

TEST_F(DropDir, PcbDatFromTheEnvironment) {
  HostFiles();
  std::filesystem::create_directory("cfg");
  std::filesystem::rename("pcboard.dat", "cfg/PCB.DAT");
  Write("PCBOARD.SYS", PcbSys());
  setenv("PCBDAT", "cfg/PCB.DAT", 1);
  int status = ReadDrop("PCBOARD.SYS");
  unsetenv("PCBDAT");
  EXPECT_EQ(status, -1);
  EXPECT_EQ(s.PcbDatPath, "cfg/PCB.DAT");
  EXPECT_EQ(s.City, "SPRINGFIELD, IL");
}

std::string UsersSys() {
  std::string r = Pattern(258);
  r[39] = 0;
  Put(r, 40,
      Padded("PAT CALLER", 26, '\0') + Padded("SPRINGFIELD", 25, '\0') +
          Padded("SECRET", 13, '\0') + Padded("217-555-0102", 14) + Padded("217-555-0101", 14));
  Put(r, 134, std::string("09:00\0", 6));
  r[140] = 1;
  r[141] = 'Z';
  Put16(r, 145, 300);
  Put16(r, 147, 42);
  r[149] = 24;
  Put16(r, 150, 7);
  Put16(r, 152, 9);
  Put32(r, 154, 100000);
  Put(r, 158, Padded("A comment", 31, '\0'));
  Put16(r, 220, 15);
  Put16(r, 226, 3);
  Put32(r, 228, 5000000);
  Put32(r, 232, 6000000);
  r[236] = 0;
  Put32(r, 250, 40000);
  Put32(r, 254, 70000);
  return r;
}

TEST_F(DropDir, UsersSysRoundTripKeepsPaddingAndCounts) {
  std::string pcb = PcbSys();
  std::string users = UsersSys();
  Write("PCBOARD.SYS", pcb);
  Write("users.sys", users);
  HostFiles();
  ASSERT_EQ(ReadDrop("USERS.SYS"), -1);
  EXPECT_EQ(s.DropFileType, session::DropKind::kUsersSys);
  EXPECT_EQ(s.PcbDatPath, "PCBOARD.DAT");
  EXPECT_EQ(s.UserName, "PAT CALLER");
  EXPECT_EQ(s.FirstName, "PAT");
  EXPECT_EQ(s.City, "SPRINGFIELD");
  EXPECT_EQ(s.Password, "SECRET");
  EXPECT_EQ(s.ExpertMode, "Y");
  EXPECT_EQ(s.SecurityLevel, 300);
  EXPECT_EQ(s.DailyDownloadBytes, 100000);
  EXPECT_EQ(s.Comment, "A comment");
  EXPECT_EQ(s.LastDate, "03-17-95");
  EXPECT_EQ(s.ExpirationDate, "991231");
  EXPECT_EQ(s.MessagesRead, 32767);
  EXPECT_EQ(s.MinutesUsed, minutes(0));  // kind 2 does not read offset 54

  Visit();
  s.TimeAdjust = minutes(5);  // the sysop took five minutes
  s.SecurityLevel = 310;      // and raised the level
  s.Language = "XX";          // not written for this kind
  ASSERT_EQ(WriteBack(), -1);
  std::string expectedUsers = users;
  expectedUsers[39] = 1;
  Put(expectedUsers, 134, "10:00 ");
  Put16(expectedUsers, 145, 310);
  Put16(expectedUsers, 220, 20);
  EXPECT_EQ(Read("users.sys"), expectedUsers);
  std::string expectedPcb = pcb;
  Put(expectedPcb, 0, "-1 0-1 0X");
  expectedPcb[11] = 'N';
  Put16(expectedPcb, 54, 23);
  Put16(expectedPcb, 109, 17);
  EXPECT_EQ(Read("PCBOARD.SYS"), expectedPcb);
}

// The time on that goes back is the time already on plus the sysop's
// change, held at the field's 16 bits instead of wrapping to a negative.
TEST_F(DropDir, UsersSysTimeOnIsHeldToItsField) {
  Write("PCBOARD.SYS", PcbSys());
  Write("users.sys", UsersSys());  // 15 minutes on already
  HostFiles();
  ASSERT_EQ(ReadDrop("USERS.SYS"), -1);
  Visit();
  s.TimeAdjust = minutes(32760);
  ASSERT_EQ(WriteBack(), -1);
  std::string held(2, '\0');
  Put16(held, 0, 32767);
  EXPECT_EQ(Read("users.sys").substr(220, 2), held);
}

// The 144-byte record one current host writes: C strings, the connect rate
// cut to four digits, and seconds where the layout has minutes. Its minutes
// are read as minutes and go back as seconds; its last 16 bytes go back
// unchanged. A documented record of the same length, padded with spaces,
// keeps the documented reading even when the two fields are equal.
TEST_F(DropDir, PcboardSysInSeconds) {
  std::string seconds = PcbSys();
  Put(seconds, 13, std::string("576005760\0", 10));
  Put(seconds, 40, std::string("XXX\0", 4));
  Put16(seconds, 61, 2700);
  Put16(seconds, 109, 2700);
  std::string tail = std::string("1", 1) + Pattern(15);
  HostFiles();
  Write("PCBOARD.SYS", seconds + tail);
  ASSERT_EQ(ReadDrop("PCBOARD.SYS"), -1);
  EXPECT_EQ(s.TimeLeft, minutes(45));
  EXPECT_EQ(s.TimeAllowed, minutes(45));
  EXPECT_EQ(s.BaudRate, "57600");
  EXPECT_EQ(s.PortSpeed, "57600");
  EXPECT_EQ(s.LocalMode, 0);
  Visit();
  ASSERT_EQ(WriteBack(), -1);
  std::string back = Read("PCBOARD.SYS");
  ASSERT_EQ(back.size(), 144u);
  EXPECT_EQ(back.substr(109, 2), std::string("\xFC\x03", 2));  // 1020 seconds
  EXPECT_EQ(back.substr(128), tail);

  Reset();
  std::string documented = PcbSys();
  Put16(documented, 61, 60);
  Put16(documented, 109, 60);
  Write("PCBOARD.SYS", documented + tail);
  ASSERT_EQ(ReadDrop("PCBOARD.SYS"), -1);
  EXPECT_EQ(s.TimeLeft, minutes(60));
  EXPECT_EQ(s.BaudRate, "2400");
}

// A USERS.SYS shorter than its record: the error report at its location,
// and both files as they were.
TEST_F(DropDir, UsersSysCutShortIsReported) {
  std::string users = UsersSys().substr(0, 200);
  Write("PCBOARD.SYS", PcbSys());
  Write("users.sys", users);
  HostFiles();
  EXPECT_EQ(ReadDrop("USERS.SYS"), 1);
  EXPECT_TRUE(FailedWith(platform::ErrorCode::kInputPastEnd, 56));
  EXPECT_EQ(Read("users.sys"), users);
  EXPECT_EQ(Read("PCBOARD.SYS"), PcbSys());
}

}  // namespace
