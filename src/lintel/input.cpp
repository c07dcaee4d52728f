// The line input editor: the question, the input's mode in which the door
// waits, reading the caller's line and the local keyboard, editing the
// answer, and running the watchdogs and the sysop keys on every pass.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lintel/answer.h"
#include "lintel/input_state.h"
#include "lintel/lintel.h"
#include "platform/loop/clock.h"
#include "platform/loop/keyboard.h"
#include "platform/loop/signals.h"
#include "screen/screen.h"
#include "session/switches.h"
#include "terminal/display.h"
#include "terminal/geometry.h"
#include "terminal/helpers.h"
#include "terminal/screen_ops.h"
#include "terminal/serial.h"
#include "terminal/status.h"

namespace lintel {
namespace {

using platform::DaySeconds;
using terminal::ShowText;

// Lines the word wrap can keep; a line that would need one more is refused.
constexpr size_t kMaxWrapped = 20;

// True when key, compared byte by byte as unsigned values, is greater than
// the one-byte text b (a longer text with b as its prefix is greater).
bool Above(const std::string& key, unsigned char b) {
  if (key.empty()) return false;
  unsigned char first = static_cast<unsigned char>(key[0]);
  return first > b || (first == b && key.size() > 1);
}

// Backspace is 0x08 or DEL (0x7F): most terminals and telnet clients send
// DEL for the Backspace key, and it must never land in the answer.
bool IsBackspace(const std::string& key) { return key == "\b" || key == "\x7f"; }

bool Printable(const std::string& key) { return Above(key, 0x1F) && !Above(key, 0x7F); }

// A CP437 character from 0x80 to 0xFE.
bool Letter(const std::string& key) {
  return key.size() == 1 && Above(key, 0x7F) && key[0] != '\xFF';
}

// A letter above 127 that a UTF-8 line decoded from what the caller typed:
// a whole character, so no line noise. A CP437 line's bytes above 127
// cannot be told from noise and are never taken.
bool TypedLetter(const Session& s, const std::string& key) { return s.Utf8Line && Letter(key); }

// A letter above 127 from a local keyboard that decodes whole characters
// (a UTF-8 terminal's), as a UTF-8 caller types them.
bool LocalLetter(const Session& s, const std::string& key) {
  return s.dev.keyboard && s.dev.keyboard->TypesLetters() && Letter(key);
}

// The keys of one pass as the answer's one key: a backspace or ENTER from
// either side, else a character (the local one winning a tie), else none.
// Above 127 only letters a UTF-8 terminal typed, the caller's or the
// sysop's; control characters, an idle port and extended keys are none.
std::string PassKey(const Session& s, const std::string& remote, const std::string& local) {
  if (IsBackspace(remote) || IsBackspace(local)) return "\b";
  if (remote == "\r" || local == "\r") return "\r";
  if (!Above(remote, 0x1F) && !Above(local, 0x1F)) return "";
  if ((Above(local, 0x7F) && !LocalLetter(s, local)) ||
      (Above(remote, 0x7F) && !TypedLetter(s, remote)))
    return "";
  // Only a printable key is taken, so a sysop's control or function key
  // that meets a caller's character in the same pass never lands in the
  // answer.
  return Printable(local) || LocalLetter(s, local) ? local : remote;
}

// One GetInput call's answer on the screens: what each key did to the
// answer, echoed, wrapped and erased on both sides.
class Editor {
 public:
  Editor(Session& s, const InputOptions& o)
      : s_(s),
        answer_(s.InputText, o.maxLength, o.autoReturn),
        fg_(o.fg),
        bg_(o.bg),
        echo_(o.echo) {}

  void SetTypingColumn(screen::Col col) { typingCol_ = col; }
  // Edits with this pass's two keys; true when the answer is finished.
  bool Edit(const std::string& remote, const std::string& local);
  void Finish();

