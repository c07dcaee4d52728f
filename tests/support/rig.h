// A session wired to the test doubles of fakes.h.
#pragma once

#include <functional>

#include "screen/screen.h"
#include "session/session.h"
#include "support/fakes.h"

namespace fakes {

// A session wired to the fakes, with the usual start values of a remote
// ANSI caller (LocalMode 0, DisplayOn -1, AnsiMode -1, GraphicsMode -1,
// cursor at 1,1, port open). Tests change what they need.
struct Rig {
  FakeClock clock;
  FakeLine line{clock};
  FakeKeyboard keys{clock};
  FakeShell shell;
  screen::Screen screen;
  session::Session s;
  Rig();
  // Runs fn and returns the exit status when it ends the program, or -1
  // when fn returned normally.
  int Run(const std::function<void()>& fn);
};

}  // namespace fakes
