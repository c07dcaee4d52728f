// Line drop files as current hosts write them: a remote caller stays
// remote whatever the form, the write-back keeps the host's form, and a
// file that says nothing is an error that leaves it alone.
#include "dropfiles/drop_dir.h"

namespace {

// The file's text with some of its lines replaced, in its own form: line
// end, leading byte-order mark and closing Ctrl-Z kept.
std::string Replaced(std::string text, const std::string& eol,
                     std::initializer_list<std::pair<size_t, std::string>> lines) {
  std::string head, tail;
  if (text.starts_with("\xEF\xBB\xBF")) head = text.substr(0, 3), text.erase(0, 3);
  if (text.ends_with('\x1A')) tail = "\x1A", text.pop_back();
  std::vector<std::string> l;
  for (size_t a = 0, b; (b = text.find(eol, a)) != std::string::npos; a = b + eol.size()) {
    l.push_back(text.substr(a, b - a));
  }
  for (const auto& [n, value] : lines) l.at(n - 1) = value;
  std::string out = head;
  for (const std::string& line : l) out += line + eol;
  return out + tail;
}

struct Form {
  const char* fixture;
  const char* path;  // as the configuration names it
  int16_t comPort;
  const char* baud;
  int16_t node;
  const char* eol;
  std::initializer_list<std::pair<size_t, std::string>> changed;  // by a visit of 17 minutes
};

const Form kForms[] = {
    // No colon after the port, LF line ends, counts past 16 bits.
    {"door-com1-lf.sys", "DOOR.SYS", 1, "57600", 3, "\n", {{17, "03-17-95"}, {19, "17"}}},
    // Byte-order mark, a tab and blanks after the port, 31 lines, Ctrl-Z.
    {"door-bom.sys",
     "DOOR.SYS",
     2,
     "2400",
     3,
     "\r\n",
     {{1, "COM2:"}, {2, "2400"}, {17, "03-17-95"}, {19, "17"}}},
    // 31 lines: code 3 for any fast rate, the port bare, the rate on line 31.
    {"callinfo-31.bbs", "CALLINFO.BBS", 1, "57600", 1, "\r\n", {{3, ""}, {5, "17"}, {9, "23"}}},
    // A code past the table; the rate on line 31.
    {"callinfo-codes.bbs",
     "CALLINFO.BBS",
     1,
     "115200",
     3,
     "\r\n",
     {{5, "17"}, {9, "23"}, {16, "123"}}},
    // Node 10 named with a letter; the rate bare on line 5; 12 lines.
    {"dorinfoa.def", "DORINFOA.DEF", 1, "57600", 10, "\r\n", {{11, " 100"}, {12, " 17"}}},
    // A 19th line of the host's own.
    {"tribbs-19.sys",
     "TRIBBS.SYS",
     2,
     "19200",
     3,
     "\r\n",
     {{5, "N"}, {7, "17"}, {18, "SAM SYSOP"}}},
};

TEST_F(DropDir, RemoteCallersStayRemoteInEveryForm) {
  for (const Form& f : kForms) {
    Reset();
    Write(f.path, Fixture(f.fixture));
    ASSERT_EQ(ReadDrop(f.path), -1) << f.fixture;
    EXPECT_EQ(s.LocalMode, 0) << f.fixture;
    EXPECT_EQ(s.ComPort, f.comPort) << f.fixture;
    EXPECT_EQ(s.BaudRate, f.baud) << f.fixture;
    EXPECT_EQ(s.NodeNumber, f.node) << f.fixture;
  }
}

TEST_F(DropDir, WriteBackKeepsTheHostsForm) {
  for (const Form& f : kForms) {
    Reset();
    std::string original = Fixture(f.fixture);
    Write(f.path, original);
    ASSERT_EQ(ReadDrop(f.path), -1) << f.fixture;
    Visit();
    ASSERT_EQ(WriteBack(), -1) << f.fixture;
    EXPECT_EQ(Read(f.path), Replaced(original, f.eol, f.changed)) << f.fixture;
  }
}

// USERINFO.DAT's empty and missing lines leave the DOOR.SYS values, so the
// DOOR.SYS beside it goes back whole, as after a visit on DOOR.SYS alone.
TEST_F(DropDir, UserinfoSaysNothingWithEmptyLines) {
  Write("DOOR.SYS", Fixture("door.sys"));
  Write("USERINFO.DAT", Fixture("userinfo-short.dat"));
  ASSERT_EQ(ReadDrop("USERINFO.DAT"), -1);
  EXPECT_EQ(s.BaudRate, "19200");
  EXPECT_EQ(s.LocalMode, 0);
  EXPECT_EQ(s.LogonTime, "14:05");
  EXPECT_EQ(s.Alias, "PATTY");
  Visit();
  s.PrinterOn = -1;
  ASSERT_EQ(WriteBack(), -1);
  EXPECT_EQ(Read("DOOR.SYS"), Fixture("door.sys.expected"));
}

// An empty file, one cut short, or one that is only a Ctrl-Z: the error
// report with the message of a drop file that cannot be read, the kind's
// location, exit 1, and the host's file as it was.
TEST_F(DropDir, FilesThatSayNothingAreReported) {
  struct Case {
    const char* path;
    std::string bytes;
    int location;
  } cases[] = {
      {"DOOR.SYS", "", 30},
      {"DOOR.SYS", Text({"COM1:", "2400", "8"}), 30},
      {"DOOR.SYS", "\x1A", 30},
      {"CALLINFO.BBS", Text(std::vector<std::string>(28, "1")), 20},
      {"CHAIN.TXT", "", 130},
      {"DORINFO1.DEF", "\r\n", 40},
      {"SFDOORS.DAT", "", 120},
      {"TRIBBS.SYS", Text(std::vector<std::string>(12, "1")), 73},
      {"GTUSER.BBS", "", 45},
      {"PCBOARD.SYS", "", 50},
      {"PCBOARD.SYS", std::string(127, ' '), 50},
  };
  for (const Case& c : cases) {
    Reset();
    Write(c.path, c.bytes);
    EXPECT_EQ(ReadDrop(c.path), 1) << c.path;
    EXPECT_EQ(failed->what, dropfiles::Failure::What::kUnreadable) << c.path;
    EXPECT_TRUE(FailedWith(platform::ErrorCode::kInputPastEnd, c.location)) << c.path;
    EXPECT_EQ(Read(c.path), c.bytes) << c.path;
  }
  // USERINFO.DAT after a good DOOR.SYS the same way.
  Reset();
  Write("DOOR.SYS", Fixture("door.sys"));
  Write("USERINFO.DAT", "");
  EXPECT_EQ(ReadDrop("USERINFO.DAT"), 1);
  EXPECT_TRUE(FailedWith(platform::ErrorCode::kInputPastEnd, 75));
  EXPECT_EQ(Read("DOOR.SYS"), Fixture("door.sys"));
}

}  // namespace
