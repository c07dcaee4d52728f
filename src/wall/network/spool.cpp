// The posts of lines added here, written to the echo area from the spool
// once the wall lock is let go, each exactly once: a post whose MSGID is
// already among the base's newest messages (a node killed between writing
// it and dropping it from the spool) is not written again.
#include <set>

#include "ibol/post.h"
#include "platform/base/errors.h"
#include "wall/network/network.h"
#include "wall/store/store.h"
#include "wall/store/store_files.h"

namespace wall {
namespace {

// How far back the base is searched for a post already written.
constexpr uint32_t kNewest = 256;

std::set<std::string> NewestMsgids(const ibol::JamBase& base) {
  std::set<std::string> ids;
  ibol::JamBase::Range r = base.Numbers();
  if (!r.exists || r.highest < r.first) return ids;
  uint32_t after = r.highest - r.first + 1 > kNewest ? r.highest - kNewest : 0;
  base.ScanBackward(after, r.highest, [&](const ibol::JamMessage& m) {
    if (!m.msgid.empty()) ids.insert(m.msgid);
    return true;
  });
  return ids;
}

// Writes the posts not yet in the base; returns the MSGIDs now in it. A
// failure stops the writing, with the reason in why.
std::vector<std::string> WritePosts(Session& s, const Network& net,
                                    const std::vector<SpooledPost>& spool, platform::Duration wait,
                                    std::string& why) {
  std::vector<std::string> done;
  try {
    ibol::JamBase base(net.jam, LockWait(s, wait));
    std::set<std::string> there = NewestMsgids(base);
    for (const SpooledPost& p : spool) {
      std::optional<ibol::Address> from = ibol::ParseAddress(p.address);
      if (from && !there.count(p.Msgid()))
        base.Append(ibol::PostMessage(p.author, p.board, p.text, *from, p.serial, p.written),
                    p.written);
      done.push_back(p.Msgid());  // a post without an address is dropped
    }
  } catch (const platform::RunError& e) {
    why = platform::Describe(e);
  }
  return done;
}

}  // namespace

void PostSpooled(Session& s, platform::Duration wait) {
  std::optional<Network> net = NetworkOf(s, false);
  if (!net) return;
  std::string why;
  try {
    std::vector<SpooledPost> spool = ReadSpool();
    if (spool.empty()) return;
    // Another node writing the spool's posts writes these too.
    LockFile poster(PosterLockPath());
    if (!poster.TryLock()) return;
    // Posts spooled by other nodes meanwhile are written in the same turn.
    for (spool = ReadSpool(); !spool.empty() && why.empty(); spool = ReadSpool()) {
      Change posted;
      posted.posted = WritePosts(s, *net, spool, wait, why);
      if (posted.posted.empty()) break;
      Commit(s, posted);
    }
  } catch (const platform::RunError& e) {
    why = platform::Describe(e);
  }
  if (!why.empty())
    NetworkNotice(s, "posts kept in " + SpoolPath() + " for the next chance: " + why);
}

}  // namespace wall
