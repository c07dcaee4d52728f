// The wall's keys of SCRAWL.INI, and the installation a command reads.
#include "wall/base/settings.h"

#include <ostream>

#include "lintel/lintel.h"
#include "platform/base/errors.h"
#include "platform/base/text.h"
#include "platform/files/files.h"

namespace wall {

const std::vector<std::string_view> kWallSettingKeys = {
    "ibol_jam", "ibol_address", "ibol_source", "ibol_ignore",
    "web_page", "web_json",     "filter",      "filter_log",
};

WallSettings ReadWallSettings(const platform::IniFile& ini) {
  WallSettings out;
  auto text = [&](std::string_view key, std::string& field) {
    if (const std::string* v = ini.Find(key)) field = *v;
  };
  text("ibol_jam", out.ibolJam);
  text("ibol_address", out.ibolAddress);
  text("ibol_source", out.ibolSource);
  if (const std::string* v = ini.Find("ibol_ignore")) out.ibolIgnore = platform::IniWords(*v);
  text("web_page", out.webPage);
  text("web_json", out.webJson);
  text("filter", out.filter);
  text("filter_log", out.filterLog);
  return out;
}

bool ReadInstallation(session::Session& s, const std::string& configPath, std::ostream& err) {
  auto failed = platform::Trap(0, [&] {
    platform::TextReader config = platform::TextReader::Open(platform::ResolvePath(configPath));
    config.ReadLine();
    s.BBSName = platform::TrimBlanks(config.ReadLine());
  });
  if (failed) {
    err << "scrawl: " << platform::Describe(*failed) << "\n";
    return false;
  }
  s.ProgramSettingKeys = kWallSettingKeys;
  for (const std::string& problem : lintel::LoadSettings(s))
    err << "scrawl: SCRAWL.INI: " << problem << "\n";
  return true;
}

}  // namespace wall
