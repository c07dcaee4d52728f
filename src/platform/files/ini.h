// A reader of INI texts such as SCRAWL.INI: `key = value` lines; a line
// whose first non-blank is "#" is a comment, blank lines are skipped. Keys
// are matched without regard to case; the last line of a key wins. It
// knows no keys: each layer types its own from the entries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct IniEntry {
  std::string key;    // lower case
  std::string value;  // blanks trimmed
  int line = 0;       // 1-based
};

struct IniFile {
  std::vector<IniEntry> entries;  // in file order
  // One readable text per line it could not read, and for a file that
  // could not be read at all. Empty when all was understood.
  std::vector<std::string> problems;

  // The value of the key's last line, or nullptr.
  const std::string* Find(std::string_view key) const;
};

// The entries of a text. A line is split at its first "=".
IniFile ParseIni(std::string_view text);

// Reads the file name (found case-insensitively). A missing file gives no
// entries and no problems; one that cannot be read gives a problem saying
// why.
IniFile LoadIni(std::string_view name);

// Keys of entries that none of the known lists names, each once, in file
// order.
std::vector<std::string> UnknownKeys(const IniFile& ini,
                                     const std::vector<std::vector<std::string_view>>& known);

// A yes/no value: "yes", "on", "true", "1" or "no", "off", "false", "0", in
// any case. False, leaving flag alone, for anything else.
bool ParseYesNo(std::string_view value, bool& flag);

// The blank-separated words of a value.
std::vector<std::string> IniWords(std::string_view value);

// ASCII letters lower-cased.
std::string LowerAscii(std::string text);

}  // namespace platform
