// The wall's store: the one owner of every change of the wall. A change
// (lines added by a caller or taken from other boards, a line removed by
// the sysop, posts that reached the message base) is one commit: lock,
// read, change, render and sync every file of the table, rename them all,
// sweep leftovers. Callers waiting for the lock hand their change over and
// whoever holds it writes them all in one rewrite (group commit).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "session/session.h"
#include "wall/store/net_state.h"

namespace wall {

using session::Session;
using WallLines = std::array<std::string, 10>;

// SCRAWL.DTA: exactly ten lines, oldest first. Throws platform::RunError
// 53 (missing, or no regular file) or 62 (fewer than ten lines), with the
// file's full path and what is wrong with it.
WallLines ReadWall();
// The text of SCRAWL.DTA for ten lines: each ended by CR LF.
std::string WallText(const WallLines& wall);
void ShowWall(Session& s);

// Where each wall line came from, in the wall's order: kLocalSource or the
// posting board's FTN address.
inline constexpr const char* kLocalSource = "local";
using Sources = std::array<std::string, 10>;

// A post of a line added here, waiting in the spool for the message base.
struct SpooledPost {
  uint32_t serial = 0;   // the MSGID serial, given when the line is stored
  uint32_t written = 0;  // the time it was written, as JAM keeps it
  std::string address;   // this board, as the MSGID names it
  std::string author, board, text;
  std::string Msgid() const;  // "<address> <serial in hex>"
};

// A post to be made of a line: what the caller's door knows of it.
struct PostOf {
  uint32_t written = 0;
  std::string address, author, board, text;
};

// One line for the wall.
struct NewLine {
  std::string text;                   // as stored, colour codes and all
  std::string source = kLocalSource;  // kLocalSource or an FTN address
  std::string id;                     // an imported post's key (SCRAWL.IDS)
  std::optional<PostOf> post;         // a local line for other boards
};

// A change of the wall. Applied in this order: the line removed, the lines
// added (oldest first), the posts that reached the base dropped from the
// spool.
struct Change {
  std::vector<NewLine> add;
  int remove = 0;                   // 1 to 10: this wall line taken off
  std::string removeText;           // the line as the sysop saw it
  std::vector<std::string> posted;  // MSGIDs now in the base
  bool web = false;                 // the web files written, changed or not

  static Change Add(NewLine line);
  static Change Import(std::vector<NewLine> lines);
  static Change Remove(int n, std::string text);
  bool Empty() const { return add.empty() && remove == 0 && posted.empty() && !web; }
};

// What a file of the table is made from: a file is rewritten by a commit
// that changed its part.
enum class Part { kLines, kNet, kSpool, kWeb };

// An entry of SCRAWL.SRC or SCRAWL.OUT that was read back and left out:
// its file (rewritten without it, the old one kept aside) and why.
struct ReadFault {
  Part part;
  std::string path, why;
};

// What a commit reads, changes and writes.
struct WallState {
  WallLines lines;                 // SCRAWL.DTA, oldest first
  Sources sources;                 // SCRAWL.SRC
  NetState net;                    // SCRAWL.IDS
  std::vector<SpooledPost> spool;  // SCRAWL.OUT, oldest first
  int64_t written = 0;             // when the lines last changed, for the web files
  std::vector<ReadFault> faults;   // entries read back and left out
};

// A file of the table: its entry (how the journal names it), its name
// (found as the door finds its files) and how its bytes are made from the
// state.
struct StoreFile {
  std::string entry;
  std::string name;
  Part from;
  std::function<std::string(const WallState&)> render;
  int newMode = -1;  // the mode it is made with when new; -1: SCRAWL.DTA's
};

// The mode of a new file that others read as users of their own (hosts
// show the bulletins, web servers serve the web files): readable by all.
inline constexpr int kReadByAllMode = 0644;

// The table, in the order the files are put in place: SCRAWL.DTA (the
// record) and SCRAWL.SRC, the four bulletins, then the web files that
// SCRAWL.INI turns on; SCRAWL.IDS and SCRAWL.OUT.
std::vector<StoreFile> StoreTable(const Session& s);

// The web page and its JSON for a commit made now, as SCRAWL.INI names
// them; none when it names neither.
std::vector<StoreFile> WebStoreFiles(const Session& s);

// The state as the files hold it now. Throws RunError 53 or 62 for a
// missing or short SCRAWL.DTA.
WallState ReadState();

// The change applied to a state: lines rotated in (the oldest dropped),
// a removed line gone (an empty line comes in as the oldest), imported ids
// kept, posts spooled with their serials, posted ones dropped. Lines whose
// id is already kept are left out. Returns the parts that changed.
struct Changed {
  bool lines = false, net = false, spool = false, web = false;
};
Changed ApplyChange(WallState& state, const Change& change);

// What makes a change unfit for the wall, as a hand-over read back: a
// line or a text longer or with other bytes than a caller's line may
// have, a source that is neither kLocalSource, "unknown" nor an FTN
// address, a line number out of 1 to 10. Empty when it is fit.
std::string ChangeFault(const Change& change);

// A change that could not be stored: the failure as thrown, and where
// names the file and the reason for the sysop ("path: reason").
struct StoreFailure : platform::RunError {
  explicit StoreFailure(const platform::RunError& e);
  std::string where;
};

// A node that holds the wall lock and shows no progress for this long is
// given up on (a time-out, error 24).
inline constexpr platform::Duration kStall{10000};

// Commits a change: through the lock, or handed over to the node that holds
// it. Returns once the change is on the wall (and durable). Throws
// StoreFailure when it is not; nothing of the wall changed then. The wait
// ends like every wait on a hang-up or a terminating signal; a change
// handed over before is still stored by another node.
void Commit(Session& s, const Change& change);

// The wall's error handler for a line that could not be stored: the
// failure with its file and reason in LINTEL.ERR (and on standard error
// where that is not the caller's line), the local message and key, then the
// caller told "Your line could not be added to the wall." before the
// farewell, and exit status 1. Never returns.
[[noreturn]] void LineNotStored(Session& s, const StoreFailure& failure);

// At a visit's start: a commit that a killed node left half done is
// completed, changes handed over and not yet stored are stored, and
// leftover temporary files older than a minute are swept. Failures are
// left for the next commit to report.
void HealStore(Session& s);

}  // namespace wall
