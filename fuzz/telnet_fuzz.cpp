// The telnet filter over any bytes from the network. The first byte picks
// a split; the rest is what the socket delivered. Read whole, in two pieces
// or a byte at a time, the door must read the same bytes; the door's bytes
// sent and read back must come through with only the end-of-line forms
// CR NUL and CR LF turned to CR.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "doubles.h"
#include "platform/lines/telnet.h"

namespace {

using fuzzing::Check;
using fuzzing::SentWholeAndCut;

struct Read {
  std::string in, reply;
};

Read Incoming(std::string_view bytes, size_t split) {
  platform::TelnetFilter f;
  Read r;
  f.Incoming(bytes.substr(0, split), r.in, r.reply);
  f.Incoming(bytes.substr(split), r.in, r.reply);
  return r;
}

Read IncomingByteByByte(std::string_view bytes) {
  platform::TelnetFilter f;
  Read r;
  for (size_t i = 0; i < bytes.size(); ++i) f.Incoming(bytes.substr(i, 1), r.in, r.reply);
  return r;
}

// What an NVT reads of bytes sent with every 0xFF doubled: the bytes but
// for a NUL or LF right after a CR.
std::string NvtRead(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    bool endOfLine = i > 0 && bytes[i - 1] == '\r' && (bytes[i] == '\0' || bytes[i] == '\n');
    if (!endOfLine) out += bytes[i];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  auto [bytes, split] = fuzzing::CutOf(data, size);

  Read whole = Incoming(bytes, bytes.size());
  Read pieces = Incoming(bytes, split);
  Read single = IncomingByteByByte(bytes);
  Check(whole.in == pieces.in && whole.in == single.in);
  Check(whole.reply == pieces.reply && whole.reply == single.reply);
  Check(whole.in.size() <= bytes.size());

  // Sending: every 0xFF doubled, however the bytes are cut.
  platform::TelnetFilter f;
  std::string sent = SentWholeAndCut(f, bytes, split);
  size_t iacs = 0;
  for (char c : bytes) iacs += static_cast<unsigned char>(c) == 0xFF;
  Check(sent.size() == bytes.size() + iacs);
  Check(Incoming(sent, split * sent.size() / (bytes.size() + 1)).in == NvtRead(bytes));
  return 0;
}