 private:
  bool Accept(const std::string& ch);
  bool WrapWouldOverflow(const std::string& ch) const;
  void Wrap();
  void Backspace();
  void Unwrap();
  void Bell() { ShowText(s_, "", {.beep = true, .newLine = false}); }
  // A caller on the plain track: no cursor positions reach the terminal.
  bool PlainCaller() const { return !session::IsLocal(s_) && !session::SendsAnsi(s_); }

  Session& s_;
  Answer answer_;
  int fg_, bg_;
  bool echo_;
  screen::Col typingCol_{1};
};

bool Editor::Edit(const std::string& remote, const std::string& local) {
  const std::string key = PassKey(s_, remote, local);
  if (key == "\b") {
    Backspace();
    return false;
  }
  if (key == "\r") return true;
  return !key.empty() && Accept(key);
}

// An accepted character; true when it ends the answer.
bool Editor::Accept(const std::string& ch) {
  s_.LastKeyTime = terminal::SecondsNow(s_);
  if (answer_.Full() || WrapWouldOverflow(ch)) {
    Bell();  // nothing added
    return false;
  }
  if (echo_ == 1) ShowText(s_, ch, {.fg = fg_, .bg = bg_, .newLine = false, .literal = true});
  const Answer::Effect e = answer_.Feed(ch, !PlainCaller());
  Wrap();
  return e.done;
}

// Whether echoing ch would reach column 80 and wrap a 21st line.
bool Editor::WrapWouldOverflow(const std::string& ch) const {
  if (echo_ != 1 || answer_.WrappedLines() < kMaxWrapped) return false;
  int col = std::clamp(s_.CursorCol, terminal::kLeftCol, terminal::kRightCol).Value();
  if (col + static_cast<int>(ch.size()) < 80) return false;
  return (s_.InputText + ch).find(' ') != std::string::npos;
}

// At column 80 the unfinished word moves to the next line.
void Editor::Wrap() {
  if (s_.CursorCol < terminal::kRightCol || !answer_.Wrap()) return;
  const std::string tail = s_.InputText;
  s_.CursorCol -= static_cast<int>(tail.size());
  // A plain terminal gets no position: backspaces take its cursor back
  // over the word, so that the blanks erase it from the end of the row.
  if (PlainCaller()) terminal::ComSendString(s_, std::string(tail.size(), '\b'));
  ShowText(s_, std::string(tail.size(), ' '),
           {.fg = fg_, .bg = bg_, .row = s_.CursorRow, .col = s_.CursorCol, .literal = true});
  ShowText(s_, tail,
           {.fg = fg_,
            .bg = bg_,
            .row = s_.CursorRow,
            .col = s_.CursorCol,
            .newLine = false,
            .literal = true});
}

void Editor::Backspace() {
  const Answer::Effect e = answer_.Feed("\b", !PlainCaller());
  if (e.erased) {
    if (session::DisplayShown(s_)) {
      terminal::LocalBackspace(s_, s_.CursorRow, s_.CursorCol);
    } else if (s_.CursorCol > terminal::kLeftCol) {
      --s_.CursorCol;
    } else if (s_.CursorRow > terminal::kTopRow) {
      --s_.CursorRow;
      s_.CursorCol = terminal::kRightCol;
    }
    if (!session::IsLocal(s_)) terminal::ComSendString(s_, "\b" + s_.SpaceChar + "\b");
    terminal::LocalLocate(s_, s_.CursorRow, s_.CursorCol);
    s_.dev.screen->ShowCursor(true);
  }
  if (e.unwrapped) Unwrap();
  if (e.bell) Bell();
}

// The last wrapped line is back to be edited: the cursor goes to its end.
void Editor::Unwrap() {
  screen::Col start = answer_.WrappedLines() == 0 ? typingCol_ : terminal::kLeftCol;
  s_.CursorCol = start + static_cast<int>(s_.InputText.size());
  --s_.CursorRow;
  ShowText(s_, "", {.row = s_.CursorRow, .col = s_.CursorCol, .newLine = false});
}

void Editor::Finish() {
  if (session::SkipsNewline(s_)) {
    session::SetSkipsNewline(s_, false);
  } else {
    terminal::NewLines(s_, 1);
  }
  s_.InputText = answer_.Whole();
}

// The caller's byte of this pass, or 0x00 when none waits or the byte is
// part of an escape sequence (a terminal's key or report, never a
// character); arrived tells whether a byte was read.
std::string RemoteKey(Session& s, bool& arrived) {
  int c = 0;
  if (terminal::ComCharReady(s)) {
    c = terminal::ComReadChar(s);
    arrived = true;
    if (s.CallerSequences.Skips(static_cast<char>(c), s.dev.clock->Time())) c = 0;
  }
  TakeCarrierEvent(s);
  return std::string(1, static_cast<char>(c));
}

// The two keys of one pass: the caller's byte (empty in a local session)
// and the local keyboard's key (empty when none waits).
struct PassKeys {
  std::string remote;
  std::string local;
  bool arrived = false;  // a byte or a key came: the next pass runs at once
};

PassKeys ReadKeys(Session& s) {
  PassKeys keys;
  if (!session::IsLocal(s)) {
    keys.remote = RemoteKey(s, keys.arrived);
    SetKeyCode(s, keys.remote);
  }
  if (s.dev.keyboard) keys.local = s.dev.keyboard->ReadKey();
  keys.arrived = keys.arrived || !keys.local.empty();
  return keys;
}

// The clock's side of one GetInput call: the watchdogs run on each pass,
// the status refresh at each half minute, and the answer's own time limit,
// which a sysop's chat or shell does not eat.
class InputWatch {
 public:
  InputWatch(Session& s, std::chrono::seconds timeout)
      : s_(s),
        start_(terminal::SecondsNow(s)),
        timeout_(timeout),
        limit_(std::chrono::abs(timeout)) {}

