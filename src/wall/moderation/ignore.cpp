// Patterns of ignored boards: the part before the "*" is read as a whole
// address with zeros for what the "*" stands for, so one address parser
// checks every form.
#include "wall/moderation/ignore.h"

#include <optional>

namespace wall {

IgnoreList IgnoreList::Parse(const std::vector<std::string>& words, std::vector<std::string>& bad) {
  struct Form {
    const char* tail;     // how the pattern ends
    const char* padding;  // what stands in for the "*"
    Fixed fixed;
  };
  static const Form forms[] = {
      {":*", ":0/0", Fixed::kZone}, {"/*", "/0", Fixed::kNet}, {".*", "", Fixed::kNode}};
  IgnoreList list;
  for (const std::string& word : words) {
    std::string text = word.substr(0, word.find('@'));  // the domain is not kept
    Fixed fixed = Fixed::kPoint;
    for (const Form& f : forms) {
      if (text.ends_with(f.tail)) {
        text = text.substr(0, text.size() - 2) + f.padding;
        fixed = f.fixed;
        break;
      }
    }
    std::optional<ibol::Address> a = ibol::ParseAddress(text);
    if (!a || text.find('*') != std::string::npos) {
      bad.push_back(word);
      continue;
    }
    list.patterns_.push_back({*a, fixed});
  }
  return list;
}

bool IgnoreList::Holds(const ibol::Address& board) const {
  for (const Pattern& p : patterns_) {
    const ibol::Address& a = p.address;
    if (a.zone != board.zone) continue;
    if (p.fixed == Fixed::kZone) return true;
    if (a.net != board.net) continue;
    if (p.fixed == Fixed::kNet) return true;
    if (a.node != board.node) continue;
    if (p.fixed == Fixed::kNode || a.point == board.point) return true;
  }
  return false;
}

}  // namespace wall
