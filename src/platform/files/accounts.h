// The system's users and groups, looked up by name or number, for giving
// an installation to the user a host runs the door as.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Account {
  unsigned uid = 0, gid = 0;
  std::string user, group;  // the names, or the numbers where there are none
};

// "USER" or "USER:GROUP", each a name or a number; without a group, the
// user's own. Nothing, with why set, for a user or group the system does
// not have.
std::optional<Account> FindAccount(std::string_view given, std::string& why);

}  // namespace platform
