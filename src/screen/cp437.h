// The IBM PC character set (code page 437) as Unicode: the local screen
// drawn on a UTF-8 terminal, UTF-8 keys and texts read back as PC bytes.
#pragma once

#include <cstdint>
#include <string_view>

namespace screen {

// The Unicode character (as UTF-8) that shows a CP437 byte.
std::string_view Cp437ToUtf8(uint8_t ch);
// The CP437 byte shown as one UTF-8 character, or -1 when none is.
int Utf8ToCp437(std::string_view utf8);

}  // namespace screen
