// The framework's keys of SCRAWL.INI.
#include "session/settings.h"

namespace session {

const std::vector<std::string_view> kDoorSettingKeys = {"charset", "sysop_shell"};

bool ParseCharset(std::string_view value, Charset& charset) {
  std::string v = platform::LowerAscii(std::string(value));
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

DoorSettings ReadDoorSettings(const platform::IniFile& ini, std::vector<std::string>& problems) {
  DoorSettings out;
  if (const std::string* v = ini.Find("charset"); v && !ParseCharset(*v, out.charset))
    problems.push_back("charset \"" + *v + "\" is not auto, cp437 or utf-8; auto is used");
  if (const std::string* v = ini.Find("sysop_shell");
      v && !platform::ParseYesNo(*v, out.sysopShell))
    problems.push_back("sysop_shell \"" + *v + "\" is not yes or no; no is used");
  return out;
}

}  // namespace session