  void StartRefresh();
  DaySeconds Pass();
  void Pause(DaySeconds before);
  bool Expired(DaySeconds now) const;
  void Sleep(DaySeconds now);

 private:
  Session& s_;
  const DaySeconds start_;
  const std::chrono::seconds timeout_;
  const std::chrono::seconds limit_;
  std::chrono::seconds paused_{0};  // spent in the sysop's chat or shell
  StatusRefresh refresh_;
};

// No refresh has run at entry unless the call begins on a half minute.
void InputWatch::StartRefresh() {
  const DaySeconds entered = terminal::SecondsNow(s_);
  if (entered % StatusRefresh::HalfMinutes{1} != DaySeconds::zero()) refresh_.Skip(entered);
}

// The watchdogs of one pass, in their order: the time limits, the signals,
// the status refresh, the carrier. Returns the pass's time of day.
DaySeconds InputWatch::Pass() {
  CheckTime(s_, s_.LastKeyTime);
  // Signals end any session, a local one too; the line's own hang-up is
  // the carrier check below.
  if (platform::HangupReceived()) CarrierLost(s_);
  if (platform::TerminateReceived()) ExitDoor(s_, Farewell::kSkip);
  const DaySeconds now = terminal::SecondsNow(s_);
  refresh_.Run(s_, now);
  if (!session::IsLocal(s_) && terminal::ComCarrierLost(s_)) CarrierLost(s_);
  return now;
}

// The time since before, spent in the sysop's chat or shell, is left out
// of the answer's limit: the caller's interrupted line must still be
// there afterwards.
void InputWatch::Pause(DaySeconds before) {
  paused_ += platform::DaySpan(before, terminal::SecondsNow(s_));
}

// Counted across midnight, like the keyboard's idle time.
bool InputWatch::Expired(DaySeconds now) const {
  return timeout_ != timeout_.zero() && platform::DaySpan(start_, now) - paused_ > limit_;
}

// Asleep until something comes or the pass has work: the next half
// minute, a watchdog's second, the question's limit.
void InputWatch::Sleep(DaySeconds now) {
  const DayTimer refresh{refresh_.Next(now), "status refresh"};
  const DayTimer check{NextCheckTime(s_, s_.LastKeyTime), "watchdogs"};
  if (timeout_ == timeout_.zero()) return WaitForInput(s_, {refresh, check});
  const DaySeconds limitAt = platform::DayAfter(start_, paused_ + limit_ + std::chrono::seconds{1});
  WaitForInput(s_, {refresh, check, {limitAt, "question's limit"}});
}

// One answer being typed: the question's mode of the input. Each pass:
// the watchdogs, the two keys, the editing, the sysop's key, the answer's
// time limit; then asleep unless a key came. A sysop key that starts the
// chat or the shell leaves the pass there; the rest of it runs when they
// are done.
class Question : public InputMode {
 public:
  Question(Session& s, const InputOptions& o) : s_(s), o_(o) {}

