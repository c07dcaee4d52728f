#include "platform/base/text.h"

namespace platform {
namespace {

std::string Strip(std::string_view t, std::string_view what) {
  size_t first = t.find_first_not_of(what);
  if (first == std::string_view::npos) return {};
  return std::string(t.substr(first, t.find_last_not_of(what) - first + 1));
}

}  // namespace

std::string TrimBlanks(std::string_view t) { return Strip(t, " "); }

std::string TrimBlanksAndTabs(std::string_view t) { return Strip(t, " \t"); }

std::string TrimLeft(std::string_view t) {
  size_t first = t.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(t.substr(first));
}

std::string TrimRight(std::string_view t) {
  size_t last = t.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(t.substr(0, last + 1));
}

std::string Upper(std::string_view t) {
  std::string u(t);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

std::string Hex8(uint32_t v) {
  // By hand: the store writes one for every line of a commit.
  std::string hex(8, '0');
  for (int i = 7; i >= 0; --i, v >>= 4) hex[static_cast<size_t>(i)] = "0123456789abcdef"[v & 0xF];
  return hex;
}

std::vector<std::string> TabFields(std::string_view line) {
  std::vector<std::string> out;
  for (size_t at = 0;;) {
    size_t tab = line.find('\t', at);
    out.emplace_back(line.substr(at, tab == std::string_view::npos ? tab : tab - at));
    if (tab == std::string_view::npos) return out;
    at = tab + 1;
  }
}

}  // namespace platform
