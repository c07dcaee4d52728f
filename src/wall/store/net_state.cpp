// SCRAWL.IDS read and written: the serial on the first line, then one
// id a line, each ended by CR LF.
#include "wall/store/net_state.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/base/text.h"
#include "platform/files/files.h"

namespace wall {
namespace {

const char* const kStateFile = "SCRAWL.IDS";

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
  std::optional<std::string> text = platform::ReadOwnFileIfThere(kStateFile);
  if (!text) return state;
  platform::TextReader in(std::move(*text));
  // The serial is the first line's alone: an id can never be read as one.
  for (bool first = true; !in.AtEnd(); first = false) {
    std::string line = in.ReadLine();
    if (first && line.rfind("serial ", 0) == 0) {
      state.serial = static_cast<uint32_t>(std::strtoul(line.c_str() + 7, nullptr, 16));
    } else if (!line.empty()) {
      state.Add(line);
    }
  }
  return state;
}

std::string NetStateText(const NetState& state) {
  std::string data = "serial " + platform::Hex8(state.serial) + "\r\n";
  for (const std::string& id : state.ids) data += id + "\r\n";
  return data;
}

}  // namespace wall
