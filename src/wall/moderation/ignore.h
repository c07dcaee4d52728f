// The boards whose posts the wall never takes (ibol_ignore in SCRAWL.INI):
// FTN addresses, each exact ("21:3/100", a point as "21:3/100.2") or with
// "*" for the rest: "21:*" a whole zone, "21:3/*" a whole net, "21:3/100.*"
// a node and all its points.
#pragma once

#include <string>
#include <vector>

#include "ibol/ftn.h"

namespace wall {

class IgnoreList {
 public:
  // The list of the setting's words; a word that is no address or pattern
  // is left out and added to bad, for the caller to report.
  static IgnoreList Parse(const std::vector<std::string>& words, std::vector<std::string>& bad);

  bool Empty() const { return patterns_.empty(); }
  bool Holds(const ibol::Address& board) const;

 private:
  // How much of the address a pattern fixes.
  enum class Fixed { kZone, kNet, kNode, kPoint };
  struct Pattern {
    ibol::Address address;
    Fixed fixed;
  };
  std::vector<Pattern> patterns_;
};

}  // namespace wall
