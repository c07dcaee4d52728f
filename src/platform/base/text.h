// Small text helpers every layer shares: trims, the ASCII case change and
// the eight-digit hex field, the fields of a tab-separated line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Without the blanks (spaces only) at both ends, at the start, at the end.
std::string TrimBlanks(std::string_view t);
std::string TrimLeft(std::string_view t);
std::string TrimRight(std::string_view t);
// Without the spaces and tabs at both ends.
std::string TrimBlanksAndTabs(std::string_view t);
// a to z upper-cased; every other byte kept.
std::string Upper(std::string_view t);
// Equal but for the 0x20 bit of each byte: the case of ASCII letters, as
// the FTN kludges' words and names are compared.
bool SameLetters(std::string_view a, std::string_view b);
// Eight lower-case hex digits, leading zeros kept ("0000002a").
std::string Hex8(uint32_t v);
// The fields of a line between its tabs, as the store's files write them
// (a line without a tab is one field).
std::vector<std::string> TabFields(std::string_view line);

}  // namespace platform
