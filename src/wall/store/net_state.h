// SCRAWL.IDS, the inter-board wall's record in the store: which posts the
// wall holds already, and the serial of this board's last post.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wall {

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
// The text of SCRAWL.IDS, written by the store's commit alone.
std::string NetStateText(const NetState& state);

}  // namespace wall
