// What the door leaves behind when it ends. One line on standard error for
// each failure it reports, so that a host running the door headless keeps
// a trace of it: never written when standard error is the caller's line (a
// host that gives the door one pseudo-terminal for all three), held back
// while the sysop's terminal shows the door on the same terminal, and
// written once it is given back. And the sysop's last screen, written on
// the terminal's own screen once the door has left its alternate screen.
#pragma once

#include <functional>
#include <string>

#include "screen/screen.h"

namespace platform {

enum class StderrUse {
  kWrite,  // write each line at once
  kHold,   // keep the lines until FlushHeldStderr
  kNever,  // standard error is the caller's line
};
void SetStderrUse(StderrUse use);
// The use, decided by decide when the first line comes: a visit that
// fails at nothing never looks at what standard error is.
void SetStderrUseLater(std::function<StderrUse()> decide);

// Writes (or holds) text and a line end; does nothing with kNever or when
// standard error is the same terminal, pipe or socket as lineFd (>= 0).
void NoteOnStderr(const std::string& text, int lineFd = -1);
// Writes the held lines, once.
void FlushHeldStderr();

// True when both descriptors reach the same terminal, pipe, socket or file.
bool SameEndpoint(int fdA, int fdB);
// True when fd is the terminal device at path.
bool IsDevice(int fd, const std::string& path);

// Writes the screen's text (UTF-8, trailing blanks and blank rows at the
// end left out) to fd; nothing when the screen is blank.
void LeaveScreenText(int fd, const screen::Screen& screen);

}  // namespace platform
