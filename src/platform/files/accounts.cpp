// Users and groups through getpwnam_r and getgrnam_r (and their by-number
// forms), which read whatever the system's name service holds.
#include "platform/files/accounts.h"

#include <grp.h>
#include <pwd.h>

#include <cerrno>
#include <charconv>
#include <vector>

namespace platform {
namespace {

std::optional<unsigned> Number(std::string_view text) {
  unsigned n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// The user's record: by name, else, for a number, by number.
std::optional<Account> FindUser(const std::string& name) {
  std::vector<char> buf(16384);
  passwd pw, *found = nullptr;
  getpwnam_r(name.c_str(), &pw, buf.data(), buf.size(), &found);
  std::optional<unsigned> n = Number(name);
  if (!found && n) getpwuid_r(*n, &pw, buf.data(), buf.size(), &found);
  if (!found) return std::nullopt;
  return Account{found->pw_uid, found->pw_gid, found->pw_name, ""};
}

std::optional<std::pair<unsigned, std::string>> FindGroup(const std::string& name) {
  std::vector<char> buf(16384);
  group gr, *found = nullptr;
  getgrnam_r(name.c_str(), &gr, buf.data(), buf.size(), &found);
  std::optional<unsigned> n = Number(name);
  if (!found && n) getgrgid_r(*n, &gr, buf.data(), buf.size(), &found);
  if (found) return std::pair{static_cast<unsigned>(found->gr_gid), std::string(found->gr_name)};
  if (n) return std::pair{*n, name};  // a group number with no name is still a group
  return std::nullopt;
}

}  // namespace

std::optional<Account> FindAccount(std::string_view given, std::string& why) {
  size_t colon = given.find(':');
  std::string user(given.substr(0, colon));
  std::optional<Account> a = user.empty() ? std::nullopt : FindUser(user);
  if (!a) {
    why = "no user \"" + user + "\" on this system";
    return std::nullopt;
  }
  std::string groupName = colon == std::string_view::npos ? std::to_string(a->gid)
                                                          : std::string(given.substr(colon + 1));
  auto g = groupName.empty() ? std::nullopt : FindGroup(groupName);
  if (!g) {
    why = "no group \"" + groupName + "\" on this system";
    return std::nullopt;
  }
  a->gid = g->first;
  a->group = g->second;
  return a;
}

}  // namespace platform
