// SCRAWL.INI: the door's optional settings beyond SCRAWL.CFG, as typed
// values. The file holds `key = value` lines; a line whose first non-blank
// is "#" is a comment, blank lines are skipped. Keys are matched without
// regard to case; the last line of a key wins. The reader only reads: what
// it could not use is listed in problems, for the caller to report.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How the caller's terminal encodes text: detected, code page 437 bytes, or
// UTF-8.
enum class Charset { kAuto, kCp437, kUtf8 };

struct Settings {
  Charset charset = Charset::kAuto;
  // The inter-board wall: the JAM base of the echo area (path without
  // extension), this board's FTN address, and the board name its posts
  // carry. Empty when not set; what they must look like is checked by the
  // feature that uses them.
  std::string ibolJam, ibolAddress, ibolSource;
  // Boards whose posts are never taken: FTN addresses, "*" standing for a
  // whole net or zone ("21:3/*"), as written, blank-separated.
  std::vector<std::string> ibolIgnore;
  // F5 runs a shell only when the sysop says so: a host that hands the
  // caller the door's terminal makes the local keyboard the caller's.
  bool sysopShell = false;
  // The wall as a web page and as JSON, written with the bulletins; empty
  // when not wanted. Relative paths are the installation's.
  std::string webPage, webJson;
  // Words and phrases kept off the wall (a UTF-8 text file), and where each
  // filtered line is logged; empty when not used.
  std::string filter, filterLog;
  // One readable text per thing not used: an unknown key (once each), a line
  // without "=", a value out of its range. Empty when all was understood.
  std::vector<std::string> problems;
};

// The charset a value names: "auto", "cp437", "utf-8" or "utf8", in any
// case. False, leaving charset alone, for anything else.
bool ParseCharset(std::string_view value, Charset& charset);

// A yes/no value: "yes", "on", "true", "1" or "no", "off", "false", "0", in
// any case. False, leaving flag alone, for anything else.
bool ParseYesNo(std::string_view value, bool& flag);

// The settings of a file's text.
Settings ParseSettings(std::string_view text);

// Reads SCRAWL.INI (found case-insensitively). A missing file gives the
// defaults with no problems; one that cannot be read gives the defaults and
// a problem saying why.
Settings LoadSettings(std::string_view name = "SCRAWL.INI");

}  // namespace platform
