// The PC keys the door acts on, in one table for the key decoder, the
// sysop-key handler and the test doubles. An extended key comes in its PC
// form, 0x00 followed by the scan code; KeyCode holds a key as its first
// byte + 256 x its second, so an extended key's code is scan code x 256.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Scan codes.
inline constexpr char kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F, kF7 = 0x41, kF8 = 0x42, kF9 = 0x43,
                      kF10 = 0x44, kHome = 0x47, kUp = 0x48, kDown = 0x50, kLeft = 0x4B,
                      kRight = 0x4D, kAltX = 0x2D, kAltN = 0x31;

// The PC form of an extended key: 0x00 and the scan code.
inline std::string ExtendedKey(char scan) { return std::string{'\0', scan}; }

// The KeyCode of an extended key (0x4400 for F10).
constexpr uint16_t ExtendedKeyCode(char scan) {
  return static_cast<uint16_t>(static_cast<unsigned char>(scan) << 8);
}

}  // namespace platform
