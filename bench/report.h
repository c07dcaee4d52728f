// The table of figures the benchmark prints, and the notes on steps the
// door did not reach.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Row {
  std::string figure;
  std::string door;
  std::string references;
  std::string target;
  std::string met;  // "yes", "NO" or "" when the figure has no target
};

class Report {
 public:
  void Add(Row row) { rows_.push_back(std::move(row)); }
  // A door peak-memory figure; printed as rows at the end, beside refKib.
  void Peak(const std::string& what, long kib) { peaks_.emplace_back(what, kib); }
  void PeakReference(long kib) { refKib_ = kib; }
  // A step the door did not reach: the stage's figures are missing.
  void Fail(const std::string& stage, const std::string& why);
  bool complete() const { return failures_.empty(); }
  void Print() const;

 private:
  std::vector<Row> rows_;
  std::vector<std::pair<std::string, long>> peaks_;
  long refKib_ = -1;
  std::vector<std::string> failures_;
};

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string Met(bool ok) { return ok ? "yes" : "NO"; }

}  // namespace bench
