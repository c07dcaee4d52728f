// The CP437 <-> UTF-8 filter, over the one CP437 table in cp437.cpp.
#include "platform/utf8_filter.h"

#include "platform/screen.h"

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

// The CP437 byte of a whole character, when it has one above ASCII.
void AppendCharacter(std::string_view utf8, std::string& in) {
  int b = Utf8ToCp437(utf8);
  if (b >= 0x80) in += static_cast<char>(b);
}

}  // namespace

bool Utf8Filter::SetUtf8(bool on) {
  on_ = on;
  held_.clear();
  return true;
}

void Utf8Filter::Outgoing(std::string_view bytes, std::string& out) {
  if (!on_) {
    out.append(bytes);
    return;
  }
  out.reserve(out.size() + bytes.size() * 2);
  size_t run = 0;  // start of the bytes that go out as they are
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) continue;
    out.append(bytes.substr(run, i - run));
    out.append(Cp437ToUtf8(b));
    run = i + 1;
  }
  out.append(bytes.substr(run));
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
          AppendCharacter(held_, in);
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
