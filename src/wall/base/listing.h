// The wall's lines as the sysop's console shows them: the text of a line,
// the numbered listing, and a line's number as the sysop types it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace wall
