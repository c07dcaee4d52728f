// The line input editor: hot keys, lines, the time-out, the full answer,
// the word wrap with backspacing across it, which keys count, which side
// wins a pass, and that waiting does not spin.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "door_rig.h"

using std::chrono::minutes;

using screen::Col;
using screen::Row;

namespace {

using lintel::GetInput;

TEST(GetInput, HotKeyEndsAtOnceAndEndsTheLine) {
  for (const std::string& key : {std::string("y"), std::string("\r")}) {
    DoorRig rig;
    rig.line.TypeAt(rig.In(2), key);
    EXPECT_EQ(rig.Input(kAddQuestion), -1);
    EXPECT_EQ(rig.s.InputText, key == "\r" ? "" : key);
    EXPECT_EQ(rig.s.CursorRow, Row(5));
    EXPECT_EQ(rig.s.CursorCol, Col(1));
    EXPECT_TRUE(rig.line.sent.ends_with("\r\n"));
  }
}

// Keys that are not accepted, and local keys, do not extend the time-out;
// it gives "-1" without a line end.
TEST(GetInput, TimeOutGivesMinusOneWithoutLineEnd) {
  DoorRig rig;
  rig.line.TypeAt(rig.In(100), "\x01");
  rig.keys.PressAt(rig.In(120), platform::ExtendedKey(platform::kHome));
  EXPECT_EQ(rig.Input(kAddQuestion), -1);
  EXPECT_EQ(rig.s.InputText, "-1");
  EXPECT_GE(rig.clock.Millis(), 181000);
  EXPECT_LT(rig.clock.Millis(), 182500);
  EXPECT_FALSE(rig.SentHas("\r\n"));
}

TEST(GetInput, FullAnswerRingsAndDropsTheKey) {
  DoorRig rig;
  rig.line.Type("\babcd\bx\r");
  EXPECT_EQ(rig.Input({.maxLength = 3}), -1);
  EXPECT_EQ(rig.s.InputText, "abx");
  EXPECT_EQ(Count(rig.line.sent, "\a"), 1);
  // The backspace on the empty answer sends nothing.
  EXPECT_EQ(Count(rig.line.sent, "\b \b"), 1);
}

// What is typed, byte by byte from the caller, and the answer it gives.
struct Typed {
  const char* name;
  std::string typed;
  std::string answer;
};

// Named by its case, so test listings stay readable.
void PrintTo(const Typed& t, std::ostream* os) { *os << t.name; }

std::string Words(int count) {
  std::string t;
  for (int i = 0; i < count; ++i) t += "word" + std::to_string(i % 10) + " ";
  return t;
}

class Editing : public ::testing::TestWithParam<Typed> {};

// The caller gets the same bytes whether the local display is on or off.
TEST_P(Editing, GivesTheTextAsTyped) {
  std::string sent[2];
  for (int off = 0; off < 2; ++off) {
    DoorRig rig;
    rig.s.DisplayOn = off ? 0 : -1;
    rig.line.Type(GetParam().typed);
    EXPECT_EQ(rig.Input({.maxLength = 200, .prompt = ":", .row = Row(9), .col = Col(1)}), -1);
    EXPECT_EQ(rig.s.InputText, GetParam().answer) << "display off: " << off;
    sent[off] = rig.line.sent;
  }
  EXPECT_EQ(sent[0], sent[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Editing,
    ::testing::Values(
        Typed{"codes_above_127_and_controls_ignored",
              "a\x80"
              "b\xff\x1b\x01\x02"
              "c\r",
              "abc"},
        // Most terminals send DEL for Backspace: it erases like 0x08.
        Typed{"del_is_a_backspace",
              "\x7f"
              "abx\x7f\x7fq\bcd\x7f\r",
              "ac"},
        Typed{"del_across_the_wrap", Words(15) + std::string(20, '\x7f') + "XY\r",
              Words(15).substr(0, 70) + "XY"},
        Typed{"wrap_then_backspace_across_it", Words(15) + std::string(20, '\b') + "XY\r",
              Words(15).substr(0, 70) + "XY"},
        Typed{"wrap_keeps_spaces", Words(30) + "end\r", Words(30) + "end"},
        // The 78th character, a space, lands in column 79 and wraps with
        // nothing left over; the next backspace only brings the line back.
        Typed{"space_at_the_margin", std::string(77, 'a').replace(10, 1, " ") + " \bZ\r",
              std::string(77, 'a').replace(10, 1, " ") + " Z"},
        Typed{"one_long_word_is_not_wrapped", std::string(85, 'w') + "\r", std::string(85, 'w')}),
    [](const ::testing::TestParamInfo<Typed>& p) { return std::string(p.param.name); });

// The 78th character is a space in column 79: the wrap leaves nothing
// over, and the next two words start row 10.
// A UTF-8 line hands over whole characters as CP437 bytes: those from 0x80
// to 0xFE are letters the caller typed and are taken (0xFF, the no-break
// space, is not). On a CP437 line no byte above 127 is.
TEST(GetInput, LettersAbove127OnlyFromAUtf8Line) {
  const std::string typed = "a\x81\xE1\xAB\xDB\xFE\xFF\x80z\r";
  for (bool utf8 : {false, true}) {
    DoorRig rig;
    rig.s.Utf8Line = utf8;
    rig.line.Type(typed);
    EXPECT_EQ(rig.Input({.maxLength = 75}), -1);
    EXPECT_EQ(rig.s.InputText, utf8 ? "a\x81\xE1\xAB\xDB\xFE\x80z" : "az") << utf8;
    EXPECT_EQ(rig.SentHas("\x81") && rig.SentHas("\xE1"), utf8);  // echoed as typed
  }
}

// A caller's function key or arrow is a terminal's sequence, not typing:
// none of it lands in the answer or is echoed, however the reads split it.
TEST(GetInput, CallersKeySequencesAreNotTyped) {
  DoorRig rig;
  rig.line.Type("touch\x1b[15~");
  rig.line.TypeAt(rig.In(1), "\x1b[");
  rig.line.TypeAt(rig.In(1.05), "D\x1bOB x\r");
  EXPECT_EQ(rig.Input({.maxLength = 75, .prompt = ":", .row = Row(9), .col = Col(2)}), -1);
  EXPECT_EQ(rig.s.InputText, "touch x");
  EXPECT_EQ(rig.Row(9), " :touch x");
  for (const char* part : {"~", "OB", "[D"}) EXPECT_FALSE(rig.SentHas(part)) << part;
}

// A local keyboard that decodes UTF-8 types the letters CP437 has, as a
// UTF-8 caller does; one that hands over bytes types none above 127.
TEST(GetInput, LocalLettersAbove127FromAUtf8Keyboard) {
  for (bool letters : {false, true}) {
    DoorRig rig;
    rig.keys.letters = letters;
    rig.keys.TypeText("K\x94ln \xab\xff!\r");
    EXPECT_EQ(rig.Input({.maxLength = 75}), -1);
    EXPECT_EQ(rig.s.InputText, letters ? "K\x94ln \xab!" : "Kln !") << letters;
    EXPECT_EQ(rig.SentHas("\x94"), letters);  // echoed to the caller as typed
  }
}

TEST(GetInput, WrappedLinesShowOnTheScreen) {
  DoorRig rig;
  std::string text = Words(15);
  rig.line.Type(text);
  rig.line.TypeAt(rig.In(5), "\r");
  EXPECT_EQ(rig.Input({.maxLength = 200, .prompt = ":", .row = Row(9), .col = Col(1)}), -1);
  EXPECT_EQ(rig.Row(9), ":" + text.substr(0, 77));
  EXPECT_EQ(rig.Row(10), "word3 word4");
}

TEST(GetInput, BackspaceAcrossTheWrapErasesBothScreens) {
  DoorRig rig;
  std::string text = Words(15);
  rig.line.Type(text + std::string(20, '\b') + "XY\r");
  EXPECT_EQ(rig.Input({.maxLength = 200, .prompt = ":", .row = Row(9), .col = Col(1)}), -1);
  EXPECT_EQ(rig.Row(9), ":" + text.substr(0, 70) + "XY");
  EXPECT_EQ(rig.Row(10), "");
  EXPECT_EQ(Count(rig.line.sent, "\b \b"), 20);
}

// A plain terminal gets no positions: what it shows must still be the text
// that will be stored, the same rows as on the sysop's screen. Backspaces
// go back to the start of the row and no further (the row above is kept).
TEST(GetInput, PlainCallersScreenShowsTheStoredText) {
  const std::string text = Words(15);
  struct Case {
    std::string typed, answer;
  } cases[] = {
      {text + "end\r", text + "end"},
      {text + std::string(5, '\b') + "ab\r", text.substr(0, 85) + "ab"},
      {text + std::string(20, '\x7f') + "XY\r", text.substr(0, 78) + "XY"},
  };
  for (const Case& c : cases) {
    DoorRig rig;
    rig.s.AnsiMode = 0;
    rig.line.Type(c.typed);
    EXPECT_EQ(rig.Input({.maxLength = 200, .prompt = ":", .row = Row(9), .col = Col(1)}), -1);
    EXPECT_EQ(rig.s.InputText, c.answer);
    screen::Screen caller;  // the caller's terminal
    caller.Write(rig.line.sent);
    auto row = [&caller](int r) {
      std::string t = caller.RowText(Row(r));
      return t.substr(0, t.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(row(1), rig.Row(9)) << c.typed;
    EXPECT_EQ(row(2), rig.Row(10)) << c.typed;
    EXPECT_EQ(rig.Row(9) + " " + rig.Row(10), ":" + c.answer) << c.typed;
  }
}

TEST(GetInput, OneLongWordStaysOnItsLine) {
  DoorRig rig;
  rig.line.Type(std::string(85, 'w') + "\r");
  EXPECT_EQ(rig.Input({.maxLength = 200, .prompt = ":", .row = Row(9), .col = Col(1)}), -1);
  EXPECT_EQ(rig.Row(9), ":" + std::string(79, 'w'));
  EXPECT_EQ(rig.Row(10), "");
}

// A chat line has no length limit; the 20 wrapped lines it can keep end in
// a bell for the character that would need a 21st, not in an overflow.
TEST(GetInput, TwentyOneWrappedLinesAreRefused) {
  DoorRig rig;
  std::string text = Words(400);
  rig.line.Type(text + "\r");
  EXPECT_EQ(rig.Input({.autoReturn = true}), -1);
  EXPECT_LT(rig.s.InputText.size(), text.size());
  EXPECT_EQ(rig.s.InputText, text.substr(0, rig.s.InputText.size()));
  EXPECT_GT(Count(rig.line.sent, "\a"), 0);
}

TEST(GetInput, LocalKeyWinsAPassOverTheCaller) {
  DoorRig rig;
  rig.line.TypeAt(rig.In(1), "r");
  rig.keys.PressAt(rig.In(1), "l");
  EXPECT_EQ(rig.Input({.maxLength = 1, .autoReturn = true}), -1);
  EXPECT_EQ(rig.s.InputText, "l");
}

// A sysop's function key in the same pass as a caller's character is a
// sysop key; the character is the caller's, never the key's bytes.
TEST(GetInput, LocalFunctionKeyLeavesTheCallersCharacter) {
  DoorRig rig;
  rig.line.TypeAt(rig.In(1), "r");
  rig.keys.PressAt(rig.In(1), platform::ExtendedKey(platform::kHome));
  rig.line.TypeAt(rig.In(2), "\r");
  EXPECT_EQ(rig.Input({.maxLength = 2}), -1);
  EXPECT_EQ(rig.s.InputText, "r");
  EXPECT_EQ(rig.s.HelpShown, 1);
}

TEST(GetInput, EchoOffShowsNothing) {
  DoorRig rig;
  rig.line.Type("secret\r");
  EXPECT_EQ(rig.Input({.maxLength = 10, .echo = false}), -1);
  EXPECT_EQ(rig.s.InputText, "secret");
  EXPECT_FALSE(rig.SentHas("secret"));
}

// Waiting sleeps until input or the pass's next real deadline: the half
// minutes of the clock, the keyboard time-out, a re-open window of an idle
// serial port, the question's limit. Never once a second.
TEST(GetInput, WakesOnlyAtItsDeadlines) {
  struct Case {
    const char* name;
    bool remote;  // on a serial port, whose idle windows re-open it
    lintel::InputOptions o;
    std::vector<int> wakes;  // seconds after the start, 10:00:00.437
  } cases[] = {
      {"a three-minute question",
       false,
       {.maxLength = 1, .timeout = std::chrono::seconds{180}, .autoReturn = true},
       {30, 60, 90, 120, 150, 180, 181}},
      {"a pause prompt until the keyboard time-out",
       false,
       {.maxLength = 1, .autoReturn = true},
       {30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 301}},
      {"a serial caller's question",
       true,
       {.maxLength = 1, .timeout = std::chrono::seconds{120}, .autoReturn = true},
       {30, 50, 53, 56, 60, 90, 110, 113, 116, 120, 121}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRig rig;
    if (!c.remote) {
      rig.s.LocalMode = 1;
      rig.s.BaudRate = "LOCAL";
    }
    rig.clock.Advance(437);  // not on a second boundary
    std::vector<int> wakes;
    // The wakes of GetInput itself: not the re-open's delays (the port is
    // closed then), nor those of the way out after the time-out.
    rig.clock.trace = [&](const char* what) {
      if (std::string(what) == "woke" && rig.line.IsOpen() && wakes.size() < c.wakes.size())
        wakes.push_back(static_cast<int>(rig.clock.Millis() / 1000));
    };
    rig.Input(c.o);
    EXPECT_EQ(wakes, c.wakes);
  }
}

// One pass runs its steps in a fixed order, whenever the door wakes: the
// watchdogs (here the re-open of an idle serial port, 50 s after the last
// key), the half-minute refresh, the carrier check, the caller's byte, the
// sysop's key and its handler (Up: five minutes more, and a refresh). The
// pass is recorded from 10:01:28, two seconds before a half minute, which
// the re-open's delay reaches.
TEST(GetInput, APassRunsItsStepsInOrder) {
  DoorRig rig;
  rig.clock.Set(10, 0, 38);
  rig.Restart();
  const int64_t at = rig.In(50);
  rig.line.TypeAt(at, "x");
  rig.keys.PressAt(at, platform::ExtendedKey(platform::kUp));
  std::vector<std::string> log;
  // A refresh shows as MinutesLeft leaving the mark it was set to.
  auto note = [&](const char* what) {
    bool refreshed = rig.s.MinutesLeft != minutes(99);
    rig.s.MinutesLeft = minutes(99);
    if (rig.clock.Millis() < at || log.size() >= 13) return;
    if (refreshed) log.push_back("refresh");
    log.push_back(what);
  };
  rig.line.trace = note;
  rig.keys.trace = note;
  rig.clock.trace = [&](const char* what) {
    if (std::string(what) == "wait") note(what);
  };
  EXPECT_EQ(rig.Input({.maxLength = 5, .timeout = std::chrono::seconds{55}}), -1);
  EXPECT_EQ(rig.s.InputText, "-1");
  EXPECT_EQ(rig.s.TimeAdjust, minutes(-5));
  // The second pass: nothing to refresh; no byte waits, so the read looks
  // at the carrier once more.
  const std::vector<std::string> pass = {"close",   "wait",    "open", "carrier", "refresh",
                                         "carrier", "read",    "keys", "refresh", "carrier",
                                         "read",    "carrier", "keys"};
  EXPECT_EQ(log, pass);
}

TEST(GetInput, TerminateSignalEndsTheDoorWithoutFarewell) {
  DoorRig rig;
  platform::InstallSignalHandlers();
  std::raise(SIGTERM);
  EXPECT_EQ(rig.Input({.maxLength = 1, .autoReturn = true}), 0);
  platform::ResetSignalFlags();
  EXPECT_FALSE(rig.SentHas("Thank you"));
  EXPECT_FALSE(rig.line.IsOpen());
}

TEST(SetKeyCode, FirstBytePlus256TimesSecond) {
  DoorRig rig;
  lintel::SetKeyCode(rig.s, platform::ExtendedKey(platform::kF10));
  EXPECT_EQ(rig.s.KeyCode, 0x4400);
  lintel::SetKeyCode(rig.s, "\x1b");
  EXPECT_EQ(rig.s.KeyCode, 27);
  lintel::SetKeyCode(rig.s, "");
  EXPECT_EQ(rig.s.KeyCode, 0);
}

}  // namespace
