// scrawl --init's set-up for the host. The folder goes to the host's user
// by descriptor (platform::GiveFolder follows no link), so that a link put
// in the new folder's place never hands another file to that user.
#include "wall/commands/init_host.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <stdexcept>

#include "ibol/ftn.h"
#include "platform/base/text.h"
#include "platform/files/files.h"
#include "platform/files/folders.h"

namespace wall {

namespace fs = std::filesystem;

namespace {

// The base's folder: the tosser's user and the door's group write it, and
// what is made in it takes that group.
constexpr unsigned kBaseFolderMode = 02770;
constexpr unsigned kUnchanged = static_cast<unsigned>(-1);

std::string Absolute(const fs::path& p) {
  std::error_code ec;
  fs::path a = fs::absolute(p, ec);
  return (ec ? p : a).lexically_normal().string();
}

// The base as the tosser must name it: relative paths are the door's,
// from the installation.
std::string BasePath(const InitRequest& r) {
  fs::path base(r.ibolJam);
  return Absolute(base.is_absolute() ? base : r.dir / base);
}

// A value SCRAWL.INI can hold as it is: one line that is not a comment.
bool FitsTheIni(const std::string& value) {
  return !value.empty() && value.find_first_of("\r\n") == std::string::npos && value[0] != '#';
}

std::string Who(const platform::Account& a) { return a.user + " (group " + a.group + ")"; }

void WriteIni(const InitRequest& r) {
  const std::string path = (r.dir / "SCRAWL.INI").string();
  std::ofstream ini(path, std::ios::binary);
  ini << "# The inter-board wall: the echo area's JAM base and this board's address\r\n"
      << "ibol_jam = " << r.ibolJam << "\r\n"
      << "ibol_address = " << r.ibolAddress << "\r\n";
  ini.close();
  if (!ini) throw std::runtime_error("cannot write " + path);
}

// Makes the base's folder for the tosser's user (else the host's), with
// the host user's group unless the tosser's was named.
bool MakeBaseFolder(const InitRequest& r, const HostPlan& plan, std::ostream& out,
                    std::ostream& err) {
  const std::optional<platform::Account>& owner = plan.tosser ? plan.tosser : plan.user;
  unsigned uid = owner ? owner->uid : kUnchanged, gid = owner ? owner->gid : kUnchanged;
  std::string group = owner ? owner->group : "";
  if (plan.user && !plan.tosserGroupGiven) {
    gid = plan.user->gid;
    group = plan.user->group;
  }
  const std::string folder = fs::path(BasePath(r)).parent_path().string();
  bool made = false;
  if (std::string why = platform::MakeFolder(folder, uid, gid, kBaseFolderMode, made);
      !why.empty()) {
    err << "scrawl: --init: the base's folder " << why << "\n";
    return false;
  }
  if (!made)
    out << folder << " is there already: the tosser's user and the door's must both write it.\n";
  else if (owner)
    out << "Made " << folder << " for " << owner->user << " (group " << group << ", mode 2770).\n";
  else
    out << "Made " << folder << ".\n";
  return true;
}

void PrintAreaLine(const InitRequest& r, std::ostream& out) {
  const std::string base = BasePath(r);
  const std::string tag = platform::Upper(fs::path(base).filename().string());
  const ibol::Address a = *ibol::ParseAddress(r.ibolAddress);
  out << "SCRAWL.INI there names the inter-board wall's base and address. The\n"
      << "tosser's area line for it (crashmail's form; give it the echo's tag):\n"
      << "  AREA \"" << tag << "\" " << ibol::FormatAddress(a) << (a.point ? "" : ".0") << " JAM \""
      << base << "\"\n";
}

// A shell word for a unit's name, quoted when systemd escaped something.
std::string ShellWord(const std::string& name) {
  return name.find('\\') == std::string::npos ? name : "'" + name + "'";
}

void PrintSchedule(const std::string& dir, const HostPlan& plan, std::ostream& out) {
  const std::string unit = "scrawl-sync@" + EscapedPath(dir);
  std::string tosserRuns;  // the prefix that runs a command as the tosser's user
  if (plan.tosser && plan.tosser->uid != plan.user->uid)
    tosserRuns = "+/usr/sbin/runuser -u " + plan.tosser->user + " -- ";
  out << "The schedule (systemd; the guide gives it for cron too): as root, run\n"
      << "  systemctl edit " << ShellWord(unit + ".service") << "\n"
      << "and put in, with your tosser's toss and scan:\n"
      << "  [Service]\n"
      << "  User=" << plan.user->user << "\n"
      << "  Group=" << plan.user->group << "\n"
      << "  #ExecStartPre=" << tosserRuns << "TOSS-COMMAND\n"
      << "  #ExecStartPost=" << tosserRuns << "SCAN-COMMAND\n"
      << "then: systemctl enable --now " << ShellWord(unit + ".timer") << "\n";
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The packaged logrotate entry with this folder and user, without its
// opening comment.
void PrintLogRotation(const std::string& dir, const HostPlan& plan, const fs::path& templates,
                      std::ostream& out) {
  std::ifstream in(templates / "logrotate", std::ios::binary);
  std::string entry, line;
  while (std::getline(in, line))
    if (!entry.empty() || (!line.empty() && line[0] != '#')) entry += "  " + line + "\n";
  if (entry.empty()) {
    out << "The logs: no logrotate entry is installed in " << templates.string() << ".\n";
    return;
  }
  entry = Replaced(Replaced(Replaced(entry, "@DIR@", dir), "@USER@", plan.user->user), "@GROUP@",
                   plan.user->group);
  std::string file = "scrawl" + dir;
  for (char& c : file)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
  out << "The logs: as root, put this in /etc/logrotate.d/" << file << ":\n" << entry;
}

}  // namespace

bool PlanForHost(const InitRequest& r, HostPlan& plan, std::ostream& err) {
  std::string why;
  for (auto [named, account] :
       {std::pair{&r.user, &plan.user}, std::pair{&r.tosser, &plan.tosser}}) {
    if (named->empty()) continue;
    *account = platform::FindAccount(*named, why);
    if (!*account) {
      err << "scrawl: --init: " << why << "; nothing copied\n";
      return false;
    }
  }
  plan.tosserGroupGiven = r.tosser.find(':') != std::string::npos;
  std::error_code ec;
  if (plan.user && fs::is_symlink(r.dir, ec)) {
    err << "scrawl: --init: " << r.dir.string()
        << " is a symbolic link, which --user does not follow; name the folder itself\n";
    return false;
  }
  if (r.ibolJam.empty()) return true;
  if (!FitsTheIni(r.ibolJam)) {
    err << "scrawl: --init: the base \"" << r.ibolJam << "\" cannot be a line of SCRAWL.INI\n";
    return false;
  }
  if (fs::exists(fs::symlink_status(platform::ResolvePath((r.dir / "SCRAWL.INI").string()), ec))) {
    err << "scrawl: " << (r.dir / "SCRAWL.INI").string()
        << " is there already; nothing copied (without --ibol-jam --init leaves it)\n";
    return false;
  }
  return true;
}

bool ReadyForHost(const InitRequest& r, const HostPlan& plan, std::vector<std::string> copied,
                  const fs::path& templates, std::ostream& out, std::ostream& err) {
  const std::string dir = Absolute(r.dir);
  if (!r.ibolJam.empty()) {
    try {
      WriteIni(r);
    } catch (const std::exception& e) {
      err << "scrawl: --init: " << e.what() << "\n";
      return false;
    }
    copied.push_back("SCRAWL.INI");
    PrintAreaLine(r, out);
    if (!MakeBaseFolder(r, plan, out, err)) return false;
  }
  if (!plan.user) {
    out << "Give the folder to the user the host runs the door as (chown -R), or\n"
        << "make it with --init DIR --user USER, which also prints the set-up of the\n"
        << "schedule and the logs for that user.\n";
    return true;
  }
  if (std::string why =
          platform::GiveFolder(r.dir.string(), copied, plan.user->uid, plan.user->gid);
      !why.empty()) {
    err << "scrawl: --init: cannot give the folder to " << plan.user->user << ": " << why << "\n";
    return false;
  }
  out << "Gave " << dir << " to " << Who(*plan.user) << ".\n";
  PrintSchedule(dir, plan, out);
  PrintLogRotation(dir, plan, templates, out);
  return true;
}

std::string EscapedPath(const std::string& absolute) {
  std::string path = fs::path(absolute).lexically_normal().string();
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  while (!path.empty() && path.back() == '/') path.pop_back();
  if (path.empty()) return "-";
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (c == '/') {
      out += '-';
    } else if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_' ||
               c == ':' || (c == '.' && i > 0)) {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace wall
