// ANSI detection: what the probe sends, which answers count, and that a
// late answer becomes typed input.
#include <gtest/gtest.h>

#include <string>

#include "door_rig.h"

namespace {

struct Probe {
  const char* name;
  std::string reply;  // sent back after the request; empty: silence
  int16_t before, after;
};

void PrintTo(const Probe& p, std::ostream* os) { *os << p.name; }

class DetectAnsi : public ::testing::TestWithParam<Probe> {};

TEST_P(DetectAnsi, Answers) {
  DoorRig rig;
  rig.s.AnsiMode = GetParam().before;
  rig.line.Type("stale");  // received before the probe: flushed
  rig.line.onSend = [&](std::string_view bytes) {
    if (bytes == "\x1b[6n" && !GetParam().reply.empty())
      rig.line.TypeAt(rig.In(0.3), GetParam().reply);
  };
  lintel::DetectAnsi(rig.s);
  EXPECT_EQ(rig.s.AnsiMode, GetParam().after);
  EXPECT_EQ(rig.line.sent, " \x1b[6n");
  EXPECT_GE(rig.clock.Millis(), 1900);
  EXPECT_LT(rig.clock.Millis(), 2100);
  EXPECT_FALSE(rig.line.CharReady());  // the rest of an answer is dropped
}

INSTANTIATE_TEST_SUITE_P(Replies, DetectAnsi,
                         ::testing::Values(Probe{"position_report", "\x1b[24;80R", 0, -1},
                                           Probe{"echo_of_the_probe", " \x1b[6n", 0, -1},
                                           Probe{"bracket_without_esc", "zz[", 0, -1},
                                           Probe{"silence_keeps_off", "", 0, 0},
                                           Probe{"silence_keeps_on", "", -1, -1},
                                           Probe{"no_bracket", "hello", 0, 0}),
                         [](const ::testing::TestParamInfo<Probe>& p) {
                           return std::string(p.param.name);
                         });

TEST(DetectAnsiLate, AnswerAfterTwoSecondsIsTypedInput) {
  DoorRig rig;
  rig.s.AnsiMode = 0;
  rig.line.TypeAt(2500, "\x1b[24;80R");
  rig.line.TypeAt(3000, "\r");
  lintel::DetectAnsi(rig.s);
  EXPECT_EQ(rig.s.AnsiMode, 0);
  EXPECT_EQ(rig.Input({.maxLength = 20}), -1);
  EXPECT_EQ(rig.s.InputText, "[24;80R");
}

TEST(DetectAnsiLocal, AlwaysAnsiAtOnce) {
  DoorRig rig;
  rig.s.LocalMode = 1;
  rig.s.AnsiMode = 0;
  lintel::DetectAnsi(rig.s);
  EXPECT_EQ(rig.s.AnsiMode, -1);
  EXPECT_TRUE(rig.line.sent.empty());
  EXPECT_EQ(rig.clock.Millis(), 0);
}

}  // namespace
