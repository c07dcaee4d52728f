// The CP437 <-> UTF-8 filter, over the one CP437 table in cp437.cpp.
#include "platform/lines/utf8_filter.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "screen/cp437.h"

namespace platform {
namespace {

// The length of the character a UTF-8 lead byte starts; 0 for a byte that
// starts none (a continuation byte, or one UTF-8 never uses).
size_t LeadLength(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The bytes each CP437 byte goes out as: itself below 0x80, its UTF-8 from
// there up. Padded to four bytes so that one fixed-size copy writes any of
// them, whatever the byte, without a branch to mispredict.
struct Encoded {
  char bytes[4];
  uint32_t size;
};

const std::array<Encoded, 256>& Encodings() {
  static const std::array<Encoded, 256> table = [] {
    std::array<Encoded, 256> t{};
    for (size_t b = 0; b < t.size(); ++b) {
      if (b < 0x80) {
        t[b] = {{static_cast<char>(b)}, 1};
        continue;
      }
      std::string_view utf8 = screen::Cp437ToUtf8(static_cast<uint8_t>(b));
      std::memcpy(t[b].bytes, utf8.data(), utf8.size());
      t[b].size = static_cast<uint32_t>(utf8.size());
    }
    return t;
  }();
  return table;
}

// The CP437 byte of a whole character, when it has one above ASCII; false
// when the character is dropped.
bool AppendCharacter(std::string_view utf8, std::string& in) {
  int b = screen::Utf8ToCp437(utf8);
  if (b < 0x80) return false;
  in += static_cast<char>(b);
  return true;
}

}  // namespace

bool Utf8Filter::SetUtf8(bool on) {
  on_ = on;
  held_.clear();
  return true;
}

// Each byte is one fixed-size copy from the table, however it goes out.
// Every CP437 character is at most three bytes of UTF-8, so three times the
// input and one byte is room enough for the last copy's padding.
void Utf8Filter::Outgoing(std::string_view bytes, std::string& out) {
  if (!on_) {
    out.append(bytes);
    return;
  }
  const auto& table = Encodings();
  const size_t start = out.size();
  out.resize(start + bytes.size() * 3 + 1);
  char* to = out.data() + start;
  for (char c : bytes) {
    const Encoded& e = table[static_cast<unsigned char>(c)];
    std::memcpy(to, e.bytes, sizeof e.bytes);
    to += e.size;
  }
  out.resize(static_cast<size_t>(to - out.data()));
}

void Utf8Filter::Incoming(std::string_view bytes, std::string& in, std::string&) {
  if (!on_) {
    in.append(bytes);
    return;
  }
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (!held_.empty()) {
      if (IsContinuation(b)) {
        held_ += c;
        if (held_.size() == LeadLength(static_cast<unsigned char>(held_[0]))) {
          if (!AppendCharacter(held_, in)) ++dropped_;
          held_.clear();
        }
        continue;
      }
      held_.clear();  // broken off: dropped, and this byte starts afresh
    }
    if (b < 0x80) {
      in += c;
    } else if (LeadLength(b) != 0) {
      held_ = c;
    }
  }
}

}  // namespace platform
