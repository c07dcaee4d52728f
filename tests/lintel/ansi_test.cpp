// ANSI detection: what the probe sends, which answers count, that a late
// answer becomes typed input, and how the same probe tells a terminal that
// decodes UTF-8 from one that shows every byte.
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
  rig.s.Settings.charset = session::Charset::kCp437;  // the ANSI probe alone
  rig.line.Type("stale");                             // received before the probe: flushed
  rig.line.onSend = [&](std::string_view bytes) {
    if (bytes == "\x1b[6n" && !GetParam().reply.empty())
      rig.line.TypeAt(rig.In(0.3), GetParam().reply);
  };
  lintel::DetectAnsi(rig.s);
  EXPECT_EQ(rig.s.AnsiMode, GetParam().after);
  EXPECT_EQ(rig.line.sent, " \x1b[6n");
  EXPECT_GE(rig.clock.Millis(), 1900);
  EXPECT_LT(rig.clock.Millis(), 2100);
  EXPECT_EQ(rig.line.Waiting(), 0u);  // the rest of an answer is dropped
  EXPECT_FALSE(rig.line.utf8);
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

// An answer that comes after the wait reaches the questions after it, and
// answers none of them: the report is dropped whole, and the caller's own
// key is the answer.
TEST(DetectAnsiLate, AnswerAfterTheWaitAnswersNothing) {
  DoorRig rig;
  rig.s.AnsiMode = 0;
  rig.line.TypeAt(3000, "\x1b[24;80R");
  rig.line.TypeAt(5000, "n");
  lintel::DetectAnsi(rig.s);
  EXPECT_EQ(rig.s.AnsiMode, 0);
  EXPECT_EQ(rig.line.sent, " \x1b[6n");  // no answer in time: no UTF-8 question
  EXPECT_EQ(rig.Input(kAddQuestion), -1);
  EXPECT_EQ(rig.s.InputText, "n");
  EXPECT_EQ(rig.clock.Millis(), 5000);
}

// A report cut by the end of the wait: its first part is the probe's
// answer, and the rest, read by the question, is dropped with it.
TEST(DetectAnsiLate, AReportCutByTheEndOfTheWaitAnswersNothing) {
  DoorRig rig;
  rig.s.AnsiMode = 0;
  rig.line.TypeAt(1900, "\x1b[24");
  rig.line.TypeAt(2050, ";80R");
  rig.line.TypeAt(3000, "n");
  lintel::DetectAnsi(rig.s);
  EXPECT_EQ(rig.s.AnsiMode, -1);
  EXPECT_EQ(rig.Input(kAddQuestion), -1);
  EXPECT_EQ(rig.s.InputText, "n");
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

// A terminal on the fake line: tracks its cursor column from the door's
// bytes (UTF-8 characters one column each, or every byte one column) and
// answers each position request after a delay, while it answers at all.
struct FakeTerminal {
  DoorRig& rig;
  bool utf8;
  double delay = 0.1;
  int answers = 99;
  int col = 1;
  void Attach() {
    rig.line.onSend = [this](std::string_view bytes) { Take(bytes); };
  }
  void Take(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      auto b = static_cast<unsigned char>(bytes[i]);
      if (bytes.substr(i, 4) == "\x1b[6n") {
        if (answers-- > 0) rig.line.TypeAt(rig.In(delay), "\x1b[1;" + std::to_string(col) + "R");
        i += 3;
      } else if (bytes.substr(i, 6) == "\x1b[1;2H") {
        col = 2;
        i += 5;
      } else if (bytes.substr(i, 6) == "\x1b[1;1H") {
        col = 1;
        i += 5;
      } else if (b >= 0x20 && (!utf8 || (b & 0xC0) != 0x80)) {
        ++col;
      }
    }
  }
};

struct Charset {
  const char* name;
  bool utf8;               // the terminal decodes UTF-8
  int answers;             // position requests it answers
  double delay;            // seconds to each answer
  bool turnedOn;           // the door turns translation on
  std::string afterProbe;  // what the door sends after " ESC[6n"
};

void PrintTo(const Charset& c, std::ostream* os) { *os << c.name; }

