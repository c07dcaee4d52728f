// What the kernel counts for a process: CPU time, context switches, memory.
#pragma once

#include <sys/types.h>

#include <optional>

namespace bench {

struct Usage {
  double cpuSeconds = 0;   // utime + stime from /proc/PID/stat (clock ticks)
  double runSeconds = -1;  // time on a CPU from /proc/PID/schedstat (ns); -1 if absent
  long switches = 0;       // voluntary + involuntary context switches
};

std::optional<Usage> ReadUsage(pid_t pid);

// VmHWM (peak resident set) in KiB; -1 when unreadable.
long PeakKib(pid_t pid);

}  // namespace bench
