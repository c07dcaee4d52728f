// The INI reader: lines split at the first "=", blanks trimmed.
#include "platform/files/ini.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/base/errors.h"
#include "platform/base/text.h"
#include "platform/files/files.h"

namespace platform {
namespace {}  // namespace

std::string LowerAscii(std::string text) {
  // Only the bytes A to Z change, whatever the locale, so other characters such as accented
  // letters keep their case and still have to match exactly.
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

const std::string* IniFile::Find(std::string_view key) const {
  // Searched from the back, so the last line of a repeated key wins. The comparison is exact and
  // ParseIni stores keys lower-cased, so key must be given in lower case. The pointer is into
  // entries and is good only while they stay unchanged.
  for (auto e = entries.rbegin(); e != entries.rend(); ++e)
    if (e->key == key) return &e->value;
  return nullptr;
}

IniFile ParseIni(std::string_view text) {
  IniFile out;
  TextReader in{std::string(text)};
  // Counted in the loop header so that skipped lines count too and the numbers match the file's
  // own.
  for (int number = 1; !in.AtEnd(); ++number) {
    std::string line = TrimBlanksAndTabs(in.ReadLine());
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      out.problems.push_back("line " + std::to_string(number) + " has no \"=\"; ignored");
      continue;
    }
    // "Path = a=b" gives the key "path" and the value "a=b"; the value keeps its case.
    out.entries.push_back({LowerAscii(TrimBlanksAndTabs(line.substr(0, eq))),
                           TrimBlanksAndTabs(line.substr(eq + 1)), number});
  }
  return out;
}

IniFile LoadIni(std::string_view name) {
  std::string path = ResolvePath(name);
  try {
    return ParseIni(ReadWholeFile(path));
  } catch (const RunError& e) {
    // Missing is silent; a name that is there but is no regular file (a
    // directory, a FIFO) is worth a word.
    struct stat st;
    // Code 53 also stands for a name that is no regular file, so lstat tells the two apart. It
    // doesn't follow links, so a dangling one counts as there and is reported.
    if (e.code == ErrorCode::kFileNotFound && lstat(path.c_str(), &st) != 0) return {};
    IniFile out;
    out.problems.push_back("cannot be read (error " + std::to_string(CodeNumber(e.code)) +
                           "); ignored");
    return out;
  }
}

std::vector<std::string> UnknownKeys(const IniFile& ini,
                                     const std::vector<std::vector<std::string_view>>& known) {
  std::vector<std::string> unknown;
  for (const IniEntry& e : ini.entries) {
    bool named = std::any_of(known.begin(), known.end(), [&](const auto& keys) {
      return std::find(keys.begin(), keys.end(), e.key) != keys.end();
    });
    if (!named && std::find(unknown.begin(), unknown.end(), e.key) == unknown.end())
      unknown.push_back(e.key);
  }
  return unknown;
}

bool ParseYesNo(std::string_view value, bool& flag) {
  std::string v = LowerAscii(std::string(value));
  if (v == "yes" || v == "on" || v == "true" || v == "1") {
    flag = true;
  } else if (v == "no" || v == "off" || v == "false" || v == "0") {
    flag = false;
  } else {
    return false;
  }
  return true;
}

std::vector<std::string> IniWords(std::string_view value) {
  std::vector<std::string> words;
  size_t at = 0;
  while ((at = value.find_first_not_of(" \t", at)) != std::string_view::npos) {
    // For the last word end is npos: substr stops at the end of value, and the next search from
    // npos finds nothing, which ends the loop.
    size_t end = value.find_first_of(" \t", at);
    words.emplace_back(value.substr(at, end - at));
    at = end;
  }
  return words;
}

}  // namespace platform
