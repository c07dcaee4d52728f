// The framework's own keys of SCRAWL.INI, typed. The program above the
// framework types its keys itself, from the same entries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files/ini.h"

namespace session {

// How the caller's terminal encodes text: detected, code page 437 bytes, or
// UTF-8.
enum class Charset { kAuto, kCp437, kUtf8 };

// The charset a value names: "auto", "cp437", "utf-8" or "utf8", in any
// case. False, leaving charset alone, for anything else.
bool ParseCharset(std::string_view value, Charset& charset);

// Whether a socket the host hands over speaks telnet: by the host (a host
// that relays the caller through a socket of its own has decoded telnet
// already), or always, or never.
enum class Telnet { kAuto, kAlways, kNever };

struct DoorSettings {
  Charset charset = Charset::kAuto;
  // F5 runs a shell only when the sysop says so: a host that hands the
  // caller the door's terminal makes the local keyboard the caller's.
  bool sysopShell = false;
  Telnet telnet = Telnet::kAuto;
  // The terminal only the sysop can reach (such as /dev/tty1) that the
  // door's standard I/O may be, to be the sysop's seat beside a socket a
  // host hands over; empty for none. Never a pseudo-terminal.
  std::string sysopTerminal;
};

// The keys DoorSettings reads.
extern const std::vector<std::string_view> kDoorSettingKeys;

// The framework's keys of ini; each value it cannot use is a problem, and
// its key keeps the default.
DoorSettings ReadDoorSettings(const platform::IniFile& ini, std::vector<std::string>& problems);

}  // namespace session
