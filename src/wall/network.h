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
#include "platform/files.h"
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
// clock, for as long as the wall lock would wait.
ibol::LockRetry LockWait(Session& s);

// Posts the line just added (the wall lock is held) to the echo area.
void ExportLine(Session& s, const std::string& line);

// Adds the posts other boards made since the last look to the wall, under
// the wall lock, the bulletins rewritten once. Returns the number of lines
// added, or -1 after a failure it reported.
int ImportLines(Session& s);

// scrawl --sync CONFIG: ImportLines with no caller, for the host's event
// scheduler. Returns the exit status (0 done, 1 failed, 2 misused).
int SyncWall(Session& s, const std::string& configPath, std::ostream& out, std::ostream& err);

// SCRAWL.IDS: the MSGID serial last used for a post of this board, and the
// ids of the posts already on the wall (newest last, at most kKeptIds).
struct NetState {
  static constexpr size_t kKeptIds = 1000;
  uint32_t serial = 0;
  std::vector<std::string> ids;
  bool Seen(const std::string& id) const;
  void Add(const std::string& id);
};
NetState ReadNetState();
void WriteNetState(const NetState& state, platform::DirSync dirSync = platform::DirSync::kEach);

}  // namespace wall
