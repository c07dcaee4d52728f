#include "procfs.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

namespace {
std::string Slurp(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The number after "name:" in /proc/PID/status, or -1.
long StatusField(const std::string& status, const std::string& name) {
  size_t at = status.find("\n" + name + ":");
  if (at == std::string::npos) return -1;
  return std::strtol(status.c_str() + at + name.size() + 2, nullptr, 10);
}
}  // namespace

std::optional<Usage> ReadUsage(pid_t pid) {
  std::string stat = Slurp(pid, "stat");
  size_t paren = stat.rfind(')');
  if (paren == std::string::npos) return std::nullopt;
  // Fields after the command name start at field 3; utime and stime are 14 and 15.
  std::istringstream fields(stat.substr(paren + 1));
  std::vector<std::string> f;
  for (std::string w; fields >> w;) f.push_back(w);
  if (f.size() < 13) return std::nullopt;
  Usage u;
  u.cpuSeconds = (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
  std::string sched = Slurp(pid, "schedstat");
  if (!sched.empty()) u.runSeconds = std::stod(sched) / 1e9;
  std::string status = "\n" + Slurp(pid, "status");
  u.switches = StatusField(status, "voluntary_ctxt_switches") +
               StatusField(status, "nonvoluntary_ctxt_switches");
  return u;
}

long PeakKib(pid_t pid) { return StatusField("\n" + Slurp(pid, "status"), "VmHWM"); }

}  // namespace bench
