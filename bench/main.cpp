// scrawl_bench [SCRAWL_BINARY [SAMPLE_DIR]]
// Runs the door on pseudo-terminals and prints its figures beside reference
// programs measured in the same run. Exit status 0 when every figure was
// measured (whether or not it meets its target), 1 when the door did not
// reach a step, 2 on bad arguments.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "crowd.h"
#include "edges.h"
#include "moderation.h"
#include "network.h"
#include "references.h"
#include "report.h"
#include "stages.h"

namespace {
std::string SelfPath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}
}  // namespace

int main(int argc, char** argv) {
  if (int status = bench::RunReference(argc, argv); status >= 0) return status;
  // Absolute paths: the door runs in a scratch directory.
  bench::Paths paths{std::filesystem::absolute(argc > 1 ? argv[1] : SCRAWL_BENCH_DOOR),
                     std::filesystem::absolute(argc > 2 ? argv[2] : SCRAWL_BENCH_SAMPLE),
                     SelfPath()};
  struct stat st {};
  if (access(paths.door.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "scrawl_bench: the door %s is not an executable\n", paths.door.c_str());
    return 2;
  }
  if (stat(paths.sample.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "scrawl_bench: the sample directory %s is missing\n",
                 paths.sample.c_str());
    return 2;
  }
  std::printf("scrawl_bench: door %s, sample %s\n", paths.door.c_str(), paths.sample.c_str());
  std::fflush(stdout);
  bench::Report report;
  // SCRAWL_BENCH_ONLY=edges, crowd, network, charset, filter or loop runs that stage alone.
  const char* only = std::getenv("SCRAWL_BENCH_ONLY");
  bool all = !only || !*only;
  if (all) {
    bench::MeasureWaitingAndEcho(paths, report);
    bench::MeasureStart(paths, report);
    bench::MeasureThroughput(paths, report);
  }
  if (all || std::string(only) == "edges") bench::MeasureEdges(paths, report);
  if (all || std::string(only) == "crowd") bench::MeasureCrowd(paths, report);
  if (all || std::string(only) == "network") bench::MeasureNetwork(paths, report);
  if (all || std::string(only) == "charset") bench::MeasureCharset(paths, report);
  if (all || std::string(only) == "filter") bench::MeasureFilter(paths, report);
  if (all || std::string(only) == "loop") bench::MeasureLoop(paths, report);
  report.Print();
  return report.complete() ? 0 : 1;
}
