// The wall's keys of SCRAWL.INI.
#include "wall/base/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(WallSettings, TheSysopsKeys) {
  platform::IniFile ini = platform::ParseIni(
      "IBOL_JAM = /srv/bbs/msgs/fsx_dat\n"
      "ibol_address = 21:1/100.0\n"
      "ibol_source = The = Board\n"
      "web_page = www/wall.html\n"
      "web_json = /srv/www/wall.json\n"
      "filter = FILTER.TXT\n"
      "filter_log = filtered.log\n"
      "ibol_ignore =  21:3/*  21:1/105\t1:*\n");
  wall::WallSettings set = wall::ReadWallSettings(ini);
  EXPECT_EQ(set.ibolJam, "/srv/bbs/msgs/fsx_dat");
  EXPECT_EQ(set.ibolAddress, "21:1/100.0");
  EXPECT_EQ(set.ibolSource, "The = Board");
  EXPECT_EQ(set.webPage, "www/wall.html");
  EXPECT_EQ(set.webJson, "/srv/www/wall.json");
  EXPECT_EQ(set.filter, "FILTER.TXT");
  EXPECT_EQ(set.filterLog, "filtered.log");
  EXPECT_EQ(set.ibolIgnore, (std::vector<std::string>{"21:3/*", "21:1/105", "1:*"}));
  // Every key read is one the framework is told of, so none is "unknown".
  EXPECT_TRUE(platform::UnknownKeys(ini, {wall::kWallSettingKeys}).empty());

  wall::WallSettings none = wall::ReadWallSettings(platform::ParseIni("charset = cp437"));
  EXPECT_TRUE(none.ibolJam.empty());
  EXPECT_TRUE(none.ibolIgnore.empty());
}

}  // namespace
