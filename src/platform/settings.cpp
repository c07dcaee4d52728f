// The SCRAWL.INI reader: lines split at the first "=", blanks trimmed, each
// known key turned into its typed value.
#include "platform/settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"

namespace platform {
namespace {

std::string Trim(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

void SetCharset(Settings& out, const std::string& value) {
  if (!ParseCharset(value, out.charset))
    out.problems.push_back("charset \"" + value + "\" is not auto, cp437 or utf-8; auto is used");
}

void SetYesNo(Settings& out, const std::string& key, const std::string& value, bool& flag) {
  if (ParseYesNo(value, flag)) return;
  flag = false;
  out.problems.push_back(key + " \"" + value + "\" is not yes or no; no is used");
}

// The blank-separated words of a value.
std::vector<std::string> Words(const std::string& value) {
  std::vector<std::string> words;
  size_t at = 0;
  while ((at = value.find_first_not_of(" \t", at)) != std::string::npos) {
    size_t end = value.find_first_of(" \t", at);
    words.push_back(value.substr(at, end - at));
    at = end;
  }
  return words;
}

// Stores one known key's value; false when the key is unknown.
bool SetKey(Settings& out, const std::string& key, const std::string& value) {
  if (key == "charset") {
    SetCharset(out, value);
  } else if (key == "sysop_shell") {
    SetYesNo(out, key, value, out.sysopShell);
  } else if (key == "web_page") {
    out.webPage = value;
  } else if (key == "web_json") {
    out.webJson = value;
  } else if (key == "filter") {
    out.filter = value;
  } else if (key == "filter_log") {
    out.filterLog = value;
  } else if (key == "ibol_ignore") {
    out.ibolIgnore = Words(value);
  } else if (key == "ibol_jam") {
    out.ibolJam = value;
  } else if (key == "ibol_address") {
    out.ibolAddress = value;
  } else if (key == "ibol_source") {
    out.ibolSource = value;
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool ParseCharset(std::string_view value, Charset& charset) {
  std::string v = Lower(std::string(value));
  if (v == "auto") {
    charset = Charset::kAuto;
  } else if (v == "cp437") {
    charset = Charset::kCp437;
  } else if (v == "utf-8" || v == "utf8") {
    charset = Charset::kUtf8;
  } else {
    return false;
  }
  return true;
}

bool ParseYesNo(std::string_view value, bool& flag) {
  std::string v = Lower(std::string(value));
  if (v == "yes" || v == "on" || v == "true" || v == "1") {
    flag = true;
  } else if (v == "no" || v == "off" || v == "false" || v == "0") {
    flag = false;
  } else {
    return false;
  }
  return true;
}

Settings ParseSettings(std::string_view text) {
  Settings out;
  std::vector<std::string> unknown;
  TextReader in{std::string(text)};
  for (int number = 1; !in.AtEnd(); ++number) {
    std::string line = Trim(in.ReadLine());
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      out.problems.push_back("line " + std::to_string(number) + " has no \"=\"; ignored");
      continue;
    }
    std::string key = Lower(Trim(line.substr(0, eq)));
    if (SetKey(out, key, Trim(line.substr(eq + 1)))) continue;
    if (std::find(unknown.begin(), unknown.end(), key) != unknown.end()) continue;
    unknown.push_back(key);
    out.problems.push_back("unknown key \"" + key + "\" ignored");
  }
  return out;
}

Settings LoadSettings(std::string_view name) {
  std::string path = ResolvePath(name);
  try {
    return ParseSettings(ReadWholeFile(path));
  } catch (const RunError& e) {
    // Missing is silent; a name that is there but is no regular file (a
    // directory, a FIFO) is worth a word.
    struct stat st;
    if (e.code == ErrorCode::kFileNotFound && lstat(path.c_str(), &st) != 0) return {};
    Settings out;
    out.problems.push_back("cannot be read (error " + std::to_string(CodeNumber(e.code)) +
                           "); ignored");
    return out;
  }
}

}  // namespace platform
