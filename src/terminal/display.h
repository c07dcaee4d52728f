// The colour-code printer: every text the door shows goes through ShowText,
// which positions it, colours it, sends it to the caller and mirrors it on
// the local screen, keeping CursorRow and CursorCol.
#pragma once

#include <string>
#include <string_view>

#include "lintel/session.h"

namespace terminal {

using lintel::Session;

// The two halves of an ANSI colour sequence for a PC colour pair.
void MakeAnsiColor(const Session& s, int fg, int bg, std::string& fgPart, std::string& bgPart);

// Prints text with the in-text colour codes. See the parameters' meanings
// at the definition.
void ShowText(Session& s, std::string text, int fg = 15, int bg = 0, int blink = 0, int beep = 0,
              int row = 0, int col = 0, int newLine = 1, int centre = 0, int caseMode = 0);

// The visible text and the coloured text of one ShowText call, without
// sending anything (the colour pass alone); used by ShowText and tests.
struct Colored {
  std::string visible;
  std::string colored;
};
Colored ColorPass(const Session& s, std::string_view text, int fg, int bg, int blink, bool literal);

// Output routing: to the caller when LocalMode = 0, to the local console
// device when DisplayOn = -1.
void SendToCaller(Session& s, std::string_view bytes);  // ComSendString
// The CONS: stream: bytes interpreted by the local screen at its cursor as
// the last write left it (callers that need a position locate first).
void WriteConsole(Session& s, std::string_view bytes);

}  // namespace terminal