  void Enter(InputState& state) override;
  Next Pass(InputState& state) override;
  Next Returned(InputState& state) override;

 private:
  Next SysopKey(InputState& state, const std::string& local);
  Next PassEnd();

  Session& s_;
  const InputOptions o_;
  std::optional<InputWatch> watch_;
  std::optional<Editor> editor_;
  DaySeconds now_{0};     // the pass's time of day
  DaySeconds before_{0};  // when the sysop's key came
  bool arrived_ = false;  // a byte or a key came: the next pass runs at once
};

void Question::Enter(InputState& /*state*/) {
  s_.InputText.clear();
  s_.InputTimedOut = false;
  s_.LastKeyTime = terminal::SecondsNow(s_);
  watch_.emplace(s_, o_.timeout);
  editor_.emplace(s_, o_);
  ShowText(s_, o_.prompt,
           {.fg = o_.fg, .bg = o_.bg, .row = o_.row, .col = o_.col, .newLine = false});
  editor_->SetTypingColumn(s_.CursorCol);
  watch_->StartRefresh();
}

InputMode::Next Question::Pass(InputState& state) {
  now_ = watch_->Pass();
  const PassKeys keys = ReadKeys(s_);
  if (editor_->Edit(keys.remote, keys.local)) {
    editor_->Finish();
    return Next::kDone;
  }
  arrived_ = keys.arrived;
  if (!keys.local.empty()) return SysopKey(state, keys.local);
  return PassEnd();
}

// Whatever the local key was, it goes to the sysop-key handler. The time
// a chat or shell takes is left out of the answer's limit.
InputMode::Next Question::SysopKey(InputState& state, const std::string& local) {
  s_.LastKeyTime = terminal::SecondsNow(s_);
  SetKeyCode(s_, local);
  before_ = terminal::SecondsNow(s_);
  switch (HandleSysopKey(s_)) {
    case SysopAction::kEnd:
      s_.InputText = s_.EscChar;
      return Next::kDone;
    case SysopAction::kChat:
      StartChat(state);
      return Next::kStay;
    case SysopAction::kShell:
      StartShell(state);
      return Next::kStay;
    case SysopAction::kNone:
      break;
  }
  return Returned(state);
}

InputMode::Next Question::Returned(InputState& /*state*/) {
  watch_->Pause(before_);
  return PassEnd();
}

InputMode::Next Question::PassEnd() {
  if (watch_->Expired(now_)) {
    s_.InputText = "-1";
    s_.InputTimedOut = true;  // apart from a caller who typed "-1"
    return Next::kDone;
  }
  if (!arrived_) watch_->Sleep(now_);
  return Next::kStay;
}

}  // namespace

void SetKeyCode(Session& s, const std::string& key) {
  int first = !key.empty() ? static_cast<unsigned char>(key[0]) : 0;
  int second = key.size() > 1 ? static_cast<unsigned char>(key[1]) : 0;
  s.KeyCode = static_cast<int16_t>(first + 256 * second);
}

void InputState::Ask(const InputOptions& o) { Push(std::make_unique<Question>(session(), o)); }

void GetInput(Session& s, const InputOptions& o) {
  InputState state(s);
  state.Ask(o);
  state.Run();
}

}  // namespace lintel
