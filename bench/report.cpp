#include "report.h"

#include <cstdarg>
#include <cstdio>

namespace bench {

std::string Format(const char* format, ...) {
  char buf[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

void Report::Fail(const std::string& stage, const std::string& why) {
  failures_.push_back(stage + ": " + why);
  std::fprintf(stderr, "scrawl_bench: %s: %s\n", stage.c_str(), why.c_str());
}

void Report::Print() const {
  std::vector<Row> rows = rows_;
  std::string ref = refKib_ < 0 ? "" : Format("sleeping poller %.1f MiB", refKib_ / 1024.0);
  for (const auto& [what, kib] : peaks_) {
    bool ok = kib >= 0 && kib < 8 * 1024;
    rows.push_back({"Peak memory (VmHWM), " + what,
                    kib < 0 ? "unreadable" : Format("%.1f MiB", kib / 1024.0), ref, "< 8 MiB",
                    Met(ok)});
  }
  std::printf("\n| Figure | Door | References | Target | Met |\n|---|---|---|---|---|\n");
  for (const Row& r : rows) {
    std::printf("| %s | %s | %s | %s | %s |\n", r.figure.c_str(), r.door.c_str(),
                r.references.c_str(), r.target.c_str(), r.met.c_str());
  }
  if (!failures_.empty()) {
    std::printf("\nSteps the door did not reach (their figures are missing):\n");
    for (const auto& f : failures_) std::printf("- %s\n", f.c_str());
  }
}

}  // namespace bench
