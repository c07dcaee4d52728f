// The UTF-8 filter over any bytes from the network. The first byte picks a
// split; the rest is what the caller's terminal sent. Read whole, in two
// pieces or a byte at a time, the door must read the same bytes; every
// ASCII byte comes through in order and every other byte read is the CP437
// form of a whole character. The door's CP437 bytes sent and read back come
// through unchanged, and a filter switched off changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "doubles.h"
#include "platform/lines/utf8_filter.h"

namespace {

using fuzzing::Check;
using fuzzing::SentWholeAndCut;

std::string Incoming(std::string_view bytes, size_t split) {
  platform::Utf8Filter f;
  f.SetUtf8(true);
  std::string in, reply;
  f.Incoming(bytes.substr(0, split), in, reply);
  f.Incoming(bytes.substr(split), in, reply);
  Check(reply.empty());
  return in;
}

std::string IncomingByteByByte(std::string_view bytes) {
  platform::Utf8Filter f;
  f.SetUtf8(true);
  std::string in, reply;
  for (size_t i = 0; i < bytes.size(); ++i) f.Incoming(bytes.substr(i, 1), in, reply);
  return in;
}

std::string Ascii(std::string_view bytes) {
  std::string out;
  for (char c : bytes)
    if (static_cast<unsigned char>(c) < 0x80) out += c;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  auto [bytes, split] = fuzzing::CutOf(data, size);

  std::string whole = Incoming(bytes, bytes.size());
  Check(whole == Incoming(bytes, split));
  Check(whole == IncomingByteByByte(bytes));
  Check(Ascii(whole) == Ascii(bytes));
  Check(whole.size() <= bytes.size());

  // Sending: the same however the bytes are cut, and read back whole.
  platform::Utf8Filter f;
  f.SetUtf8(true);
  std::string sent = SentWholeAndCut(f, bytes, split);
  Check(Incoming(sent, split * sent.size() / (bytes.size() + 1)) == bytes);

  // Switched off, bytes pass both ways as they are.
  platform::Utf8Filter off;
  std::string out, in, reply;
  off.Outgoing(bytes, out);
  off.Incoming(bytes, in, reply);
  Check(out == bytes && in == bytes && off.PassesThrough());
  return 0;
}