class DetectCharset : public ::testing::TestWithParam<Charset> {};

TEST_P(DetectCharset, OneMoreRequestWithinTheWait) {
  const Charset& c = GetParam();
  DoorRig rig;
  rig.s.AnsiMode = 0;
  FakeTerminal term{rig, c.utf8, c.delay, c.answers};
  term.Attach();
  lintel::DetectAnsi(rig.s);
  EXPECT_EQ(rig.s.AnsiMode, c.answers > 0 ? -1 : 0);
  EXPECT_EQ(rig.line.utf8, c.turnedOn);
  EXPECT_EQ(rig.line.sent, " \x1b[6n" + c.afterProbe);
  EXPECT_EQ(term.col, 2);  // the cursor is where the probe alone leaves it
  EXPECT_GE(rig.clock.Millis(), 1900);
  EXPECT_LT(rig.clock.Millis(), c.delay > 1 ? 4000 : 2100);
  EXPECT_EQ(rig.line.Waiting(), 0u);
}

const std::string kAsk = "\xc3\xa4\x1b[6n";
const std::string kBlankOne = "\x1b[1;2H \x1b[1;2H", kBlankTwo = "\x1b[1;2H  \x1b[1;2H";

INSTANTIATE_TEST_SUITE_P(
    Terminals, DetectCharset,
    ::testing::Values(Charset{"utf8_terminal", true, 99, 0.1, true, kAsk + kBlankOne},
                      Charset{"cp437_terminal", false, 99, 0.1, false, kAsk + kBlankTwo},
                      // The second answer comes after the two seconds, but
                      // within one more round trip of the first.
                      Charset{"slow_utf8_terminal", true, 99, 1.2, true, kAsk + kBlankOne},
                      Charset{"answers_once", true, 1, 0.1, false, kAsk + kBlankTwo},
                      Charset{"never_answers", true, 0, 0.1, false, ""}),
    [](const ::testing::TestParamInfo<Charset>& p) { return std::string(p.param.name); });

TEST(DetectCharset, ASettingAsksNothingMore) {
  for (session::Charset forced : {session::Charset::kCp437, session::Charset::kUtf8}) {
    DoorRig rig;
    rig.s.Settings.charset = forced;
    FakeTerminal term{rig, true};
    term.Attach();
    lintel::DetectAnsi(rig.s);
    EXPECT_EQ(rig.s.AnsiMode, -1);
    EXPECT_EQ(rig.line.sent, " \x1b[6n");
    EXPECT_FALSE(rig.line.utf8);  // a forced UTF-8 is turned on when the port opens
  }
}

// DOOR32.SYS told the emulation: ANSI gets the UTF-8 question alone, in one
// round trip; plain text gets nothing.
TEST(DetectCharset, KnownEmulation) {
  for (bool utf8 : {true, false}) {
    DoorRig rig;
    rig.s.Emulation = 1;
    rig.s.AnsiMode = -1;
    FakeTerminal term{rig, utf8};
    term.Attach();
    lintel::DetectAnsi(rig.s);
    EXPECT_EQ(rig.line.utf8, utf8);
    EXPECT_EQ(rig.line.sent,
              "\x1b[6n" + kAsk + (utf8 ? "\x1b[1;1H \x1b[1;1H" : "\x1b[1;1H  \x1b[1;1H"));
    EXPECT_EQ(term.col, 1);
    EXPECT_LT(rig.clock.Millis(), 200);
    EXPECT_EQ(rig.line.Waiting(), 0u);
  }
  DoorRig silent;  // a terminal that never answers stays CP437
  silent.s.Emulation = 1;
  lintel::DetectAnsi(silent.s);
  EXPECT_FALSE(silent.line.utf8);
  EXPECT_EQ(silent.line.sent, "\x1b[6n" + kAsk + "\b\b  \b\b");
  DoorRig plain;
  plain.s.Emulation = 0;
  lintel::DetectAnsi(plain.s);
  EXPECT_EQ(plain.line.sent, "");
  EXPECT_EQ(plain.clock.Millis(), 0);
}

}  // namespace
