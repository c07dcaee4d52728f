// Taking other boards' posts onto the wall: the messages after this
// door's last-read record, newest first until the wall is full of them,
// added in arrival order under the wall lock; then the record moves on.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ibol/post.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "terminal/report.h"
#include "wall/network.h"
#include "wall/wall.h"

namespace wall {
namespace {

// The door's own last-read record in the base.
const char* const kReader = "Wall Scrawls";
const char* const kStateFile = "SCRAWL.IDS";
// A base seen for the first time is read back no further than this.
constexpr uint32_t kFirstLook = 1000;

// The post's identity: its MSGID, or for a post without one its board and
// words.
std::string Key(const ibol::Post& p) {
  if (!p.msgid.empty()) return p.msgid;
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", ibol::JamCrc(p.source + "\r" + p.author + "\r" + p.text));
  return "no-msgid " + std::string(crc);
}

bool FromElsewhere(const ibol::Post& p, const Network& net) {
  if (p.address) return !(*p.address == net.address);
  return p.source != net.source;
}

// The new posts worth a line, oldest first: at most a wall's worth.
std::vector<ibol::Post> NewPosts(const ibol::JamBase& base, uint32_t after, uint32_t upTo,
                                 const Network& net, const NetState& state) {
  std::vector<ibol::Post> posts;  // newest first
  base.ScanBackward(after, upTo, [&](const ibol::JamMessage& m) {
    std::optional<ibol::Post> p = ibol::ReadPost(m);
    if (!p || !FromElsewhere(*p, net) || state.Seen(Key(*p))) return true;
    // A post that came twice counts where it first arrived.
    std::erase_if(posts, [&](const ibol::Post& q) { return Key(q) == Key(*p); });
    posts.push_back(*p);
    return posts.size() < WallLines().size();
  });
  std::reverse(posts.begin(), posts.end());
  return posts;
}

void AddToWall(WallLines& wall, const std::string& line) {
  std::rotate(wall.begin(), wall.begin() + 1, wall.end());
  wall.back() = line;
}

int Import(Session& s, const Network& net) {
  ibol::JamBase base(net.jam, LockWait(s));
  ibol::JamBase::Range range = base.Numbers();
  if (!range.exists) return 0;  // the tosser makes it with the first post
  uint32_t last = base.LastRead(kReader);
  // A record past the end means the base was made anew: read it again;
  // the ids already on the wall keep doubles out.
  if (last > range.highest) last = range.first - 1;
  if (last == range.highest) return 0;
  if (last == 0 && range.highest - range.first + 1 > kFirstLook) last = range.highest - kFirstLook;

  WallLock lock(s);
  NetState state = ReadNetState();
  std::vector<ibol::Post> posts = NewPosts(base, last, range.highest, net, state);
  if (!posts.empty()) {
    WallLines wall = ReadWall();
    for (const ibol::Post& p : posts) {
      AddToWall(wall, ibol::SafeLine(p.text));
      state.Add(Key(p));
    }
    WriteBulletins(wall, platform::DirSync::kLater);
    WriteWall(wall, platform::DirSync::kLater);
    WriteNetState(state, platform::DirSync::kLater);
    platform::SyncDirectories({"BULL.BLT", "SCRAWL.DTA", kStateFile});
  }
  base.SetLastRead(kReader, range.highest);
  return static_cast<int>(posts.size());
}

}  // namespace

bool NetState::Seen(const std::string& id) const {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void NetState::Add(const std::string& id) {
  ids.push_back(id);
  if (ids.size() > kKeptIds) ids.erase(ids.begin(), ids.end() - kKeptIds);
}

NetState ReadNetState() {
  NetState state;
  if (!platform::FileExists(kStateFile)) return state;
  platform::TextReader in = platform::TextReader::Open(kStateFile);
  while (!in.AtEnd()) {
    std::string line = in.ReadLine();
    if (line.rfind("serial ", 0) == 0) {
      state.serial = static_cast<uint32_t>(std::strtoul(line.c_str() + 7, nullptr, 16));
    } else if (!line.empty()) {
      state.Add(line);
    }
  }
  return state;
}

void WriteNetState(const NetState& state, platform::DirSync dirSync) {
  char serial[9];
  std::snprintf(serial, sizeof serial, "%08x", state.serial);
  std::string data = "serial " + std::string(serial) + "\r\n";
  for (const std::string& id : state.ids) data += id + "\r\n";
  platform::ReplaceFile(kStateFile, data, dirSync);
}

int ImportLines(Session& s) {
  std::optional<Network> net = NetworkOf(s, true);
  if (!net) return 0;
  int added = -1;
  auto failed = platform::Trap(0, [&] { added = Import(s, *net); });
  if (failed) NetworkNotice(s, "no lines taken from other boards: " + platform::Describe(*failed));
  return added;
}

}  // namespace wall
