// Node addresses and the JAM CRC-32.
#include "ibol/ftn.h"

#include <array>
#include <charconv>

namespace ibol {
namespace {

// Reads a decimal number of 1 to 5 digits up to 65535 at pos.
bool Number(std::string_view text, size_t& pos, uint16_t& out) {
  unsigned value = 0;
  const char* begin = text.data() + pos;
  auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
  if (ec != std::errc() || end == begin || end - begin > 5 || value > 65535) return false;
  out = static_cast<uint16_t>(value);
  pos += static_cast<size_t>(end - begin);
  return true;
}

bool Expect(std::string_view text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

std::array<uint32_t, 256> CrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

}  // namespace

std::optional<Address> ParseAddress(std::string_view text) {
  size_t at = text.find('@');
  if (at != std::string_view::npos) {
    if (at + 1 >= text.size()) return std::nullopt;
    text = text.substr(0, at);
  }
  Address a;
  size_t pos = 0;
  if (!Number(text, pos, a.zone) || !Expect(text, pos, ':') || !Number(text, pos, a.net) ||
      !Expect(text, pos, '/') || !Number(text, pos, a.node))
    return std::nullopt;
  if (pos < text.size() && (!Expect(text, pos, '.') || !Number(text, pos, a.point)))
    return std::nullopt;
  if (pos != text.size() || a.zone == 0) return std::nullopt;
  return a;
}

std::string FormatAddress(const Address& a) {
  std::string out =
      std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
  if (a.point != 0) out += "." + std::to_string(a.point);
  return out;
}

std::optional<Address> LeadingAddress(std::string_view text) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  text = text.substr(start);
  return ParseAddress(text.substr(0, text.find(' ')));
}

uint32_t JamCrc(std::string_view text) {
  static const std::array<uint32_t, 256> table = CrcTable();
  uint32_t crc = 0xFFFFFFFFu;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    crc = table[(crc ^ c) & 0xFF] ^ (crc >> 8);
  }
  return crc;
}

}  // namespace ibol
