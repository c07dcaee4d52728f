// Wall Scrawls: the door program on top of the framework.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/base/errors.h"
#include "platform/files/files.h"
#include "session/session.h"

namespace wall {

using session::Session;
using WallLines = std::array<std::string, 10>;

// One whole visit, start to end; returns only by exception.
void RunDoor(Session& s);

// SCRAWL.DTA: exactly ten lines, oldest first. Throws platform::RunError
// 53 (missing, or no regular file) or 62 (fewer than ten lines), with the
// file's full path and what is wrong with it.
WallLines ReadWall();
// The text of SCRAWL.DTA for ten lines: each ended by CR LF.
std::string WallText(const WallLines& wall);
void ShowWall(Session& s);

// The wall's error handler: the local message for the failure, a local
// key, then the normal exit, with status 1. Never returns.
[[noreturn]] void WallError(Session& s, const platform::RunError& e);

// The add step: entry screen, ruler, line entry, bulletins, rotation.
void AddLine(Session& s, bool ansiTrack);

// The RIPscrip credit texts of BULLR.BLT.
extern const char* const kAuthorCredit;
extern const char* const kMakerCredit;

// A caller's text made safe for the host: an action macro (HANGUP, EXEC,
// EXEC_XTRN, INCLUDE, MENU, TYPE between "@"s) gets a blank after its "@".
std::string DefuseMacros(const std::string& text);
// A caller's text made safe inside a RIPscrip command: "\", "|" and "!"
// get a backslash in front, and "<>" (the button field separator) becomes
// "< >".
std::string RipEscape(const std::string& text);

// The four bulletins for a wall (oldest first, the new line last).
struct Bulletins {
  std::string ansi, plain, atCodes, rip;  // BULLG, BULL, BULL@, BULLR
};
Bulletins BuildBulletins(const WallLines& wall);

}  // namespace wall
