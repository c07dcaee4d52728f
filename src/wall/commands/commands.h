// The sysop's commands on the wall: scrawl --list CONFIG shows the ten
// lines, numbered as the wall shows them (1 the oldest, at the top), and
// scrawl --remove N CONFIG [TEXT] takes line N off. Both run in the
// installation, the current directory, as a visit does.
#pragma once

#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/session.h"

namespace wall {

// A line as the sysop's terminal shows it: CP437 as UTF-8 on a UTF-8
// terminal; else the bytes, with control characters (which a terminal
// would act on) shown as "?". Colour codes stay as typed.
std::string ShownText(std::string_view line, bool utf8);

// Whether the locale of the environment encodes text in UTF-8: the first
// of LC_ALL, LC_CTYPE and LANG that is set names it.
bool LocaleIsUtf8();

// The listing: one line per wall line, its number, the text, and for a
// line from another board that board's address in brackets. sources holds
// per line "local" (or nothing) or an address.
std::string ListText(const std::array<std::string, 10>& lines,
                     const std::array<std::string, 10>& sources, bool utf8);

// N of --remove: 1 to 10 in decimal, nothing else.
std::optional<int> LineNumber(std::string_view text);

// What a command without a caller reads of the installation, as a visit
// does: the board's name (line 2 of the configuration file at configPath)
// and SCRAWL.INI, whose problems go to err. False, with the file and the
// reason on err, when the configuration cannot be read: the command then
// runs outside an installation.
bool ReadInstallation(session::Session& s, const std::string& configPath, std::ostream& err);

// The commands themselves, from their arguments after the option
// (CONFIG; N CONFIG [TEXT]); they return the exit status: 0 done,
// 1 failed (or the wall moved), 2 misused.
int ListCommand(session::Session& s, const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err);
int RemoveCommand(session::Session& s, const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err);

}  // namespace wall
