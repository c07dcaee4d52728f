// FidoNet-technology basics the inter-board wall needs: node addresses and
// the CRC-32 that JAM keeps of names and message ids.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ibol {

// zone:net/node.point; the domain (after "@") is not kept.
struct Address {
  uint16_t zone = 0, net = 0, node = 0, point = 0;
  bool operator==(const Address&) const = default;
};

// "21:1/100", "21:1/100.0", "21:1/100.2@fsxnet". Nothing else: no blanks,
// every number present and within 0 to 65535, the zone at least 1.
std::optional<Address> ParseAddress(std::string_view text);
// The address as JAM and MSGID lines want it: the point only when not 0.
std::string FormatAddress(const Address& a);
// The address at the start of a text ("21:1/101.0 2883c300" gives
// 21:1/101), or nothing.
std::optional<Address> LeadingAddress(std::string_view text);

// CRC-32 of a text with A-Z lower-cased first, as JAM computes it
// (polynomial edb88320, seed ffffffff, no final complement).
uint32_t JamCrc(std::string_view text);

}  // namespace ibol
