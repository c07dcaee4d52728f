// The sysop's terminal when the door runs in one: its keyboard in raw mode,
// the local screen drawn on its alternate screen, and the shell key. The
// screen is drawn without ever blocking, so a terminal that stops reading
// costs frames, never the caller's visit.
#pragma once

#include <termios.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/console/shell.h"
#include "platform/console/tty_display.h"
#include "platform/loop/clock.h"
#include "platform/loop/fd.h"
#include "platform/loop/keyboard.h"

namespace platform {

// True when both descriptors are the same terminal device (so the caller
// line on standard I/O is not also taken as the sysop's terminal).
bool SameTerminal(int fdA, int fdB);

class SysopTerminal : public Keyboard, public Shell, public Display {
 public:
  // Takes over a terminal: raw non-blocking keys, and the alternate screen
  // from the first frame on, so a terminal that turns out to be the
  // caller's before then has been sent nothing. nullptr unless both
  // descriptors are terminals. The ESC timer runs on clock (the system's
  // when null).
  static std::unique_ptr<SysopTerminal> Attach(int inFd, int outFd, Clock* clock = nullptr);
  // Puts back every attached terminal; for atexit and fatal-signal paths
  // (uses only async-signal-safe calls).
  static void RestoreAll();

  SysopTerminal(const SysopTerminal&) = delete;
  SysopTerminal& operator=(const SysopTerminal&) = delete;
  ~SysopTerminal() override;

  Display& display() { return *this; }
  // Display: the first frame enters the alternate screen.
  void Present(const screen::Screen& screen) override;
  int WaitingFd() const override { return display_.WaitingFd(); }
  void SendWaiting(const WatchSet& found) override { display_.SendWaiting(found); }
  // Leaves the alternate screen, shows the cursor, resets colours and
  // restores the terminal settings. Safe to call more than once.
  void Restore();

  // Keyboard: one decoded key or empty; a lone ESC is settled after 50 ms.
  std::string ReadKey() override;
  int Fd() const override { return inFd_; }
  TimePoint SettlesAt() const override;
  // Keys are decoded as UTF-8, as the screen is drawn in it.
  bool TypesLetters() const override { return true; }
  // Watched while there is room for keys; reads the bytes that came.
  void Watches(WatchSet& set) override;
  void Service(const WatchSet& found) override;

  // Shell: runs $SHELL (else /bin/sh) in cooked mode, then takes over the
  // terminal again and has the next frame redrawn whole.
  void Run() override;

 private:
  SysopTerminal(int inFd, int outFd, const termios& saved, Clock* clock);
  TimePoint Now() const { return clock_ ? clock_->Time() : MonotonicNow(); }
  void Enter();
  bool ReadAvailable();
  void Leave();

  int inFd_;
  Clock* clock_;
  int outFd_;  // the host's descriptor, handed to the shell as it is
  termios saved_;
  OwnedFd drawFd_;                // the non-blocking descriptor frames are drawn on
  int outFlags_;                  // outFd's flags when there is no drawFd; else -1
  volatile bool active_ = false;  // raw mode is on, and the alternate screen once shown
  volatile bool shown_ = false;   // a frame has been drawn: the alternate screen is in use
  bool gone_ = false;             // the terminal hung up: no more keys
  TtyDisplay display_;
  std::string pending_;                // bytes read, not yet decoded
  Timer escTimer_{kEndOfTime, "ESC"};  // settles an unfinished sequence
};

}  // namespace platform
