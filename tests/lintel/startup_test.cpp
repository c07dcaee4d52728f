// Start-up: the command line, the configuration file and its drop-file
// path, the local test session, a remote start, and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "door_rig.h"
#include "platform/base/text.h"
#include "platform/lines/line_factory.h"
#include "platform/loop/display.h"
#include "support/scratch_dir.h"
#include "terminal/serial.h"

using std::chrono::minutes;

namespace {

// Sets or (with nullptr) removes an environment variable for one test.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
      had_ = true;
    }
    Set(value);
  }
  ~EnvVar() { Set(had_ ? old_.c_str() : nullptr); }

 private:
  void Set(const char* value) {
    if (value) {
      setenv(name_, value, 1);
    } else {
      unsetenv(name_);
    }
  }

  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(ReadCommandLine, Items) {
  struct Case {
    const char* line;
    const char* irqEnv;
    const char* path;
    int irq;
    bool local;
  } cases[] = {
      {"E:\\DOORS\\SCRAWL.CFG /3", nullptr, "E:\\DOORS\\SCRAWL.CFG", 3, false},
      {"c:\\doors\\scrawl.cfg", nullptr, "C:\\DOORS\\SCRAWL.CFG", 0, false},
      {"SCRAWL.CFG /5 %IRQ%", "7", "SCRAWL.CFG", 7, false},
      {"SCRAWL.CFG /5 %irq%", nullptr, "SCRAWL.CFG", 0, false},
      {"SCRAWL.CFG %IRQ%", "7", "SCRAWL.CFG", 0, false},  // no "/": no IRQ at all
      {"   scrawl.cfg /10", nullptr, "SCRAWL.CFG", 1, false},
      {"SCRAWL.CFG /x", nullptr, "SCRAWL.CFG", 0, false},
      {"/3 SCRAWL.CFG", nullptr, "/3", 3, false},
      {"local", nullptr, "LOCAL", 0, true},
      {"scrawl.cfg Local /2", nullptr, "SCRAWL.CFG", 2, true},
      // Only the word LOCAL is the local test, not a path holding it.
      {"LOCAL.CFG", nullptr, "LOCAL.CFG", 0, false},
      {"/usr/local/bbs/scrawl.cfg", nullptr, "/USR/LOCAL/BBS/SCRAWL.CFG", 0, false},
      {"/srv/bbs/local", nullptr, "/SRV/BBS/LOCAL", 0, false},
      {"scrawl.cfg xlocal localx", nullptr, "SCRAWL.CFG", 0, false},
      {"", nullptr, "", 0, false},
  };
  for (const Case& c : cases) {
    EnvVar irq("IRQ", c.irqEnv);
    lintel::CommandLineItems items = lintel::ReadCommandLine(c.line);
    EXPECT_EQ(items.configPath, c.path) << c.line;
    EXPECT_EQ(items.irq, c.irq) << c.line;
    EXPECT_EQ(items.local, c.local) << c.line;
  }
}

TEST(ReadCommandLine, AnotherWordNamesTheDropFile) {
  struct Case {
    const char* line;
    const char* config;
    const char* drop;
    int irq;
  } cases[] = {
      {"/bbs/doors/wall/SCRAWL.CFG /bbs/temp/node3/door32.sys", "/BBS/DOORS/WALL/SCRAWL.CFG",
       "/BBS/TEMP/NODE3/DOOR32.SYS", 0},
      {"scrawl.cfg /5 /bbs/node3/DOOR.SYS", "SCRAWL.CFG", "/BBS/NODE3/DOOR.SYS", 5},
      {"/bbs/scrawl.cfg /bbs/node3/DOOR.SYS /2", "/BBS/SCRAWL.CFG", "/BBS/NODE3/DOOR.SYS", 2},
      {"scrawl.cfg /3 %IRQ%", "SCRAWL.CFG", "", 3},
      {"scrawl.cfg", "SCRAWL.CFG", "", 0},
      {"scrawl.cfg LOCAL", "SCRAWL.CFG", "", 0},
  };
  for (const Case& c : cases) {
    EnvVar irq("IRQ", "3");
    lintel::CommandLineItems items = lintel::ReadCommandLine(c.line);
    EXPECT_EQ(items.configPath, c.config) << c.line;
    EXPECT_EQ(items.dropFilePath, c.drop) << c.line;
    EXPECT_EQ(items.irq, c.irq) << c.line;
  }
}

