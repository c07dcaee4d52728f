// The wall's keys of SCRAWL.INI, typed. The framework reads the file at
// start-up (Session::Ini); the wall takes its keys from those entries.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/ini.h"
#include "session/session.h"

namespace wall {

struct WallSettings {
  // The inter-board wall: the JAM base of the echo area (path without
  // extension), this board's FTN address, and the board name its posts
  // carry. Empty when not set; what they must look like is checked by the
  // feature that uses them.
  std::string ibolJam, ibolAddress, ibolSource;
  // Boards whose posts are never taken: FTN addresses, "*" standing for a
  // whole net or zone ("21:3/*"), as written, blank-separated.
  std::vector<std::string> ibolIgnore;
  // The wall as a web page and as JSON, written with the bulletins; empty
  // when not wanted. Relative paths are the installation's.
  std::string webPage, webJson;
  // Words and phrases kept off the wall (a UTF-8 text file), and where each
  // filtered line is logged; empty when not used.
  std::string filter, filterLog;
};

// The keys WallSettings reads, for the framework's unknown-key check.
extern const std::vector<std::string_view> kWallSettingKeys;

// The wall's keys of ini (defaults for keys not there).
WallSettings ReadWallSettings(const platform::IniFile& ini);

// The wall's keys of the SCRAWL.INI start-up read.
inline WallSettings WallSettingsOf(const session::Session& s) { return ReadWallSettings(s.Ini); }

// What a command without a caller reads of the installation, as a visit
// does: the board's name (line 2 of the configuration file at configPath)
// and SCRAWL.INI, whose problems go to err. False, with the file and the
// reason on err, when the configuration cannot be read: the command then
// runs outside an installation.
bool ReadInstallation(session::Session& s, const std::string& configPath, std::ostream& err);

}  // namespace wall
