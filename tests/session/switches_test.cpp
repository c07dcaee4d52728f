// Each switch reader answers to its own field's spelling of "on" alone.
#include "session/switches.h"

#include <gtest/gtest.h>

namespace {

using session::Session;

TEST(Switches, EachReadsItsFieldInItsOwnSpelling) {
  struct Case {
    const char* name;
    int16_t Session::*field;
    bool (*read)(const Session&);
    int16_t on;
  } cases[] = {
      {"AnsiMode", &Session::AnsiMode, session::SendsAnsi, -1},
      {"GraphicsMode", &Session::GraphicsMode, session::InColour, -1},
      {"DisplayOn", &Session::DisplayOn, session::DisplayShown, -1},
      {"PrinterOn", &Session::PrinterOn, session::PrinterLogged, -1},
      {"PageBell", &Session::PageBell, session::PageBellRings, -1},
      {"CallerAlarm", &Session::CallerAlarm, session::CallerAlarmOn, -1},
      {"LocalMode", &Session::LocalMode, session::IsLocal, 1},
      {"ChatActive", &Session::ChatActive, session::InChat, 1},
      {"HelpShown", &Session::HelpShown, session::LegendShown, 1},
      {"SkipInputNewline", &Session::SkipInputNewline, session::SkipsNewline, 1},
      {"LiteralText", &Session::LiteralText, session::LiteralNext, 1},
  };
  for (const Case& c : cases) {
    Session s;
    EXPECT_FALSE(c.read(s)) << c.name;
    s.*c.field = c.on;
    EXPECT_TRUE(c.read(s)) << c.name;
    s.*c.field = static_cast<int16_t>(-c.on);  // the other style's "on"
    EXPECT_FALSE(c.read(s)) << c.name;
  }
}

}  // namespace
