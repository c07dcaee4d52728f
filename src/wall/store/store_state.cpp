// The state a commit changes: the wall's lines and their sources, the ids
// and serial of SCRAWL.IDS, the spool of posts for the message base; how
// the record files are read, and how a change is applied.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "ibol/ftn.h"
#include "platform/base/text.h"
#include "platform/files/files.h"
#include "wall/store/net_state.h"
#include "wall/store/store.h"
#include "wall/store/store_files.h"

namespace wall {
namespace {

// Rebuilds a WallState from the record files, renders the text of the source and spool files, and
// applies a Change to the state in memory. ReadState takes the lines first, since each source is
// matched to its line by a check. SourcesText and SpoolText write what ReadSources and ReadSpool
// take apart again, and entries of another shape are left out as faults. ApplyChange writes no
// file: it edits the state and returns flags for the groups it touched.
bool IsHex8(const std::string& t) {
  return t.size() == 8 && std::all_of(t.begin(), t.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

uint32_t FromHex(const std::string& t) {
  return static_cast<uint32_t>(std::strtoul(t.c_str(), nullptr, 16));
}

// A wall line's check in SCRAWL.SRC, so a source never sticks to another
// line (a wall edited by hand, a file of an older wall).
std::string LineCheck(const std::string& line) { return Hex8(ibol::JamCrc(line)); }

template <typename Array>
void RotateIn(Array& a, const typename Array::value_type& v) {
  std::rotate(a.begin(), a.begin() + 1, a.end());
  a.back() = v;
}

// Line n (1 to 10) taken out; the older lines move up and an empty local
// line comes in as the oldest. A line that moved since the sysop saw it is
// found by its text; none of that text, nothing is removed.
bool RemoveLine(WallState& st, int n, const std::string& text) {
  if (n < 1 || n > 10) return false;
  size_t at = static_cast<size_t>(n - 1);
  // An empty text skips this check, so line n goes whatever it holds.
  if (!text.empty() && st.lines[at] != text) {
    // The search runs from the newest line back, so of two equal lines the newer is taken.
    auto it = std::find(st.lines.rbegin(), st.lines.rend(), text);
    if (it == st.lines.rend()) return false;
    // Turns the reverse position into an index: a match on the newest line has rend() - it = 10,
    // so at is 9.
    at = static_cast<size_t>(st.lines.rend() - it - 1);
  }
  // Goes downward so that each entry is copied before it is overwritten: with at = 3, entries 2, 1
  // and 0 land in 3, 2 and 1. Sources move with their lines.
  for (size_t i = at; i > 0; --i) {
    st.lines[i] = st.lines[i - 1];
    st.sources[i] = st.sources[i - 1];
  }
  st.lines[0] = "";
  st.sources[0] = kLocalSource;
  return true;
}

}  // namespace

// The fields of a tab-separated line, unescaped.
std::vector<std::string> Fields(const std::string& line) {
  // Splitting comes before unescaping, or a tab inside a field would cut it in two.
  std::vector<std::string> out = platform::TabFields(line);
  for (std::string& field : out) field = Unescape(field);
  return out;
}

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    // The backslash is doubled so that a typed backslash followed by t does not come back as a
    // tab.
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    // A character with no code of its own is kept without its backslash, which also turns a
    // doubled one back into one.
    out += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
  }
  return out;
}

StoreFailure::StoreFailure(const platform::RunError& e) : platform::RunError(e) {
  where = platform::Circumstances(e);
  if (where.empty())
    where = platform::ResolvePath("SCRAWL.DTA") + ": " + platform::ErrorMessage(e.code);
}

std::string SpooledPost::Msgid() const { return address + " " + Hex8(serial); }

Change Change::Add(NewLine line) {
  Change c;
  c.add.push_back(std::move(line));
  return c;
}

Change Change::Import(std::vector<NewLine> lines) {
  Change c;
  c.add = std::move(lines);
  return c;
}

Change Change::Remove(int n, std::string text) {
  Change c;
  c.remove = n;
  c.removeText = std::move(text);
  return c;
}

std::string SourcesText(const WallState& st) {
  std::string out;
  for (size_t i = 0; i < st.lines.size(); ++i)
    out += LineCheck(st.lines[i]) + " " + st.sources[i] + "\r\n";
  return out;
}

Sources ReadSources(const WallLines& lines, std::vector<ReadFault>* faults) {
  Sources out;
  out.fill(kLocalSource);
  std::optional<std::string> text = platform::ReadOwnFileIfThere(SourcesPath());
  if (!text) return out;
  std::vector<std::pair<std::string, std::string>> kept;  // check, source
  platform::TextReader in(std::move(*text));
  for (int n = 1; !in.AtEnd(); ++n) {
    std::string l = in.ReadLine();
    size_t blank = l.find(' ');
    // The check must be eight characters long; its digits are not tested, as a wrong check just
    // matches no line.
    if (blank == 8 && IsSourceText(l.substr(blank + 1))) {
      kept.emplace_back(l.substr(0, blank), l.substr(blank + 1));
    } else if (faults) {
      faults->push_back({Part::kLines, SourcesPath(),
                         "line " + std::to_string(n) + " is not a line's check and source"});
    }
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string check = LineCheck(lines[i]);
    // The entry at the same place is tried first, so equal lines with different sources keep their
    // own.
    if (i < kept.size() && kept[i].first == check) {
      out[i] = kept[i].second;
      continue;
    }
    // A line that moved is found by its check anywhere in the file; of several matches the last
    // wins. With none it stays local.
    for (const auto& k : kept)
      if (k.first == check) out[i] = k.second;
  }
  return out;
}

std::string SpoolText(const WallState& st) {
  std::string out;
  for (const SpooledPost& p : st.spool)
    out += Hex8(p.serial) + "\t" + Hex8(p.written) + "\t" + Escape(p.address) + "\t" +
           Escape(p.author) + "\t" + Escape(p.board) + "\t" + Escape(p.text) + "\r\n";
  return out;
}

std::vector<SpooledPost> ReadSpool(std::vector<ReadFault>* faults) {
  std::vector<SpooledPost> out;
  std::optional<std::string> text = platform::ReadOwnFileIfThere(SpoolPath());
  if (!text) return out;
  platform::TextReader in(std::move(*text));
  for (int n = 1; !in.AtEnd(); ++n) {
    std::vector<std::string> f = Fields(in.ReadLine());
    // The digits are tested first because strtoul takes a malformed number without complaint.
    if (f.size() == 6 && IsHex8(f[0]) && IsHex8(f[1])) {
      SpooledPost p{FromHex(f[0]), FromHex(f[1]), f[2], f[3], f[4], f[5]};
      if (FitPost(p)) {
        out.push_back(std::move(p));
        continue;
      }
    }
    if (faults)
      faults->push_back({Part::kSpool, SpoolPath(),
                         "line " + std::to_string(n) + " is not a post this door spools"});
  }
  return out;
}

WallState ReadState() {
  WallState st;
  st.lines = ReadWall();
  st.sources = ReadSources(st.lines, &st.faults);
  st.net = ReadNetState();
  st.spool = ReadSpool(&st.faults);
  return st;
}

Changed ApplyChange(WallState& st, const Change& change) {
  Changed c;
  c.web = change.web;
  // The removal goes first, while n still counts the wall as it was: each added line shifts the
  // numbers.
  if (change.remove != 0) c.lines = RemoveLine(st, change.remove, change.removeText);
  for (const NewLine& line : change.add) {
    if (!line.id.empty()) {
      // A known id drops the line and its post together.
      if (st.net.Seen(line.id)) continue;
      st.net.Add(line.id);
      c.net = true;
    }
    RotateIn(st.lines, line.text);
    RotateIn(st.sources, line.source.empty() ? std::string(kLocalSource) : line.source);
    c.lines = true;
    if (!line.post) continue;
    const PostOf& p = *line.post;
    // The serial moves past the last one even within one second: after serial 1000, a post written
    // at 1000 gets 1001, and one written at 2000 gets 2000. This keeps their Msgids apart.
    st.net.serial = std::max(p.written, st.net.serial + 1);
    st.spool.push_back({st.net.serial, p.written, p.address, p.author, p.board, p.text});
    c.net = c.spool = true;
  }
  for (const std::string& id : change.posted) {
    size_t before = st.spool.size();
    // An id that matches no spooled post removes nothing and raises no flag.
    std::erase_if(st.spool, [&](const SpooledPost& p) { return p.Msgid() == id; });
    c.spool = c.spool || st.spool.size() != before;
  }
  return c;
}

}  // namespace wall
