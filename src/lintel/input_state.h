// The input as one state machine fed by the loop's passes: a stack of
// modes whose top one takes the passes. A question (the answer being
// typed) is the mode that reads the keys; the sysop's chat and shell, and
// the pause prompt after them, are modes a sysop key starts on top of the
// question it interrupted. When a mode is done, the one below goes on
// where it was: nothing calls back into GetInput.
#pragma once

#include <memory>
#include <vector>

#include "lintel/lintel.h"

namespace lintel {

class InputState;

class InputMode {
 public:
  enum class Next { kStay, kDone };

  InputMode() = default;
  InputMode(const InputMode&) = delete;
  InputMode& operator=(const InputMode&) = delete;
  virtual ~InputMode() = default;

  // Runs as the mode becomes the current one.
  virtual void Enter(InputState& state) = 0;
  // One pass of the loop with this mode on top: only a question reads keys,
  // so a mode that is no question always has one above it while it stays.
  virtual Next Pass(InputState& /*state*/) { return Next::kStay; }
  // The mode this one started is done; this one goes on. A mode that
  // starts another one stays.
  virtual Next Returned(InputState& state) = 0;
};

class InputState {
 public:
  explicit InputState(Session& s) : s_(s) {}

  Session& session() { return s_; }
  // mode becomes the current one; its Enter runs now.
  void Push(std::unique_ptr<InputMode> mode);
  // A question on top: the answer to o, left in InputText as GetInput says.
  void Ask(const InputOptions& o);
  // The passes, until every mode is done.
  void Run();

 private:
  Session& s_;
  std::vector<std::unique_ptr<InputMode>> modes_;
};

// What a sysop key asks of the question it came in: nothing more, the chat
// or the shell to start on top of it, or (ESC during a chat) its end with
// the ESC as its answer.
enum class SysopAction { kNone, kChat, kShell, kEnd };

// The sysop-key handler for the local key in KeyCode; a key that changes a
// switch or the caller's record does it here.
SysopAction HandleSysopKey(Session& s);

// The chat (F10) and the shell (F5), started on top of the current
// question: both end with the pause prompt, then give back the screen,
// cursor and partial answer they interrupted.
void StartChat(InputState& state);
void StartShell(InputState& state);
// "Press <ENTER> to Continue" as a mode of its own.
std::unique_ptr<InputMode> PressEnterMode();

}  // namespace lintel
