// The door framework's session routines.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/errors.h"
#include "platform/loop/clock.h"
#include "screen/position.h"
#include "session/session.h"

namespace lintel {

using session::Session;

// Start-up: OS check, command line (s.CommandLine), configuration file,
// drop file, local screen, serial port. Ends the program on failure.
void StartDoor(Session& s);

// Probes the caller's terminal for ANSI (never turns AnsiMode off).
void DetectAnsi(Session& s);

// GetInput's parameters, named so that a call says what it asks for:
// GetInput(s, {.maxLength = 1, .timeout = std::chrono::seconds{180}, ...}).
struct InputOptions {
  int maxLength = 0;                 // longest answer; 0 with autoReturn: no limit
  std::chrono::seconds timeout{0};   // until the answer is "-1"; 0: none
  int fg = 15;                       // colours of the prompt and the echo
  int bg = 0;                        // and their background
  bool autoReturn = false;           // the answer ends by itself at maxLength
  std::string prompt{};              // shown first, colour codes interpreted
  std::optional<screen::Row> row{};  // where the prompt goes; none keeps CursorRow
  std::optional<screen::Col> col{};  // none keeps CursorCol
  bool echo = true;                  // accepted characters are shown
};

// The door's wait for an answer: a hot key, a line or a pause key, asked
// as the question of a new input state (input_state.h), in which the
// sysop's chat and shell run on top of it. The answer is left in InputText
// ("-1" after its time-out, which also sets InputTimedOut).
void GetInput(Session& s, const InputOptions& o);
// KeyCode := first byte + 256 x second byte of key.
void SetKeyCode(Session& s, const std::string& key);
// A wake-up at a time of day: when the clock's seconds since midnight
// first read at (tomorrow's when it has passed today), and what for.
struct DayTimer {
  platform::DaySeconds at;
  std::string_view what;
};
// Blocks in the door's loop until input may be waiting or the first of
// timers runs out; draws the local screen first.
void WaitForInput(Session& s, std::initializer_list<DayTimer> timers);

// The status lines' refresh at each half minute of the clock: it runs once
// in each half minute, at the first look from the half minute's first
// second on, so that a wake that comes late does not skip it.
class StatusRefresh {
 public:
  using HalfMinutes = std::chrono::duration<int64_t, std::ratio<30>>;
  // The half minute now falls in needs no refresh.
  void Skip(platform::DaySeconds now);
  // Redraws the status lines unless this half minute has them already.
  void Run(Session& s, platform::DaySeconds now);
  // The first second of the next half minute.
  platform::DaySeconds Next(platform::DaySeconds now) const;

 private:
  std::optional<HalfMinutes> done_;  // the half minute last refreshed
};

// Draws rows 1 to 23 of a saved screen again for the caller and locally.
void ReplayScreen(Session& s, const std::array<uint16_t, 2000>& saved);

// Watchdogs: keyboard time-out, time limit, port re-open.
void CheckTime(Session& s, platform::DaySeconds& keyTime);
// The time of day at which CheckTime on keyTime next has something to do
// (the keyboard time-out, a port re-open window).
platform::DaySeconds NextCheckTime(Session& s, platform::DaySeconds keyTime);
// What the caller's idle time asks of a pass of the watchdogs: whether an
// idle port (reopens: one that may be re-opened) is re-opened now, and
// the idle time at which a pass next has something to do.
struct IdlePlan {
  bool reopen;
  std::chrono::seconds next;
};
IdlePlan PlanIdle(std::chrono::seconds idle, bool reopens);
[[noreturn]] void CarrierLost(Session& s);
// The carrier loss a read posted (terminal::ComCharReady) ends the visit
// here, in the loop that read; nothing happens when none was posted.
void TakeCarrierEvent(Session& s);
// Leaves at once when terminal::LeavePending: a hang-up (SIGHUP or the
// line) through CarrierLost, SIGTERM or SIGINT through ExitDoor without the farewell, both
// with the drop file written back. Looks at the line first (LookAtLine), so
// that a wait outside the loop notices a hang-up. Returns when nothing asks
// to leave.
void LeaveIfPending(Session& s);

// What a wait the kernel does itself (the wall's lock, taken in slices)
// serves between its slices, as a turn of the loop that does not sleep:
// the line moves, the sysop's screen is drawn and the sysop's keys are read
// in (kept for the next GetInput, never acted on here), the status lines
// are redrawn at each half minute, and a hang-up or a signal ends the visit
// as LeaveIfPending does.
class KernelWait {
 public:
  explicit KernelWait(Session& s);
  void Serve();

 private:
  Session& s_;
  StatusRefresh refresh_;
};

// Notices for the sysop (a setting the door cannot use, a file it goes on
// without): on the local screen only, in yellow, each wrapped at word
// boundaries. In the local test the sysop is the caller too, so the pause
// prompt holds them until read, before the next screen draws over them;
// in any other visit they stand for two seconds while the sysop watches (a
// key ends that early), never waiting for a key.
void ShowNotices(Session& s, const std::vector<std::string>& notices);
// text in lines of at most width columns, broken at its blanks; a word
// longer than width is cut.
std::vector<std::string> WrapWords(const std::string& text, size_t width);

// Pause prompts; InputText holds the key that ended them.
void PressEnter(Session& s);
void PressEnterOrExit(Session& s);

struct ShowOptions {
  bool pauseAfter = false;  // PressEnter afterwards
  bool clearFirst = false;  // clear the screen first, else the cursor goes home
};

// Shows a screen file (name trimmed in place).
void ShowFile(Session& s, std::string& fileName, const ShowOptions& o = {});

// Whether the way out thanks the caller first.
enum class Farewell { kShow, kSkip };

// The only normal way out: the farewell texts when asked, write-back, port
// release, end of program (throws platform::ProgramEnd with the session's
// ExitStatus, 0 unless a line was lost).
[[noreturn]] void ExitDoor(Session& s, Farewell farewell);

using session::CommandLineItems;
// commandLine is the arguments joined by blanks. An argument with a blank
// that names an existing file as given (the configuration first, then the
// drop file) is that one path, blanks and all; the joined line still
// decides LOCAL and the IRQ.
CommandLineItems ReadCommandLine(const std::string& commandLine,
                                 const std::vector<std::string>& arguments = {});
// The session's command line read: at the first call of a visit, from
// CommandLine and Arguments, then kept.
const CommandLineItems& CommandItems(Session& s);
// Configuration line 1 as DropFilePath: trimmed, upper case, with the first
// %PCBDRIVE% and %PCBDIR% replaced from the environment.
std::string ExpandDropFilePath(const std::string& line);
// The same line as the sysop wrote it: trimmed, the tokens (in any case)
// replaced, not upper-cased.
std::string WrittenDropFilePath(const std::string& line);

// Reads SCRAWL.INI into s.Ini and the framework's keys into s.Settings;
// gives back what could not be used: lines, values, and keys that neither
// the framework nor s.ProgramSettingKeys names.
std::vector<std::string> LoadSettings(Session& s);

// The session routines' error trap: clears the local screen and reports
// the failure (ends the program).
[[noreturn]] void TrapError(Session& s, const platform::RunError& e);

// Text helpers: blanks trimmed at both ends; ASCII letters upper-cased.

}  // namespace lintel
