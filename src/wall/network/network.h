// The inter-board wall: lines posted to other boards and taken from them
// through the FTN echo area the sysop names in SCRAWL.INI (ibol_jam,
// ibol_address, ibol_source). Without those settings nothing here touches a
// file, and the door behaves as a wall of its own.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "ibol/ftn.h"
#include "ibol/jam.h"
#include "platform/files/files.h"
#include "session/session.h"

namespace wall {

using session::Session;

// What the settings say, once checked.
struct Network {
  std::string jam;        // the JAM base, without an extension
  ibol::Address address;  // this board
  std::string source;     // the board's name in its posts
};

// The network of the settings; nothing when it is not set up. With report,
// settings that are there but incomplete or broken are reported (local
// screen, LINTEL.ERR) before nothing is returned.
std::optional<Network> NetworkOf(Session& s, bool report);

// Reports a failure of the network: the local screen (with a moment to read
// it when the sysop watches), LINTEL.ERR and standard error. The visit goes
// on.
void NetworkNotice(Session& s, const std::string& text);

// Waits for a JAM base that another program holds locked, on the session
// clock, up to wait, looking again every kLockRetry.
ibol::LockRetry LockWait(Session& s, platform::Duration wait);
inline constexpr platform::Duration kLockRetry{100};

// How long a visit waits for a base that a tosser holds before it leaves
// its posts in the spool for the next chance; --sync waits longer.
inline constexpr platform::Duration kPostWait{1000};
inline constexpr platform::Duration kSyncPostWait{10000};

struct PostOf;
// The post to be made of a line added here: nothing without the inter-board
// wall, or for a line with no words.
std::optional<PostOf> PostFor(Session& s, const std::string& line);

// Writes the posts of the spool (SCRAWL.OUT) to the echo area, after the
// wall lock is let go: each post whose MSGID is not among the base's newest
// messages is appended, and the posts that are in the base leave the spool
// through a commit. A base that stays locked past wait, is missing or
// full keeps the rest for the next chance (the next add, the next visit's
// start, --sync), reported as a network notice. One node writes at a time.
void PostSpooled(Session& s, platform::Duration wait);

// Adds the posts other boards made since the last look to the wall, under
// the wall lock, the bulletins rewritten once. Returns the number of lines
// added, or -1 after a failure it reported.
int ImportLines(Session& s);

// scrawl --sync CONFIG: ImportLines with no caller, for the host's event
// scheduler. Returns the exit status (0 done, 1 failed, 2 misused).
int SyncWall(Session& s, const std::string& configPath, std::ostream& out, std::ostream& err);

}  // namespace wall
