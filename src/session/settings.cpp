// The framework's keys of SCRAWL.INI.
#include "session/settings.h"

namespace session {

const std::vector<std::string_view> kDoorSettingKeys = {"charset", "sysop_shell", "telnet",
                                                        "sysop_terminal"};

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

namespace {

// "auto", "on" or "yes", "off" or "no", in any case.
bool ParseTelnet(std::string_view value, Telnet& telnet) {
  std::string v = platform::LowerAscii(std::string(value));
  bool on = false;
  if (v == "auto") {
    telnet = Telnet::kAuto;
  } else if (v == "on" || v == "off" || platform::ParseYesNo(v, on)) {
    telnet = v == "on" || on ? Telnet::kAlways : Telnet::kNever;
  } else {
    return false;
  }
  return true;
}

}  // namespace

DoorSettings ReadDoorSettings(const platform::IniFile& ini, std::vector<std::string>& problems) {
  DoorSettings out;
  if (const std::string* v = ini.Find("charset"); v && !ParseCharset(*v, out.charset))
    problems.push_back("charset \"" + *v + "\" is not auto, cp437 or utf-8; auto is used");
  if (const std::string* v = ini.Find("sysop_shell");
      v && !platform::ParseYesNo(*v, out.sysopShell))
    problems.push_back("sysop_shell \"" + *v + "\" is not yes or no; no is used");
  if (const std::string* v = ini.Find("telnet"); v && !ParseTelnet(*v, out.telnet))
    problems.push_back("telnet \"" + *v + "\" is not auto, on or off; auto is used");
  if (const std::string* v = ini.Find("sysop_terminal"); v && !v->empty()) {
    // A pseudo-terminal's number is handed out again, to a host's relay
    // for a caller too: it never names the sysop's own terminal.
    if (!v->starts_with("/dev/") || v->starts_with("/dev/pts/") || *v == "/dev/tty")
      problems.push_back("sysop_terminal \"" + *v +
                         "\" is not a terminal device only the sysop can reach (such as "
                         "/dev/tty1); ignored");
    else
      out.sysopTerminal = *v;
  }
  return out;
}

}  // namespace session
