// Decoding the sysop's terminal's key sequences into the PC forms of the
// keyboard (keyboard.h, pc_keys.h), on a byte buffer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum class KeyMatch { kFound, kPartial, kNotFound };
struct KeyDecode {
  KeyMatch match;
  std::string key;  // the PC form when found
  size_t length;    // bytes consumed when found or not found
};
// Decodes the start of buf. With final set (the ESC timer ran out), a
// partial sequence is settled: a lone ESC is ESC. The terminal speaks
// UTF-8: a character comes as its CP437 byte, and a byte above 127 that
// starts no whole character is dropped.
KeyDecode DecodeKey(std::string_view buf, bool final);

}  // namespace platform
