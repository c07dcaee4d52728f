// The sysop's commands on the wall: scrawl --list CONFIG shows the ten
// lines, numbered as the wall shows them (1 the oldest, at the top), and
// scrawl --remove N CONFIG [TEXT] takes line N off. Both run in the
// installation, the current directory, as a visit does.
#pragma once

#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/session.h"

namespace wall {

// The commands themselves, from their arguments after the option
// (CONFIG; N CONFIG [TEXT]); they return the exit status: 0 done,
// 1 failed (or the wall moved), 2 misused.
int ListCommand(session::Session& s, const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err);
int RemoveCommand(session::Session& s, const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err);
// scrawl --web CONFIG: the web files written once from the wall as it
// stands, its time SCRAWL.DTA's last change. Returns the exit status.
int WriteWebOnce(session::Session& s, const std::string& configPath, std::ostream& out,
                 std::ostream& err);

}  // namespace wall
