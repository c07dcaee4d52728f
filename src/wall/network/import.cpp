// Taking other boards' posts onto the wall: the messages after this
// door's last-read record, newest first until the wall is full of them,
// committed to the store in arrival order; then the record moves on.
#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "ibol/post.h"
#include "platform/base/errors.h"
#include "platform/base/text.h"
#include "platform/files/files.h"
#include "terminal/report.h"
#include "wall/moderation/moderation.h"
#include "wall/network/network.h"
#include "wall/store/net_state.h"
#include "wall/store/store.h"

namespace wall {
namespace {

// The door's own last-read record in the base.
const char* const kReader = "Wall Scrawls";
// One look reads no further back than this, whatever the last-read record
// says: older messages are past any wall of ten.
constexpr uint32_t kMostRead = 1000;

// The post's identity: its MSGID, or for a post without one its board and
// words.
std::string Key(const ibol::Post& p) {
  if (!p.msgid.empty()) return p.msgid;
  return "no-msgid " + platform::Hex8(ibol::JamCrc(p.source + "\r" + p.author + "\r" + p.text));
}

// Whether a post joins the wall as line (its text made safe): it has
// words, it is not this board's own (told by its address alone: a post
// with none is taken), and it is not on the wall already. Every "is this
// post taken" rule belongs here.
bool Taken(const ibol::Post& p, const std::string& line, const Network& net,
           const NetState& state) {
  if (line.empty()) return false;
  if (p.address && *p.address == net.address) return false;
  return !state.Seen(Key(p));
}

// Where an imported line came from: the posting board's address.
std::string SourceOf(const std::optional<ibol::Address>& address) {
  return address ? ibol::FormatAddress(*address) : "unknown";
}

struct Found {
  std::string key, line, source;
};

// What one look found: the new lines, oldest first (at most a wall's
// worth), how many messages were broken, and how many posts the sysop's
// filter and ignore list kept off.
struct Look {
  std::vector<Found> lines;
  uint32_t broken = 0, filtered = 0, ignored = 0;
};

Look NewLines(Session& s, const ibol::JamBase& base, uint32_t after, uint32_t upTo,
              const Network& net, const NetState& state, const PostCheck& check) {
  Look look;  // newest first until reversed
  look.broken = base.ScanBackward(after, upTo, [&](const ibol::JamMessage& m) {
    std::optional<ibol::Post> p = ibol::ReadPost(m);
    if (!p) return true;
    std::string line = ibol::SafeLine(p->text);
    if (!Taken(*p, line, net, state)) return true;
    Verdict verdict = CheckPost(s, check, p->address, p->source, p->author, line);
    look.filtered += verdict == Verdict::kFiltered;
    look.ignored += verdict == Verdict::kIgnored;
    if (verdict != Verdict::kTaken) return true;
    // A post that came twice counts where it first arrived.
    std::string key = Key(*p);
    std::erase_if(look.lines, [&](const Found& q) { return q.key == key; });
    look.lines.push_back({key, line, SourceOf(p->address)});
    return look.lines.size() < WallLines().size();
  });
  std::reverse(look.lines.begin(), look.lines.end());
  return look;
}

// The "Inter-board wall:" line for the posts the sysop kept off.
void ReportKeptOff(Session& s, uint32_t filtered, uint32_t ignored) {
  if (filtered == 0 && ignored == 0) return;
  auto posts = [](uint32_t n) { return std::to_string(n) + (n == 1 ? " post" : " posts"); };
  std::string text = "not taken: ";
  if (filtered > 0) text += posts(filtered) + " filtered";
  if (filtered > 0 && ignored > 0) text += ", ";
  if (ignored > 0) text += posts(ignored) + " from ignored boards";
  NetworkNotice(s, text);
}

int Import(Session& s, const Network& net) {
  ibol::JamBase base(net.jam, LockWait(s, kStall));
  ibol::JamBase::Range range = base.Numbers();
  // A mistyped ibol_jam reads as a base with nothing new: the sysop is told
  // instead, though the tosser or this board's first post may make it yet.
  if (!range.exists)
    throw ibol::JamError(platform::ErrorCode::kFileNotFound, base.HeaderFile(),
                         "no such base (ibol_jam)", ENOENT);
  uint32_t last = base.LastRead(kReader);
  // A record past the end means the base was made anew: read it again;
  // the ids already on the wall keep doubles out.
  if (last > range.highest) last = range.first - 1;
  if (last == range.highest) return 0;
  if (range.highest - last > kMostRead) last = range.highest - kMostRead;

  PostCheck check = LoadPostCheck(s);
  // The base is read before the wall lock is taken; the commit leaves out
  // posts another node took meanwhile, by their ids.
  Look look = NewLines(s, base, last, range.highest, net, ReadNetState(), check);
  if (!look.lines.empty()) {
    std::vector<NewLine> lines;
    for (const Found& f : look.lines) lines.push_back({f.line, f.source, f.key, std::nullopt});
    Commit(s, Change::Import(std::move(lines)));
  }
  base.SetLastRead(kReader, range.highest);
  if (look.broken > 0)
    NetworkNotice(s, std::to_string(look.broken) +
                         (look.broken == 1 ? " broken message" : " broken messages") + " in " +
                         net.jam + " skipped");
  ReportKeptOff(s, look.filtered, look.ignored);
  return static_cast<int>(look.lines.size());
}

}  // namespace

int ImportLines(Session& s) {
  std::optional<Network> net = NetworkOf(s, true);
  if (!net) return 0;
  int added = -1;
  auto failed = platform::Trap(0, [&] { added = Import(s, *net); });
  if (failed) NetworkNotice(s, "no lines taken from other boards: " + platform::Describe(*failed));
  return added;
}

}  // namespace wall
