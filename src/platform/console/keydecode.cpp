// Decoding the sysop terminal's key bytes into PC keys. Pure: works on a
// buffer, reads nothing, and says how many bytes a key took.
#include "platform/console/keydecode.h"

#include <string>

#include "platform/loop/pc_keys.h"
#include "screen/cp437.h"

namespace platform {
namespace {

constexpr char kEsc = 0x1B;
// A sequence longer than this is garbage, not a key.
constexpr size_t kMaxSequence = 32;

KeyDecode Found(std::string key, size_t length) {
  return {KeyMatch::kFound, std::move(key), length};
}
KeyDecode Skip(size_t length) { return {KeyMatch::kNotFound, "", length}; }
KeyDecode Partial() { return {KeyMatch::kPartial, "", 0}; }
KeyDecode Extended(char scan, size_t length) { return Found(ExtendedKey(scan), length); }

// The scan code for a final letter of CSI or SS3 (ESC [ A, ESC O H,
// ESC O R, and the modified forms ESC [ 1;5 A), or 0.
char LetterKey(char final) {
  switch (final) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'R':
      return kF3;
    case 'S':
      return kF4;
    default:
      return 0;
  }
}

// The scan code for ESC [ n ~ (vt220, xterm, linux console, rxvt), or 0.
char TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return kHome;
    case 13:
      return kF3;
    case 14:
      return kF4;
    case 15:
      return kF5;
    case 18:
      return kF7;
    case 19:
      return kF8;
    case 20:
      return kF9;
    case 21:
      return kF10;
    default:
      return 0;
  }
}

// The leading number of a parameter string, capped; 0 when there is none.
int FirstParam(std::string_view params) {
  int n = 0;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    if (n < 1000) n = n * 10 + (c - '0');
  }
  return n;
}

// A control sequence whose parameter bytes start at `from` (after ESC [
// or ESC O): found when it is a key of ours, skipped whole otherwise.
KeyDecode Sequence(std::string_view buf, size_t from, bool final) {
  for (size_t i = from; i < buf.size(); ++i) {
    auto b = static_cast<unsigned char>(buf[i]);
    if (b >= 0x40 && b <= 0x7E) {
      std::string_view params = buf.substr(from, i - from);
      char scan = b == '~' ? TildeKey(FirstParam(params)) : LetterKey(static_cast<char>(b));
      return scan ? Extended(scan, i + 1) : Skip(i + 1);
    }
    // A byte that cannot belong to a sequence ends it: what came before is
    // dropped and the byte is decoded on its own.
    if (b < 0x20 || b > 0x3F) return Skip(i);
    if (i + 1 >= kMaxSequence) return Skip(i + 1);
  }
  // Cut short: wait for the rest, or drop it when no more is coming.
  return final ? Skip(buf.size()) : Partial();
}

// The linux console's F1..F5: ESC [ [ A..E.
KeyDecode LinuxFunctionKey(std::string_view buf, bool final) {
  if (buf.size() < 4) return final ? Skip(buf.size()) : Partial();
  switch (buf[3]) {
    case 'C':
      return Extended(kF3, 4);
    case 'D':
      return Extended(kF4, 4);
    case 'E':
      return Extended(kF5, 4);
    default:
      return Skip(buf[3] >= 0x40 && buf[3] <= 0x7E ? 4 : 3);
  }
}

KeyDecode Escape(std::string_view buf, bool final) {
  if (buf.size() < 2) return final ? Found(std::string(1, kEsc), 1) : Partial();
  char next = buf[1];
  switch (next) {
    case '[':
      if (buf.size() > 2 && buf[2] == '[') return LinuxFunctionKey(buf, final);
      return Sequence(buf, 2, final);
    case 'O':
      return Sequence(buf, 2, final);
    case 'x':
    case 'X':
      return Extended(kAltX, 2);
    case 'n':
    case 'N':
      return Extended(kAltN, 2);
    default:
      break;
  }
  // Any other Alt key is not one of ours; after ESC and a control the ESC
  // is the ESC key and the control comes next.
  if (next >= 0x20 && next <= 0x7E) return Skip(2);
  return Found(std::string(1, kEsc), 1);
}

// A UTF-8 character as the CP437 byte that shows it. A malformed sequence
// drops its first byte, and a character without a PC form is dropped, so
// that a key above 127 is always a whole letter.
KeyDecode Utf8(std::string_view buf, bool final) {
  auto lead = static_cast<unsigned char>(buf[0]);
  size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  for (size_t i = 1; i < need; ++i) {
    if (i >= buf.size()) return final ? Skip(1) : Partial();
    if ((static_cast<unsigned char>(buf[i]) & 0xC0) != 0x80) return Skip(1);
  }
  int pc = screen::Utf8ToCp437(buf.substr(0, need));
  if (pc < 0) return Skip(need);
  return Found(std::string(1, static_cast<char>(pc)), need);
}

}  // namespace

KeyDecode DecodeKey(std::string_view buf, bool final) {
  if (buf.empty()) return Partial();
  auto b = static_cast<unsigned char>(buf[0]);
  if (b == kEsc) return Escape(buf, final);
  if (b >= 0xC2 && b <= 0xF4) return Utf8(buf, final);
  switch (b) {
    case 0x00:
      return Skip(1);  // no PC key is a lone NUL
    case 0x7F:
      return Found("\b", 1);  // Backspace on Linux terminals
    case '\n':
      return Found("\r", 1);  // Ctrl-J as ENTER
    default:
      if (b >= 0x80) return Skip(1);  // starts no UTF-8 character
      return Found(std::string(1, buf[0]), 1);
  }
}

}  // namespace platform
