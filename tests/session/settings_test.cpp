// The framework's keys of SCRAWL.INI: the charset, the shell switch and
// the telnet filter.
#include "session/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using session::Charset;

TEST(DoorSettings, Charset) {
  struct Case {
    const char* text;
    Charset charset;
    bool problem;
  } cases[] = {
      {"", Charset::kAuto, false},
      {"charset = auto", Charset::kAuto, false},
      {"charset=cp437", Charset::kCp437, false},
      {"charset = CP437", Charset::kCp437, false},
      {"charset = utf8", Charset::kUtf8, false},
      {"charset = UTF-8", Charset::kUtf8, false},
      {"charset = latin1", Charset::kAuto, true},
      {"charset =", Charset::kAuto, true},
      {"charset = utf-8\ncharset = cp437", Charset::kCp437, false},  // the last one wins
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    EXPECT_EQ(session::ReadDoorSettings(platform::ParseIni(c.text), problems).charset, c.charset)
        << c.text;
    EXPECT_EQ(problems.size(), c.problem ? 1u : 0u) << c.text;
  }
}

TEST(DoorSettings, Telnet) {
  using session::Telnet;
  struct Case {
    const char* text;
    Telnet telnet;
    bool problem;
  } cases[] = {
      {"", Telnet::kAuto, false},
      {"telnet = Auto", Telnet::kAuto, false},
      {"telnet = on", Telnet::kAlways, false},
      {"telnet = yes", Telnet::kAlways, false},
      {"telnet = OFF", Telnet::kNever, false},
      {"telnet = no", Telnet::kNever, false},
      {"telnet = raw", Telnet::kAuto, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    EXPECT_EQ(session::ReadDoorSettings(platform::ParseIni(c.text), problems).telnet, c.telnet)
        << c.text;
    EXPECT_EQ(problems.size(), c.problem ? 1u : 0u) << c.text;
  }
}

TEST(DoorSettings, TheShellOnlyWhenTheSysopSaysSo) {
  std::vector<std::string> problems;
  EXPECT_FALSE(session::ReadDoorSettings(platform::ParseIni(""), problems).sysopShell);
  EXPECT_TRUE(
      session::ReadDoorSettings(platform::ParseIni("sysop_shell = Yes"), problems).sysopShell);
  EXPECT_TRUE(problems.empty());
  EXPECT_FALSE(session::ReadDoorSettings(
                   platform::ParseIni("sysop_shell = yes\nsysop_shell = maybe"), problems)
                   .sysopShell);
  EXPECT_EQ(problems,
            (std::vector<std::string>{"sysop_shell \"maybe\" is not yes or no; no is used"}));
}

// Only a terminal device the sysop alone can reach may be named as the
// sysop's: a pseudo-terminal's number goes to whoever asks next.
TEST(DoorSettings, TheSysopsTerminalIsNoPseudoTerminal) {
  struct Case {
    const char* text;
    const char* terminal;
  } cases[] = {{"", ""},
               {"sysop_terminal = /dev/tty1", "/dev/tty1"},
               {"sysop_terminal = /dev/pts/3", ""},
               {"sysop_terminal = /dev/tty", ""},
               {"sysop_terminal = tty1", ""}};
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    EXPECT_EQ(session::ReadDoorSettings(platform::ParseIni(c.text), problems).sysopTerminal,
              c.terminal)
        << c.text;
    bool refused = *c.text && !*c.terminal;
    EXPECT_EQ(problems.size(), refused ? 1u : 0u) << c.text;
  }
}

}  // namespace
