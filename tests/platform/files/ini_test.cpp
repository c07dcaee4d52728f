// The INI reader: keys and values, comments, case, what it reports instead
// of using, and the file found or missing.
#include "platform/files/ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace {

using platform::IniFile;
using platform::ParseIni;

// Feeds short texts to the parser and real files to the loader, then checks the entries, the
// problem list and the helpers that read values. Input that cannot be used ends up as a message in
// problems instead of an exception, while an unknown key stays an ordinary entry until UnknownKeys
// compares it with the known ones.
TEST(ParseIni, KeysValuesAndComments) {
  IniFile ini = ParseIni(
      "# inter-board wall\r\n"
      "  IBOL_JAM =  /srv/bbs/msgs/fsx_dat \r\n"
      "\n"
      "ibol_address=21:1/100.0\n"
      "Ibol_Source = The = Board\r"
      "charset = UTF-8\n"
      "charset = cp437\n"
      "   # indented comment = ignored\n"
      "empty =\n");
  EXPECT_EQ(*ini.Find("ibol_jam"), "/srv/bbs/msgs/fsx_dat");
  EXPECT_EQ(*ini.Find("ibol_address"), "21:1/100.0");
  EXPECT_EQ(*ini.Find("ibol_source"), "The = Board");  // split at the first "=" only
  EXPECT_EQ(*ini.Find("charset"), "cp437");            // the last one wins
  EXPECT_EQ(*ini.Find("empty"), "");
  EXPECT_EQ(ini.Find("Charset"), nullptr);  // keys are looked up lower case
  EXPECT_EQ(ini.Find("missing"), nullptr);
  EXPECT_EQ(ini.entries[1].line, 4);
  EXPECT_TRUE(ini.problems.empty());
}

TEST(ParseIni, BrokenLinesAndUnknownKeysAreReportedOnce) {
  IniFile ini = ParseIni(
      "colour = red\n"
      "[wall]\n"
      "COLOUR = blue\n"
      "ibol_jam = msgs/fsx\n"
      "size = 3\n");
  EXPECT_EQ(ini.problems, (std::vector<std::string>{"line 2 has no \"=\"; ignored"}));
  EXPECT_EQ(platform::UnknownKeys(ini, {{"charset"}, {"ibol_jam", "filter"}}),
            (std::vector<std::string>{"colour", "size"}));
  EXPECT_TRUE(platform::UnknownKeys(ini, {{"colour", "size", "ibol_jam"}}).empty());
}

TEST(ParseIni, YesNoAndWords) {
  struct Case {
    const char* value;
    bool ok, flag;
  } cases[] = {
      {"Yes", true, true},    {"on", true, true},   {"TRUE", true, true},   {"1", true, true},
      {"no", true, false},    {"OFF", true, false}, {"false", true, false}, {"0", true, false},
      {"maybe", false, true}, {"", false, true},
  };
  for (const Case& c : cases) {
    // Starts true, so "no" shows the flag being cleared and "maybe" shows it left alone when the
    // word is refused.
    bool flag = true;
    EXPECT_EQ(platform::ParseYesNo(c.value, flag), c.ok) << c.value;
    EXPECT_EQ(flag, c.flag) << c.value;
  }
  EXPECT_EQ(platform::IniWords("  21:3/*  21:1/105\t1:* "),
            (std::vector<std::string>{"21:3/*", "21:1/105", "1:*"}));
  EXPECT_TRUE(platform::IniWords(" \t").empty());
}

TEST(LoadIni, FoundIgnoringCaseAndOptional) {
  ScratchDir dir;
  IniFile none = platform::LoadIni("SCRAWL.INI");
  EXPECT_TRUE(none.problems.empty());
  EXPECT_TRUE(none.entries.empty());
  ScratchDir::Put("scrawl.ini", "charset = cp437\r\n");
  EXPECT_EQ(*platform::LoadIni("SCRAWL.INI").Find("charset"), "cp437");
}

TEST(LoadIni, UnreadableFileIsAProblemNotAFailure) {
  ScratchDir dir;
  // A directory of that name can be found but not read as a file, even by root.
  std::filesystem::create_directory("SCRAWL.INI");
  IniFile ini = platform::LoadIni("SCRAWL.INI");
  ASSERT_EQ(ini.problems.size(), 1u);
  EXPECT_NE(ini.problems[0].find("cannot be read"), std::string::npos);
}

}  // namespace
