// The part of scrawl --init that makes an installation ready for its host:
// the folder given to the host's user, the inter-board wall's settings and
// its base's folder, and the steps for the schedule and the logs, printed
// with this installation's folder and users filled in.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/accounts.h"
#include "wall/commands/options.h"

namespace wall {

// The users a request names, looked up before anything is copied.
struct HostPlan {
  std::optional<platform::Account> user, tosser;
  bool tosserGroupGiven = false;  // "USER:GROUP": that group, not the host user's
};

// Looks up the request's users and checks what it would write; false, with
// why on err, when the request cannot be done.
bool PlanForHost(const InitRequest& r, HostPlan& plan, std::ostream& err);

// Once the sample is copied (copied: its files, relative to the folder):
// writes SCRAWL.INI with the inter-board settings, makes the base's folder
// for the tosser's user, gives the folder and what was copied to the
// host's user, and prints what it did and the host's steps. templates is
// the folder of the packaged logrotate entry. False after a failure, told
// on err.
bool ReadyForHost(const InitRequest& r, const HostPlan& plan, std::vector<std::string> copied,
                  const std::filesystem::path& templates, std::ostream& out, std::ostream& err);

// A folder as a systemd template's instance, the way `systemd-escape
// --path` writes it: "/srv/bbs/doors/scrawl" is "srv-bbs-doors-scrawl".
std::string EscapedPath(const std::string& absolute);

}  // namespace wall
