// The sysop's hand on what reaches the wall: the word filter (filter and
// filter_log in SCRAWL.INI) for a caller's line and for other boards'
// posts, and the boards whose posts are never taken (ibol_ignore). Without
// those settings nothing here reads or writes a file.
#pragma once

#include <optional>
#include <string>

#include "ibol/ftn.h"
#include "session/session.h"
#include "wall/moderation/filter.h"
#include "wall/moderation/ignore.h"

namespace wall {

using session::Session;

// The filter file the settings name, read now; nothing when none is named.
// A file that cannot be read is reported to the sysop (the local screen,
// LINTEL.ERR, standard error), and lines then go through unfiltered.
std::optional<WordFilter> LoadWordFilter(Session& s);

// The entry of filter that a wall line holds in its visible text (colour
// codes removed), or nothing.
std::optional<std::string> FilterMatch(Session& s, const WordFilter& filter,
                                       const std::string& line);

// A line kept off the wall, written to filter_log when that is set: the
// time, where the line came from, the line (UTF-8) and the entry it held.
// A log that cannot be written is reported like a filter file that cannot
// be read; the line stays off.
void LogFiltered(Session& s, const std::string& from, const std::string& line,
                 const std::string& entry);

// The caller's line of the add step checked: when it holds an entry of
// filter it is logged, the caller told, and true returned.
bool RefuseCallerLine(Session& s, const std::optional<WordFilter>& filter, const std::string& line);

// The boards ibol_ignore names; words that are no address are reported.
IgnoreList LoadIgnoreList(Session& s);

// What keeps other boards' posts off the wall, read once for a look at
// the message base.
struct PostCheck {
  IgnoreList ignore;
  std::optional<WordFilter> filter;
};
PostCheck LoadPostCheck(Session& s);

// Whether a post from another board may become the wall line line: not
// when its board is ignored, nor when the line holds an entry of the
// filter (then logged with the board's address, its name and the author).
enum class Verdict { kTaken, kIgnored, kFiltered };
Verdict CheckPost(Session& s, const PostCheck& check, const std::optional<ibol::Address>& board,
                  const std::string& boardName, const std::string& author, const std::string& line);

}  // namespace wall
