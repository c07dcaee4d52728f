// The key decoder over any bytes, read the way the keyboard reads them:
// every answer must consume what it says, within the buffer, and once the
// ESC timer settles the buffer nothing may stay partial.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "doubles.h"
#include "platform/console/keydecode.h"

namespace {

using fuzzing::Check;

// Decodes buf until it is empty or (unless final) the rest is partial.
void Drain(std::string& buf, bool final) {
  using platform::KeyMatch;
  while (!buf.empty()) {
    platform::KeyDecode d = platform::DecodeKey(buf, final);
    if (d.match == KeyMatch::kPartial) {
      Check(!final && d.length == 0);
      return;
    }
    Check(d.length >= 1 && d.length <= buf.size());
    if (d.match == KeyMatch::kFound) {
      Check(d.key.size() == 1 || (d.key.size() == 2 && d.key[0] == '\0'));
    }
    buf.erase(0, d.length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string buf;
  // The bytes arrive in reads of 1 to 8 bytes, the first byte choosing.
  size_t step = size ? data[0] % 8 + 1 : 1;
  for (size_t i = 0; i < size; i += step) {
    buf.append(reinterpret_cast<const char*>(data) + i, std::min(step, size - i));
    Drain(buf, false);
  }
  Drain(buf, true);
  Check(buf.empty());
  return 0;
}
