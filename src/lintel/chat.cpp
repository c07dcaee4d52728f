// The sysop's chat and shell as modes of the input, and the replay of the
// screen they interrupted.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "lintel/input_state.h"
#include "lintel/lintel.h"
#include "platform/console/shell.h"
#include "platform/loop/clock.h"
#include "screen/screen.h"
#include "session/clock_text.h"
#include "session/switches.h"
#include "terminal/display.h"
#include "terminal/geometry.h"
#include "terminal/helpers.h"
#include "terminal/screen_ops.h"
#include "terminal/serial.h"
#include "terminal/status.h"

namespace lintel {
namespace {

using terminal::ShowText;

// What an interrupted GetInput had: its screen, cursor and partial answer.
struct Interrupted {
  terminal::SavedScreen screen{};
  screen::Row row{1};
  screen::Col col{1};
  std::string input;
  bool skipNewline = false;  // a pause prompt's own line end, kept for it
};

Interrupted Interrupt(Session& s) {
  Interrupted was;
  terminal::SaveScreen(s, was.screen);
  was.row = s.CursorRow;
  was.col = s.CursorCol;
  was.input = s.InputText;
  // Set by an interrupted pause prompt for its own answer: the chat's
  // first line must still end, and the prompt must still not.
  was.skipNewline = session::SkipsNewline(s);
  session::SetSkipsNewline(s, false);
  return was;
}

// The caller's screen comes back and input goes on where it was.
void Resume(Session& s, const Interrupted& was) {
  ReplayScreen(s, was.screen);
  s.CursorRow = was.row;
  s.CursorCol = was.col;
  ShowText(s, "", {.row = s.CursorRow, .col = s.CursorCol, .newLine = false});
  s.InputText = was.input;
  session::SetSkipsNewline(s, was.skipNewline);
}

// The whole local screen cleared, outside the status-line framing.
void ClearWholeLocal(Session& s) {
  s.dev.screen->SetRegion(terminal::kTopRow, terminal::kStatusBottom);
  s.dev.screen->ClearAll();
}

// The console wraps as soon as a row's 80th cell is written, so a full
// row followed by a line end moves down twice and the region scrolls: the
// replayed rows land too high on the sysop's screen. The sysop's screen is
// where they came from, so its rows 1 to 23 are put back as they were.
void RestoreLocalRows(Session& s, const std::array<uint16_t, 2000>& saved) {
  if (!session::DisplayShown(s)) return;
  for (int row = 1; row <= 23; ++row)
    for (int col = 1; col <= 80; ++col) {
      uint16_t cell = saved[static_cast<size_t>((row - 1) * 80 + col - 1)];
      s.dev.screen->PutCell(screen::Row(row), screen::Col(col), static_cast<uint8_t>(cell & 0xFF),
                            static_cast<uint8_t>(cell >> 8));
    }
}

std::string HourMinute(Session& s) { return session::ClockText(s).substr(0, 5); }

// Both sides type into the same lines until the sysop presses ESC; the
// clock minutes of the chat are given back to the caller. Each line is a
// question of its own; the pause prompt comes after the last one.
class Chat : public InputMode {
 public:
  void Enter(InputState& state) override;
  Next Returned(InputState& state) override;

 private:
  void End(InputState& state);

