// The sysop's commands: the listing's form on UTF-8 and other terminals,
// and which line numbers --remove takes.
#include "wall/commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(ListText, NumbersTheLinesAndNamesTheBoardsOfImportedOnes) {
  std::array<std::string, 10> lines, sources;
  for (size_t i = 0; i < lines.size(); ++i) lines[i] = "line " + std::to_string(i + 1);
  lines[0] = "";
  lines[4] = "@Hi@ \x84 \x1b[2J";  // colour codes, CP437 and an escape
  sources[2] = "local";
  sources[4] = "21:1/101";
  sources[9] = "21:3/7.2";
  EXPECT_EQ(wall::ListText(lines, sources, true),
            "  1  \n"
            "  2  line 2\n"
            "  3  line 3\n"
            "  4  line 4\n"
            "  5  @Hi@ \xC3\xA4 \xE2\x86\x90[2J  [21:1/101]\n"
            "  6  line 6\n"
            "  7  line 7\n"
            "  8  line 8\n"
            "  9  line 9\n"
            " 10  line 10  [21:3/7.2]\n");
  std::string plain = wall::ListText(lines, sources, false);
  EXPECT_NE(plain.find("  5  @Hi@ \x84 ?[2J  [21:1/101]\n"), std::string::npos);
}

TEST(LineNumber, OneToTenOnly) {
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(wall::LineNumber(std::to_string(n)), n);
  EXPECT_EQ(wall::LineNumber("07"), 7);
  for (const char* bad : {"", "0", "11", "-1", "+1", "1x", " 1", "100", "ten"})
    EXPECT_FALSE(wall::LineNumber(bad)) << bad;
}

TEST(LocaleIsUtf8, TheFirstVariableSetDecides) {
  struct Case {
    const char *all, *ctype, *lang;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", true},  {nullptr, nullptr, "de_DE.utf8", true},
      {nullptr, nullptr, "C", false},           {nullptr, nullptr, nullptr, false},
      {"C", nullptr, "en_US.UTF-8", false},     {"", "C.UTF-8", "C", true},
      {nullptr, "POSIX", "en_US.UTF-8", false},
  };
  for (const Case& c : cases) {
    auto set = [](const char* name, const char* value) {
      if (value) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    };
    set("LC_ALL", c.all);
    set("LC_CTYPE", c.ctype);
    set("LANG", c.lang);
    EXPECT_EQ(wall::LocaleIsUtf8(), c.utf8) << (c.lang ? c.lang : "-");
  }
}

}  // namespace