// An argument with a blank that names an existing file is one path; the
// joined line still gives the IRQ, and the words as written stay beside
// the upper-cased ones.
TEST(ReadCommandLine, AnArgumentNamingAFileIsOnePath) {
  ScratchDir dir;
  std::filesystem::create_directories("my bbs");
  std::filesystem::create_directories("node 2");
  ScratchDir::Put("my bbs/SCRAWL.CFG", "");
  ScratchDir::Put("node 2/door.sys", "");
  struct Case {
    std::vector<std::string> args;
    const char* config;
    const char* configWritten;
    const char* dropWritten;
    int irq;
  } cases[] = {
      {{"my bbs/SCRAWL.CFG", "/3"}, "MY BBS/SCRAWL.CFG", "my bbs/SCRAWL.CFG", "", 3},
      {{"my bbs/SCRAWL.CFG", "node 2/door.sys"},
       "MY BBS/SCRAWL.CFG",
       "my bbs/SCRAWL.CFG",
       "node 2/door.sys",
       0},
      {{"SCRAWL.CFG /3"}, "SCRAWL.CFG", "SCRAWL.CFG", "", 3},  // a host's one argument
      // No such file: the words, the second a misnamed drop file.
      {{"my bbs/none.cfg"}, "MY", "my", "bbs/none.cfg", 0},
      {{"scrawl.cfg", "Node1/Door.Sys"}, "SCRAWL.CFG", "scrawl.cfg", "Node1/Door.Sys", 0},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += (line.empty() ? "" : " ") + a;
    lintel::CommandLineItems items = lintel::ReadCommandLine(line, c.args);
    EXPECT_EQ(items.configPath, c.config) << line;
    EXPECT_EQ(items.configWritten, c.configWritten) << line;
    EXPECT_EQ(items.dropFileWritten, c.dropWritten) << line;
    EXPECT_EQ(items.dropFilePath, platform::Upper(c.dropWritten)) << line;
    EXPECT_EQ(items.irq, c.irq) << line;
  }
}

TEST(ExpandDropFilePath, TokensFromTheEnvironment) {
  struct Case {
    const char* drive;
    const char* dir;
    const char* line;
    const char* path;
  } cases[] = {
      {"D:", nullptr, " %pcbdrive%\\pcb\\pcboard.sys ", "D:\\PCB\\PCBOARD.SYS"},
      {nullptr, "/srv/pcb", "%PCBDRIVE%%PCBDIR%/pcboard.sys", "/srv/pcb/PCBOARD.SYS"},
      {"x", "d", "%PCBDIR%-%PCBDIR%-%PCBDRIVE%", "d-%PCBDIR%-x"},
  };
  for (const Case& c : cases) {
    EnvVar drive("PCBDRIVE", c.drive), dir("PCBDIR", c.dir);
    EXPECT_EQ(lintel::ExpandDropFilePath(c.line), c.path) << c.line;
  }
  EnvVar dir("PCBDIR", "/srv/Pcb");
  EXPECT_EQ(lintel::WrittenDropFilePath(" %pcbdir%/Node 1/door.sys "), "/srv/Pcb/Node 1/door.sys");
}

struct StartRig : DoorRig {
  StartRig() {
    line.Close();
    line.closes = 0;
    s = session::Session();  // a fresh session, devices kept
    s.dev.clock = &clock;
    s.dev.line = &line;
    s.dev.keyboard = &keys;
    s.dev.screen = &screen;
    s.ProductName = "Wall Scrawls";
    s.ProductVersion = " 2.0";
  }
  int Start(const std::string& commandLine) {
    s.CommandLine = commandLine;
    return Run([&] { lintel::StartDoor(s); });
  }
};

// A start whose line the factory builds once the drop file names it: the
// rig's fake line, or none at all.
struct FactoryRig : StartRig {
  explicit FactoryRig(bool builds = true) {
    if (builds) lines.line = &line;
    s.dev.line = nullptr;
    s.dev.lines = &lines;
  }
  fakes::FakeLineFactory lines;
};

