// The colour-code printer: every text the door shows goes through ShowText,
// which positions it, colours it, sends it to the caller and mirrors it on
// the local screen, keeping CursorRow and CursorCol.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/position.h"
#include "session/session.h"

namespace terminal {

using session::Session;

// The two halves of an ANSI colour sequence for a PC colour pair.
void MakeAnsiColor(const Session& s, int fg, int bg, std::string& fgPart, std::string& bgPart);

// ShowText's parameters after the text, named so that a call says what it
// changes: ShowText(s, text, {.fg = 12, .beep = true, .centre = true}).
enum class CaseMode { kAsIs, kUpper, kLower };  // of ASCII letters

struct TextOptions {
  int fg = 15;                          // base foreground colour
  int bg = 0;                           // base background colour
  bool blink = false;                   // the text outside coloured spans blinks
  bool beep = false;                    // a BEL to the caller after the text
  std::optional<screen::Row> row{};     // where to print; none keeps CursorRow
  std::optional<screen::Col> col{};     // where to print; none keeps CursorCol
  bool newLine = true;                  // end the line afterwards
  bool centre = false;                  // centre the visible text on the 80-column line
  CaseMode caseMode = CaseMode::kAsIs;  // letters as they are, upper or lower case
  // The text as it is: its colour codes shown, not read. The session's
  // LiteralText asks the same of the next call alone.
  bool literal = false;
};

// Prints text with the in-text colour codes.
void ShowText(Session& s, std::string text, const TextOptions& o = {});

// The visible text and the coloured text of one ShowText call, without
// sending anything (the colour pass alone); used by ShowText and tests.
struct Colored {
  std::string visible;
  std::string colored;
};
Colored ColorPass(const Session& s, std::string_view text, int fg, int bg, bool blink,
                  bool literal);

// A stretch of visible text in one colour, as a colour terminal shows it.
struct ColorRun {
  std::string text;
  int fg = 15, bg = 0;  // PC colour numbers
  bool blink = false;
  bool SameColor(const ColorRun& o) const { return fg == o.fg && bg == o.bg && blink == o.blink; }
};
// The visible text of text (codes applied, base colour fg on bg) cut where
// its colour changes, for a caller whose drop file grants colour; empty for
// an empty text.
std::vector<ColorRun> ColorRuns(std::string_view text, int fg, int bg);

// Output routing: to the caller when LocalMode = 0, to the local console
// device when DisplayOn = -1.
void SendToCaller(Session& s, std::string_view bytes);  // ComSendString
// The CONS: stream: bytes interpreted by the local screen at its cursor as
// the last write left it (callers that need a position locate first).
void WriteConsole(Session& s, std::string_view bytes);

}  // namespace terminal
