// Small machine services: waiting, files, the local screen's banner,
// backspace, attributes and snapshot.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/loop/clock.h"
#include "screen/attr.h"
#include "screen/position.h"
#include "session/session.h"

namespace terminal {

using session::Session;

// Seconds since midnight.
platform::DaySeconds SecondsNow(Session& s);

// One turn of the door's loop: draws the local screen, then waits until
// timer runs out on the session's clock (kNoTimer: no time of its own) or
// until the caller's line or the sysop's keyboard has something, the
// line's queued output moved, or a signal came. What came is kept for the
// next read of the line and of the keys.
void WaitTurn(Session& s, const platform::Timer& timer);
// A turn that does not sleep: what the caller's line has (bytes, a
// hang-up) is taken in. For waits outside the loop (the kernel's lock).
void LookAtLine(Session& s);
// Waits a time whose seconds are counted as 18 ticks of the PC clock's 18.2
// a second. Blocks without spinning; draws the local screen first. With
// keyEnds, a local key ends the wait early (the key is consumed). Ends
// early when LeavePending.
void Delay(Session& s, std::chrono::seconds time, bool keyEnds = false);
// Blocks until a local key is pressed (no time limit) and returns it. With
// no keyboard at all (headless), or when LeavePending, returns an empty
// text.
std::string WaitLocalKey(Session& s);
// True when the door must leave now: SIGHUP, SIGTERM or SIGINT arrived, or
// the remote caller's line hung up. Every wait ends on it: the loop's wait
// wakes on a hang-up and on a signal.
bool LeavePending(Session& s);

// True when the file exists and can be read.
bool FileExists(const std::string& name);
void GetDosVersion(int16_t& major, int16_t& minor);

using SavedScreen = std::array<uint16_t, 2000>;

// Large letters from the 8x8 PC font; set dots become fill in attribute.
void BigText(Session& s, const std::string& text, const std::string& fill, screen::Row row,
             screen::Col col, uint8_t attribute);
// Erases the cell before the local cursor; returns its row and column.
void LocalBackspace(Session& s, screen::Row& row, screen::Col& col);
// The attribute byte's packer, shared with the local screen.
using screen::PackAttr;
using screen::UnpackAttr;
void SaveScreen(Session& s, SavedScreen& buffer);

// Local screen writer (local-only messages): colour, position, text.
void LocalColor(Session& s, int fg, int bg);
void LocalLocate(Session& s, screen::Row row, screen::Col col);
void LocalPrint(Session& s, const std::string& text, bool lineEnd);
void LocalClear(Session& s);  // clears the scrolling region
void LocalBell(Session& s);
// Draws the screen model on the sysop's terminal, if there is one.
void LocalPresent(Session& s);

}  // namespace terminal