TEST(StartDoor, LocalTestSession) {
  StartRig rig;
  EXPECT_EQ(rig.Start("scrawl local"), -1);
  EXPECT_EQ(rig.s.UserName, "SysOp");
  EXPECT_EQ(rig.s.FirstName, "SysOp");
  EXPECT_EQ(rig.s.TimeLeft, minutes(999));
  EXPECT_EQ(rig.s.MinutesLeft, minutes(999));
  EXPECT_EQ(rig.s.LocalMode, 1);
  EXPECT_EQ(rig.s.AnsiMode, -1);
  EXPECT_EQ(rig.s.GraphicsMode, -1);
  EXPECT_EQ(rig.s.BBSName, "Local");
  EXPECT_EQ(rig.s.BaudRate, "LOCAL");
  EXPECT_EQ(rig.s.LogonTime, "10:00");
  EXPECT_EQ(rig.s.LogonMinute, 600);
  EXPECT_EQ(rig.s.DoorStartMinute, 600);
  EXPECT_EQ(rig.s.LastDate, "122026");
  EXPECT_EQ(rig.s.LastKeyTime, std::chrono::seconds{36000});
  EXPECT_EQ(rig.s.CrLf, "\r\n");
  EXPECT_EQ(rig.s.EscChar, "\x1b");
  EXPECT_EQ(rig.line.opens, 1);  // the rig's own open only
  EXPECT_FALSE(rig.line.IsOpen());
  EXPECT_FALSE(rig.s.CarrierLoss.Armed());
  EXPECT_TRUE(rig.line.sent.empty());
  EXPECT_NE(rig.Row(24).find("SysOp"), std::string::npos);
}

// The host starts the door with the local display off: the port is taken
// over and armed, and the minutes left are counted before any refresh.
TEST(StartDoor, RemoteDoorSysWithTheDisplayOff) {
  StartRig rig;
  ScratchDir::Put("scrawl.cfg", "door.sys\r\n  Test BBS \r\nSam\r\nSysop \r\n");
  std::string door = "COM2:\r\n19200\r\n8\r\n3\r\n38400\r\nN\r\nN\r\nN\r\nN\r\nPAT CALLER\r\n";
  for (int n = 11; n <= 18; ++n) door += "x\r\n";
  door += "30\r\nGR\r\n";
  ScratchDir::Put("DOOR.SYS", door);
  EXPECT_EQ(rig.Start("SCRAWL.CFG /4"), -1);
  EXPECT_EQ(rig.s.DropFilePath, "DOOR.SYS");
  EXPECT_EQ(rig.s.BBSName, "Test BBS");
  EXPECT_EQ(rig.s.SysopName, "Sam Sysop");
  EXPECT_EQ(rig.s.FirstName, "PAT");
  EXPECT_EQ(rig.s.ComPort, 2);
  EXPECT_EQ(rig.s.CommandLineRead->irq, 4);
  EXPECT_EQ(rig.s.LocalMode, 0);
  EXPECT_EQ(rig.s.DisplayOn, 0);
  EXPECT_EQ(rig.s.MinutesLeft, minutes(30));
  EXPECT_TRUE(rig.s.ConfigOpen);
  EXPECT_EQ(rig.line.opens, 2);
  EXPECT_TRUE(rig.line.IsOpen());
  EXPECT_TRUE(rig.s.CarrierLoss.Armed());
  EXPECT_TRUE(rig.line.sent.empty());  // nothing before the port was open
  // A hang-up noticed by a send ends the door through the armed handler.
  rig.line.HangUpAt(rig.clock.Millis());
  EXPECT_EQ(rig.Run([&] { terminal::ComSendString(rig.s, "x"); }), 0);
  EXPECT_FALSE(rig.line.IsOpen());
}

// A DOOR.SYS of a local caller named name.
std::string LocalDoorSys(const std::string& name) {
  std::string door = "COM0:\r\n19200\r\n8\r\n3\r\n38400\r\nN\r\nN\r\nN\r\nN\r\n" + name + "\r\n";
  for (int n = 11; n <= 18; ++n) door += "x\r\n";
  return door + "30\r\nGR\r\n";
}