  bool displayWas_ = false;
  Interrupted was_;
  int chatStart_ = 0;
  bool pausing_ = false;  // the chat is over; the pause prompt is on top
};

void Chat::Enter(InputState& state) {
  Session& s = state.session();
  displayWas_ = session::DisplayShown(s);
  session::SetDisplayShown(s, true);
  was_ = Interrupt(s);
  terminal::ClearScreen(s, 0);
  ShowText(s, "Sysop CHAT active at " + HourMinute(s), {.row = s.CursorRow, .col = s.CursorCol});
  chatStart_ = session::MinuteOfDay(s);
  session::SetInChat(s, true);
  s.CursorRow = screen::Row(3);
  s.CursorCol = terminal::kLeftCol;
  Returned(state);
}

// A line is done (the first time: the chat has begun): the next one, unless
// the sysop's ESC ended this one.
InputMode::Next Chat::Returned(InputState& state) {
  Session& s = state.session();
  if (pausing_) {
    Resume(s, was_);
    return Next::kDone;
  }
  terminal::LocalLocate(s, s.CursorRow, s.CursorCol);
  if (s.InputText == s.EscChar) {
    End(state);
  } else {
    state.Ask({.maxLength = 0, .fg = 10, .autoReturn = true});  // no length limit
  }
  return Next::kStay;
}

void Chat::End(InputState& state) {
  Session& s = state.session();
  s.InputText.clear();
  terminal::NewLines(s, 2);
  ShowText(s, "Sysop CHAT ended at " + HourMinute(s), {.row = s.CursorRow, .col = s.CursorCol});
  int chatEnd = session::MinuteOfDay(s);
  // Counted across midnight: a chat from 23:58 to 00:03 gives back five.
  const std::chrono::minutes credit =
      platform::DaySpan(std::chrono::minutes{chatStart_}, std::chrono::minutes{chatEnd});
  s.TimeAdjust = session::Within16(s.TimeAdjust - credit);
  terminal::StatusLine(s);
  session::SetInChat(s, false);
  session::SetDisplayShown(s, displayWas_);
  if (!session::DisplayShown(s)) {
    terminal::LocalColor(s, 7, 0);
    ClearWholeLocal(s);
  }
  pausing_ = true;
  state.Push(PressEnterMode());
}

// The sysop's command shell; nothing is watched while it runs and the
// minutes spent in it are not given back. The pause prompt comes after it.
class Shell : public InputMode {
 public:
  void Enter(InputState& state) override;
  Next Returned(InputState& state) override {
    Resume(state.session(), was_);
    return Next::kDone;
  }

 private:
  Interrupted was_;
};

void Shell::Enter(InputState& state) {
  Session& s = state.session();
  was_ = Interrupt(s);
  terminal::NewLines(s, 1);
  ShowText(s, "Sysop has exited to DOS ...", {.fg = 12});
  terminal::NewLines(s, 1);
  ClearWholeLocal(s);
  if (s.dev.shell) {
    terminal::ComPush(s);
    terminal::LocalPresent(s);
    s.dev.shell->Run();
  }
  s.dev.screen->ClearAll();
  s.LastKeyTime = terminal::SecondsNow(s);
  terminal::ClearScreen(s, 0);
  terminal::NewLines(s, 2);
  ShowText(s, "I'm back. Thanks for waiting!", {.fg = 11, .centre = true});
  state.Push(PressEnterMode());
}

}  // namespace

void StartChat(InputState& state) { state.Push(std::make_unique<Chat>()); }

void StartShell(InputState& state) { state.Push(std::make_unique<Shell>()); }

// Rows 1 to 23 of a saved screen, sent as runs of one colour each, as
// literal text: a "@" on the screen comes back as a "@".
void ReplayScreen(Session& s, const std::array<uint16_t, 2000>& saved) {
  terminal::ClearScreen(s, 0);
  struct Colours {
    int fg = 0, bg = 0;
    bool blink = false;
    bool operator==(const Colours&) const = default;
  };
  auto colours = [](uint16_t cell) {
    int fg = 0, bg = 0;
    terminal::UnpackAttr(fg, bg, static_cast<uint8_t>(cell >> 8));
    return Colours{fg & 15, bg, fg >= 16};
  };
  // Literal: the cells are what the screen showed, colour codes included.
  auto show = [&s](const std::string& text, const Colours& c, bool newLine) {
    ShowText(s, text,
             {.fg = c.fg, .bg = c.bg, .blink = c.blink, .newLine = newLine, .literal = true});
  };
  std::string run;
  Colours previous = colours(saved[0]);
  for (int row = 0; row < 23; ++row) {
    Colours current = previous;
    for (int col = 0; col < 80; ++col) {
      uint16_t cell = saved[static_cast<size_t>(row * 80 + col)];
      char ch = static_cast<char>(cell & 0xFF);
      current = colours(cell);
      if (current == previous) {
        run += ch;
      } else {
        show(run, previous, false);
        show(std::string(1, ch), current, false);
        run.clear();
      }
      previous = current;
    }
    show(run, current, row < 22);
    run.clear();
  }
  RestoreLocalRows(s, saved);
}

}  // namespace lintel
