// The pause prompts: on line 23 and removed afterwards for an ANSI caller,
// a further line for a plain one. The key is not shown.
#include <memory>
#include <utility>

#include "lintel/input_state.h"
#include "lintel/lintel.h"
#include "session/switches.h"
#include "terminal/display.h"
#include "terminal/geometry.h"
#include "terminal/screen_ops.h"

namespace lintel {
namespace {

// A pause prompt as a mode: the prompt, its one-key answer as a question,
// then the cursor back where it was.
class Pause : public InputMode {
 public:
  Pause(const char* ansiText, const char* plainText) : ansiText_(ansiText), plainText_(plainText) {}

  void Enter(InputState& state) override;
  Next Returned(InputState& state) override;

 private:
  const char* ansiText_;
  const char* plainText_;
  screen::Row row_{1};
  screen::Col col_{1};
};

void Pause::Enter(InputState& state) {
  Session& s = state.session();
  if (s.CursorRow == terminal::kSessionBottom) {
    terminal::NewLines(s, 1);
  } else {
    terminal::ClearEol(s, terminal::kSessionBottom, terminal::kLeftCol, 0);
  }
  row_ = s.CursorRow;
  col_ = s.CursorCol;
  if (session::SendsAnsi(s)) {
    terminal::ShowText(s, ansiText_,
                       {.fg = 12,
                        .row = terminal::kSessionBottom,
                        .col = terminal::kLeftCol,
                        .newLine = false,
                        .centre = true});
  } else {
    if (s.CursorRow < terminal::kSessionBottom) terminal::NewLines(s, 1);
    terminal::ShowText(s, plainText_);
  }
  session::SetSkipsNewline(s, true);
  state.Ask({.maxLength = 1, .fg = 10, .autoReturn = true, .echo = false});
}

InputMode::Next Pause::Returned(InputState& state) {
  Session& s = state.session();
  if (session::SendsAnsi(s)) {
    terminal::ClearEol(s, terminal::kSessionBottom, terminal::kLeftCol, 0);
    s.CursorRow = row_;
    s.CursorCol = col_;
  }
  return Next::kDone;
}

std::unique_ptr<InputMode> PressEnterOrExitMode() {
  return std::make_unique<Pause>(" Press <%}ENTER}> to Continue or <%}E}> to Exit ",
                                 "                    Press <ENTER> to Continue or <E> to Exit");
}

void Run(Session& s, std::unique_ptr<InputMode> pause) {
  InputState state(s);
  state.Push(std::move(pause));
  state.Run();
}

}  // namespace

std::unique_ptr<InputMode> PressEnterMode() {
  return std::make_unique<Pause>(" Press <%}ENTER}> to Continue ",
                                 "                            Press <ENTER> to Continue ");
}

void PressEnter(Session& s) { Run(s, PressEnterMode()); }

void PressEnterOrExit(Session& s) { Run(s, PressEnterOrExitMode()); }

}  // namespace lintel
