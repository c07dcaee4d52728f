// scrawl --list and scrawl --remove: the sysop's commands on the wall,
// run in the installation with no caller and no screen.
#include "wall/commands/commands.h"

#include <ostream>

#include "lintel/lintel.h"
#include "platform/base/errors.h"
#include "platform/base/text.h"
#include "platform/files/files.h"
#include "terminal/display.h"
#include "wall/base/listing.h"
#include "wall/base/settings.h"
#include "wall/commands/options.h"
#include "wall/store/store.h"
#include "wall/store/store_files.h"

namespace wall {
namespace {

// The post waiting in the spool that a local line made, by the words it
// carries; its MSGID, or nothing.
std::optional<std::string> WaitingPost(const Session& s, const WallState& st, size_t at) {
  if (st.sources[at] != kLocalSource) return std::nullopt;
  std::string words =
      platform::TrimBlanks(terminal::ColorPass(s, st.lines[at], 15, 0, 0, false).visible);
  for (auto it = st.spool.rbegin(); it != st.spool.rend(); ++it)
    if (it->text == words) return it->Msgid();
  return std::nullopt;
}

std::string Quoted(const std::string& line, bool utf8) {
  return "\"" + ShownText(line, utf8) + "\"";
}

}  // namespace

int ListCommand(Session& s, const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err) {
  if (args.size() != 1) return UsageError(err, "--list takes one CONFIG");
  if (!ReadInstallation(s, args[0], err)) return 1;
  WallLines lines;
  Sources sources;
  auto failed = platform::Trap(0, [&] {
    lines = ReadWall();
    sources = ReadSources(lines);
  });
  if (failed) {
    err << "scrawl: " << platform::Describe(*failed) << "\n";
    return 1;
  }
  out << ListText(lines, sources, LocaleIsUtf8());
  return 0;
}

int RemoveCommand(Session& s, const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err) {
  if (args.size() < 2 || args.size() > 3) return UsageError(err, "--remove takes N CONFIG [TEXT]");
  std::optional<int> n = LineNumber(args[0]);
  if (!n) {
    err << "scrawl: --remove: \"" << args[0]
        << "\" is no line of the wall; N is 1 (the oldest) to 10, as --list numbers them\n";
    return 2;
  }
  if (!ReadInstallation(s, args[1], err)) return 1;
  const bool utf8 = LocaleIsUtf8();
  const size_t at = static_cast<size_t>(*n - 1);
  WallState st;
  auto failed = platform::Trap(0, [&] { st = ReadState(); });
  if (failed) {
    err << "scrawl: " << platform::Describe(*failed) << "\n";
    return 1;
  }
  const std::string line = st.lines[at];
  if (args.size() == 3 && args[2] != line && args[2] != ShownText(line, true)) {
    err << "scrawl: --remove: line " << *n << " reads " << Quoted(line, utf8)
        << ", not that text: the wall moved since it was listed; nothing removed\n";
    return 1;
  }
  Change change = Change::Remove(*n, line);
  if (std::optional<std::string> post = WaitingPost(s, st, at)) change.posted.push_back(*post);
  failed = platform::Trap(0, [&] { Commit(s, change); });
  if (failed) {
    err << "scrawl: line " << *n << " was not removed: " << platform::Describe(*failed) << "\n";
    return 1;
  }
  out << "scrawl: removed line " << *n << ": " << Quoted(line, utf8);
  if (st.sources[at] != kLocalSource) out << " [" << st.sources[at] << "]";
  out << (change.posted.empty() ? "" : " (its post to other boards is not sent)") << "\n";
  return 0;
}

int WriteWebOnce(Session& s, const std::string& configPath, std::ostream& out, std::ostream& err) {
  if (!ReadInstallation(s, configPath, err)) return 1;
  WallSettings set = WallSettingsOf(s);
  if (set.webPage.empty() && set.webJson.empty()) {
    err << "scrawl: --web: SCRAWL.INI names no web files (web_page, web_json)\n";
    return 1;
  }
  try {
    Change web;
    web.web = true;
    Commit(s, web);
  } catch (const StoreFailure& e) {
    err << "scrawl: --web: " << e.where << " (error " << platform::CodeNumber(e.code) << ")\n";
    return 1;
  }
  for (const std::string& path : {set.webPage, set.webJson})
    if (!path.empty()) out << "scrawl: wrote " << path << "\n";
  return 0;
}

}  // namespace wall
