// Each switch reader answers to its own field's spelling of "on" alone,
// and each setter writes that spelling.
#include "session/switches.h"

#include <gtest/gtest.h>

namespace {

using session::Session;

TEST(Switches, EachReadsAndSetsItsFieldInItsOwnSpelling) {
  struct Case {
    const char* name;
    int16_t Session::*field;
    bool (*read)(const Session&);
    void (*set)(Session&, bool);
    int16_t on;
  } cases[] = {
      {"AnsiMode", &Session::AnsiMode, session::SendsAnsi, session::SetSendsAnsi, -1},
      {"GraphicsMode", &Session::GraphicsMode, session::InColour, session::SetInColour, -1},
      {"DisplayOn", &Session::DisplayOn, session::DisplayShown, session::SetDisplayShown, -1},
      {"PrinterOn", &Session::PrinterOn, session::PrinterLogged, session::SetPrinterLogged, -1},
      {"PageBell", &Session::PageBell, session::PageBellRings, session::SetPageBellRings, -1},
      {"CallerAlarm", &Session::CallerAlarm, session::CallerAlarmOn, session::SetCallerAlarmOn, -1},
      {"LocalMode", &Session::LocalMode, session::IsLocal, session::SetLocal, 1},
      {"ChatActive", &Session::ChatActive, session::InChat, session::SetInChat, 1},
      {"HelpShown", &Session::HelpShown, session::LegendShown, session::SetLegendShown, 1},
      {"SkipInputNewline", &Session::SkipInputNewline, session::SkipsNewline,
       session::SetSkipsNewline, 1},
      {"LiteralText", &Session::LiteralText, session::LiteralNext, session::SetLiteralNext, 1},
  };
  for (const Case& c : cases) {
    Session s;
    EXPECT_FALSE(c.read(s)) << c.name;
    s.*c.field = c.on;
    EXPECT_TRUE(c.read(s)) << c.name;
    s.*c.field = static_cast<int16_t>(-c.on);  // the other style's "on"
    EXPECT_FALSE(c.read(s)) << c.name;
    c.set(s, true);
    EXPECT_EQ(s.*c.field, c.on) << c.name;
    c.set(s, false);
    EXPECT_EQ(s.*c.field, 0) << c.name;
  }
}

}  // namespace
