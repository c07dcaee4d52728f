// The bulletins the store writes with every change of the wall's lines:
// ANSI, plain, @-code and RIPscrip forms of the ten lines.
#pragma once

#include <string>

#include "wall/store/store.h"

namespace wall {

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