// Command lines as hosts pass them, and what each starts: the drop file
// of configuration line 1, one a later word names, or the configuration
// error for a later word that names a file of no drop-file kind.
TEST(StartDoor, CommandLinesAndWhatTheyStart) {
  struct Case {
    const char* line;
    const char* user;  // whose drop file was read; nullptr: configuration error
    int irq;
    const char* logged = "";  // the path of the error
  } cases[] = {
      {"SCRAWL.CFG", "LINE ONE", 0},
      {"scrawl.cfg /3", "LINE ONE", 3},
      {"SCRAWL.CFG /5 %IRQ%", "LINE ONE", 7},
      {"SCRAWL.CFG /%IRQ%", "LINE ONE", 7},
      {"SCRAWL.CFG / %IRQ%", "LINE ONE", 7},
      {"SCRAWL.CFG %IRQ% /", "LINE ONE", 7},
      {"SCRAWL.CFG 3", "LINE ONE", 0},
      {"SCRAWL.CFG /5", "LINE ONE", 5},
      {"SCRAWL.CFG -3", "LINE ONE", 0},
      {"SCRAWL.CFG --help", "LINE ONE", 0},
      {"SCRAWL.CFG node3/door.sys", "NODE THREE", 0},
      {"SCRAWL.CFG /2 node3/door32.sys", "THIRTY TWO", 2},
      {"SCRAWL.CFG node3/door32.sys 3", "THIRTY TWO", 0},
      {"SCRAWL.CFG DOR.SYS", nullptr, 0, "DOR.SYS"},
      {"SCRAWL.CFG node3/notes", nullptr, 0, "NODE3/NOTES"},
      {"SCRAWL.CFG LOCAL", "SysOp", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EnvVar irq("IRQ", "7"), com1("LINTEL_COM1", nullptr);
    StartRig rig;
    ScratchDir::Put("SCRAWL.CFG", "DOOR.SYS\r\nBBS\r\nSam\r\nSysop\r\n");
    ScratchDir::Put("DOOR.SYS", LocalDoorSys("LINE ONE"));
    std::filesystem::create_directory("node3");
    ScratchDir::Put("node3/door.sys", LocalDoorSys("NODE THREE"));
    ScratchDir::Put("node3/door32.sys",
                    "0\r\n0\r\n38400\r\nHost 1\r\n1\r\nTHIRTY TWO\r\nTT\r\n10\r\n30\r\n1\r\n3\r\n");
    ScratchDir::Put("node3/notes", "not a drop file\r\n");
    int status = rig.Start(c.line);
    if (c.user) {
      EXPECT_EQ(status, -1);
      EXPECT_EQ(rig.s.UserName, c.user);
      EXPECT_EQ(rig.s.CommandLineRead->irq, c.irq);
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_TRUE(rig.ScreenHas("Configuration error!"));
      EXPECT_EQ(rig.s.DropFilePath, c.logged);  // the path the error's note names
    }
  }
}

// The line is built once the drop file has named the port, and only then:
// a failed read or a local session builds none.
TEST(StartDoor, TheLineIsBuiltFromThePortTheDropFileNames) {
  struct Case {
    const char* port;  // DOOR.SYS line 1; nullptr: no drop file
    int built;         // the port asked for; 0: none asked
  } cases[] = {{"COM2:", 2}, {"COM0:", 0}, {nullptr, 0}};
  for (const Case& c : cases) {
    FactoryRig rig;
    ScratchDir::Put("scrawl.cfg", "door.sys\r\nTest BBS\r\nSam\r\nSysop\r\n");
    if (c.port) {
      std::string door =
          std::string(c.port) + "\r\n19200\r\n8\r\n3\r\n38400\r\nY\r\nN\r\nN\r\nN\r\n";
      door += "PAT CALLER\r\n";
      for (int n = 11; n <= 18; ++n) door += "x\r\n";
      ScratchDir::Put("DOOR.SYS", door + "30\r\nGR\r\n");
    }
    int status = rig.Start("SCRAWL.CFG");
    EXPECT_EQ(status, c.port ? -1 : 1) << c.built;
    if (c.built == 0) {
      EXPECT_TRUE(rig.lines.asked.empty()) << c.built;
      EXPECT_EQ(rig.s.dev.line, nullptr);
      continue;
    }
    ASSERT_EQ(rig.lines.asked.size(), 1u);
    EXPECT_EQ(rig.lines.asked[0].comPort, c.built);
    EXPECT_EQ(rig.lines.asked[0].handshake, platform::Handshake::kBoth);
    EXPECT_EQ(rig.s.dev.line, &rig.line);
    EXPECT_TRUE(rig.line.IsOpen());
  }
}

// A DOOR32.SYS socket speaks telnet unless its host has decoded telnet
// itself (Synchronet's relay, told by line 4), or SCRAWL.INI says.
TEST(StartDoor, TheSocketSpeaksTelnetUnlessTheHostDecodedIt) {
  struct Case {
    const char* host;
    const char* ini;  // nullptr: no SCRAWL.INI
    bool telnet;
  } cases[] = {
      {"Synchronet BBS for Linux  Version 3.22a", nullptr, false},
      {"SYNCHRONET 3.19", "telnet = auto", false},
      {"Synchronet BBS for Linux  Version 3.22a", "telnet = on", true},
      {"Mystic BBS 1.12", nullptr, true},
      {"Mystic BBS 1.12", "telnet = off", false},
      {"", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host + std::string(" / ") + (c.ini ? c.ini : "-"));
    FactoryRig rig;
    ScratchDir::Put("scrawl.cfg", "door32.sys\r\nTest BBS\r\nSam\r\nSysop\r\n");
    ScratchDir::Put("DOOR32.SYS", "2\n7\n115200\n" + std::string(c.host) +
                                      "\n42\nPat Caller\nPatty\n30\n45\n1\n3\n");
    if (c.ini) ScratchDir::Put("SCRAWL.INI", std::string(c.ini) + "\n");
    EXPECT_EQ(rig.Start("SCRAWL.CFG"), -1);
    ASSERT_EQ(rig.lines.asked.size(), 1u);
    EXPECT_EQ(rig.lines.asked[0].telnet, c.telnet);
  }
}

// A port that leads nowhere is the device-unavailable error at the port's
// step of start-up.
TEST(StartDoor, APortWithNoLineIsDeviceUnavailable) {
  FactoryRig rig(false);  // its factory builds nothing
  ScratchDir::Put("scrawl.cfg", "door.sys\r\nTest BBS\r\nSam\r\nSysop\r\n");
  std::string door = "COM3:\r\n19200\r\n8\r\n3\r\n38400\r\nY\r\nN\r\nN\r\nN\r\nPAT CALLER\r\n";
  for (int n = 11; n <= 18; ++n) door += "x\r\n";
  ScratchDir::Put("DOOR.SYS", door + "30\r\nGR\r\n");
  EXPECT_EQ(rig.Start("SCRAWL.CFG"), 1);
  EXPECT_EQ(rig.lines.asked.size(), 1u);
  std::string log = ScratchDir::Get("LINTEL.ERR");
  EXPECT_EQ(log.find("Lintel: ERROR #  68  in Line 1011 "), 0u) << log;
}

// DOOR32.SYS names the line itself: comm type 0 is a caller on standard
// I/O (the hosts that write it run the door on the caller's pty), never a
// local visit; the terminal SCRAWL.INI names as the sysop's goes along.
TEST(StartDoor, Door32NamesTheLine) {
  using Via = platform::LinePlace::Via;
  struct Case {
    const char* type;
    const char* handle;
    Via via;
    int descriptor;
  } cases[] = {{"0", "4", Via::kStdio, 4},
               {"0", "-1", Via::kStdio, -1},
               {"2", "-1", Via::kStdio, -1},
               {"2", "5", Via::kDescriptor, 5}};
  for (const Case& c : cases) {
    FactoryRig rig;
    ScratchDir::Put("scrawl.cfg", "door32.sys\r\nTest BBS\r\nSam\r\nSysop\r\n");
    ScratchDir::Put("SCRAWL.INI", "sysop_terminal = /dev/tty1\r\n");
    ScratchDir::Put("DOOR32.SYS", std::string(c.type) + "\n" + c.handle +
                                      "\n38400\nHost\n7\nPat Caller\nPat\n30\n45\n1\n1\n");
    EXPECT_EQ(rig.Start("SCRAWL.CFG"), -1) << c.type << c.handle;
    EXPECT_EQ(rig.s.LocalMode, 0) << c.type << c.handle;
    ASSERT_EQ(rig.lines.asked.size(), 1u) << c.type << c.handle;
    EXPECT_EQ(rig.lines.asked[0].via, c.via) << c.type << c.handle;
    if (c.via == Via::kDescriptor) {
      EXPECT_EQ(rig.lines.asked[0].descriptor, c.descriptor);
    }
    EXPECT_EQ(rig.lines.asked[0].sysopTerminal, "/dev/tty1");
  }
}

// What the machine says of the COM fallback, told by the test: no serial
// port behind /dev/ttyS0.
struct NoSerialPort : platform::LineProbe {
  platform::PortReport Port(const std::string&) override { return {}; }
  bool StdioIsTerminal() override { return true; }
  bool StdioIsAt(const std::string&) override { return false; }
  bool StdioIsDevice(const std::string&) override { return false; }
};

// DOOR.SYS's COM1 from a host that runs the door on a pseudo-terminal,
// LINTEL_COM1 unset: the door ends with status 1 before anything is sent,
// and the log says what to set.
TEST(StartDoor, AComFallbackWithNoSerialPortNamesTheSetting) {
  EnvVar com1("LINTEL_COM1", nullptr);
  StartRig rig;
  NoSerialPort probe;
  platform::SystemLineFactory lines(&probe);
  bool released = false;
  lines.releaseSeat = [&] { released = true; };
  rig.s.dev.line = nullptr;
  rig.s.dev.lines = &lines;
  ScratchDir::Put("scrawl.cfg", "door.sys\r\nTest BBS\r\nSam\r\nSysop\r\n");
  std::string door = "COM1:\r\n19200\r\n8\r\n3\r\n38400\r\nY\r\nN\r\nN\r\nN\r\nPAT CALLER\r\n";
  for (int n = 11; n <= 18; ++n) door += "x\r\n";
  ScratchDir::Put("DOOR.SYS", door + "30\r\nGR\r\n");
  EXPECT_EQ(rig.Start("SCRAWL.CFG"), 1);
  EXPECT_TRUE(released);
  EXPECT_EQ(rig.s.dev.line, nullptr);
  EXPECT_TRUE(rig.line.sent.empty());
  std::string log = ScratchDir::Get("LINTEL.ERR");
  EXPECT_EQ(log.find("Lintel: ERROR #  68  in Line 1011 "), 0u) << log;
  EXPECT_NE(log.find("/dev/ttyS0"), std::string::npos) << log;
  EXPECT_NE(log.find("LINTEL_COM1=stdio"), std::string::npos) << log;
}

TEST(StartDoor, ConfigurationFailuresAreReported) {
  struct Case {
    const char* config;  // nullptr: no file
    const char* code;
  } cases[] = {{"DOOR.SYS\r\nBBS\r\nSam\r\n", " 62 "}, {nullptr, " 53 "}};
  for (const Case& c : cases) {
    StartRig rig;
    if (c.config) ScratchDir::Put("SCRAWL.CFG", c.config);
    EXPECT_EQ(rig.Start("scrawl.cfg"), 1);
    std::string log = ScratchDir::Get("LINTEL.ERR");
    EXPECT_EQ(log.find("Lintel: ERROR # " + std::string(c.code) + " in Line 1007 "), 0u) << log;
    EXPECT_TRUE(rig.ScreenHas(c.config ? "Input Past End" : "File not found"));
    EXPECT_TRUE(rig.line.sent.empty());
  }
}

TEST(StartDoor, NoConfigurationPath) {
  StartRig rig;
  EXPECT_EQ(rig.Start("   "), 1);
  EXPECT_EQ(rig.Row(20).substr(19), "No Configuration file has been specified!");
  EXPECT_NE(rig.Row(8).find('#'), std::string::npos);  // the big letters
  EXPECT_GE(rig.clock.Millis(), 3000);
  std::string log = ScratchDir::Get("LINTEL.ERR");
  EXPECT_EQ(log.find("Lintel: No Configuration file has been specified! ON 12-20-2026 AT "), 0u);
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
  EXPECT_EQ(rig.line.opens, 1);
}

// SCRAWL.INI is read at start-up; what the door cannot use is shown to the
// sysop only, for a moment, and the visit goes on.
// A notice stands on the local screen, broken at blanks, until it can be
// read: in the local test the sysop is the caller and the pause prompt
// holds it; in a caller's visit the sysop watching gets two seconds, and
// nothing ever waits there for a key.
TEST(StartDoor, SettingsReadAndProblemsShownLocally) {
  struct NoDisplay : platform::Display {
    void Present(const screen::Screen&) override {}
  };
  const std::string key = "a_long_key_name_that_someone_mistyped_in_the_file_of_settings";
  const std::string ini = "charset = utf-8\nibol_jam = msgs/fsx\n" + key + " = 1\n";
  for (bool localTest : {true, false}) {
    SCOPED_TRACE(localTest ? "local test" : "caller's visit");
    StartRig rig;
    NoDisplay watched;
    rig.s.dev.display = &watched;
    ScratchDir::Put("scrawl.ini", ini);
    rig.s.ProgramSettingKeys = {"ibol_jam"};  // the program's own key is no noise
    if (localTest) {
      rig.keys.PressAt(9000, "\r");
    } else {
      ScratchDir::Put("scrawl.cfg", "door.sys\r\nTest BBS\r\nSam\r\nSysop\r\n");
      std::string door = "COM1:\r\n19200\r\n8\r\n3\r\n38400\r\nN\r\nN\r\nN\r\nN\r\nPAT CALLER\r\n";
      for (int n = 11; n <= 18; ++n) door += "x\r\n";
      ScratchDir::Put("DOOR.SYS", door + "30\r\nGR\r\n");
    }
    EXPECT_EQ(rig.Start(localTest ? "scrawl local" : "SCRAWL.CFG"), -1);
    EXPECT_EQ(rig.s.Settings.charset, session::Charset::kUtf8);
    EXPECT_EQ(*rig.s.Ini.Find("ibol_jam"), "msgs/fsx");
    EXPECT_EQ(rig.Row(1), "SCRAWL.INI: unknown key");
    EXPECT_EQ(rig.Row(2), "\"" + key + "\" ignored");
    EXPECT_EQ(rig.Row(3), "");
    if (localTest) {
      EXPECT_EQ(rig.clock.Millis(), 9000);  // held until the key
      EXPECT_TRUE(rig.line.sent.empty());
    } else {
      EXPECT_GE(rig.clock.Millis(), 2000);
      EXPECT_LT(rig.clock.Millis(), 2200);
      EXPECT_EQ(rig.line.sent.find("Press"), std::string::npos);
    }
  }
}

TEST(WrapWords, BreaksAtBlanksAndCutsOnlyWhatCannotFit) {
  struct Case {
    const char* text;
    size_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 10, {""}},
      {"short one", 10, {"short one"}},
      {"exactly ten", 11, {"exactly ten"}},
      {"one two three four", 9, {"one two", "three", "four"}},
      {"a  doubled   blank", 20, {"a doubled blank"}},
      {"x abcdefghijklmno y", 5, {"x", "abcde", "fghij", "klmno", "y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(lintel::WrapWords(c.text, c.width), c.lines) << c.text;
}

TEST(StartDoor, NoSettingsNoPause) {
  StartRig rig;
  EXPECT_EQ(rig.Start("scrawl local"), -1);
  EXPECT_EQ(rig.clock.Millis(), 0);
  EXPECT_EQ(rig.Row(1), "");
}

}  // namespace

// The charset: SCRAWL.INI's setting, then LINTEL_CHARSET over it; a forced
// UTF-8 turns the line's translation on as soon as the port is open.
TEST(StartDoor, CharsetFromTheSettingsAndTheEnvironment) {
  struct Case {
    const char* ini;
    const char* env;
    session::Charset charset;
    bool lineUtf8;
    std::string row1;
  };
  const Case cases[] = {
      {"charset = utf-8\n", nullptr, session::Charset::kUtf8, true, ""},
      {"charset = cp437\n", "UTF-8", session::Charset::kUtf8, true, ""},
      {"charset = utf-8\n", "cp437", session::Charset::kCp437, false, ""},
      {"", "auto", session::Charset::kAuto, false, ""},
      {"charset = cp437\n", "latin1", session::Charset::kCp437, false,
       "LINTEL_CHARSET \"latin1\" is not auto, cp437 or utf-8; ignored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ini) + " / " + (c.env ? c.env : "unset"));
    StartRig rig;
    EnvVar env("LINTEL_CHARSET", c.env);
    ScratchDir::Put("scrawl.ini", c.ini);
    ScratchDir::Put("scrawl.cfg", "door.sys\r\nTest BBS\r\nSam\r\nSysop\r\n");
    std::string door = "COM1:\r\n19200\r\n8\r\n3\r\n38400\r\nN\r\nN\r\nN\r\nN\r\nPAT CALLER\r\n";
    for (int n = 11; n <= 18; ++n) door += "x\r\n";
    ScratchDir::Put("DOOR.SYS", door + "30\r\nGR\r\n");
    EXPECT_EQ(rig.Start("SCRAWL.CFG"), -1);
    EXPECT_EQ(rig.s.Settings.charset, c.charset);
    EXPECT_EQ(rig.line.utf8, c.lineUtf8);
    EXPECT_EQ(rig.Row(1), c.row1);
  }
}
