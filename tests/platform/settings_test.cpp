// SCRAWL.INI: keys and values, comments, case, the charset's values, and
// what the reader reports instead of using.
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace {

using platform::Charset;
using platform::ParseSettings;
using platform::Settings;

TEST(ParseSettings, KnownKeysAndValues) {
  Settings s = ParseSettings(
      "# inter-board wall\r\n"
      "  IBOL_JAM =  /srv/bbs/msgs/fsx_dat \r\n"
      "\n"
      "ibol_address=21:1/100.0\n"
      "Ibol_Source = The = Board\r"
      "charset = UTF-8\n"
      "   # indented comment = ignored\n");
  EXPECT_EQ(s.ibolJam, "/srv/bbs/msgs/fsx_dat");
  EXPECT_EQ(s.ibolAddress, "21:1/100.0");
  EXPECT_EQ(s.ibolSource, "The = Board");  // split at the first "=" only
  EXPECT_EQ(s.charset, Charset::kUtf8);
  EXPECT_TRUE(s.problems.empty());
}

TEST(ParseSettings, Charset) {
  struct Case {
    const char* text;
    Charset charset;
    bool problem;
  } cases[] = {
      {"charset = auto", Charset::kAuto, false},
      {"charset=cp437", Charset::kCp437, false},
      {"charset = CP437", Charset::kCp437, false},
      {"charset = utf8", Charset::kUtf8, false},
      {"charset = latin1", Charset::kAuto, true},
      {"charset =", Charset::kAuto, true},
      {"charset = utf-8\ncharset = cp437", Charset::kCp437, false},  // the last one wins
  };
  for (const Case& c : cases) {
    Settings s = ParseSettings(c.text);
    EXPECT_EQ(s.charset, c.charset) << c.text;
    EXPECT_EQ(s.problems.size(), c.problem ? 1u : 0u) << c.text;
  }
}

TEST(ParseSettings, UnknownKeysAndBrokenLinesAreReportedOnce) {
  Settings s = ParseSettings(
      "colour = red\n"
      "[wall]\n"
      "COLOUR = blue\n"
      "ibol_jam = msgs/fsx\n");
  EXPECT_EQ(s.ibolJam, "msgs/fsx");
  EXPECT_EQ(s.problems, (std::vector<std::string>{"unknown key \"colour\" ignored",
                                                  "line 2 has no \"=\"; ignored"}));
}

TEST(ParseSettings, TheSysopsKeys) {
  Settings s = ParseSettings(
      "sysop_shell = Yes\n"
      "web_page = www/wall.html\n"
      "web_json = /srv/www/wall.json\n"
      "filter = FILTER.TXT\n"
      "filter_log = filtered.log\n"
      "ibol_ignore =  21:3/*  21:1/105\t1:*\n");
  EXPECT_TRUE(s.sysopShell);
  EXPECT_EQ(s.webPage, "www/wall.html");
  EXPECT_EQ(s.webJson, "/srv/www/wall.json");
  EXPECT_EQ(s.filter, "FILTER.TXT");
  EXPECT_EQ(s.filterLog, "filtered.log");
  EXPECT_EQ(s.ibolIgnore, (std::vector<std::string>{"21:3/*", "21:1/105", "1:*"}));
  EXPECT_TRUE(s.problems.empty());
  EXPECT_FALSE(ParseSettings("").sysopShell);  // off unless the sysop says so
  Settings wrong = ParseSettings("sysop_shell = yes\nsysop_shell = maybe");
  EXPECT_FALSE(wrong.sysopShell);
  EXPECT_EQ(wrong.problems.size(), 1u);
}

TEST(LoadSettings, FoundIgnoringCaseAndOptional) {
  ScratchDir dir;
  Settings none = platform::LoadSettings();
  EXPECT_TRUE(none.problems.empty());
  EXPECT_EQ(none.charset, Charset::kAuto);
  EXPECT_TRUE(none.ibolJam.empty());
  ScratchDir::Put("scrawl.ini", "charset = cp437\r\n");
  EXPECT_EQ(platform::LoadSettings().charset, Charset::kCp437);
}

TEST(LoadSettings, UnreadableFileIsAProblemNotAFailure) {
  ScratchDir dir;
  std::filesystem::create_directory("SCRAWL.INI");
  Settings s = platform::LoadSettings();
  ASSERT_EQ(s.problems.size(), 1u);
  EXPECT_NE(s.problems[0].find("cannot be read"), std::string::npos);
}

}  // namespace
