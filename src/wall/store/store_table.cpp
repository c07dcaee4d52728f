// The table of the wall's files, and a change as the text of a hand-over.
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "ibol/ftn.h"
#include "platform/files/files.h"
#include "wall/store/bulletins.h"
#include "wall/store/net_state.h"
#include "wall/store/store.h"
#include "wall/store/store_files.h"

namespace wall {
namespace {

// Lists the files of the store, each with a function that renders its text from a WallState, and
// turns a Change into text and back. ChangeText and ParseChange must agree on the kinds, the field
// order and the closing mark. ParseChange judges only the shape of a text; ChangeFault holds the
// values to their limits and words the first fault it meets. FitPost puts the same text rules to
// posts read back from the spool.
std::string Join(std::initializer_list<std::string> fields) {
  std::string out;
  // The tab is left out while out is empty, so the first field must not be empty; the callers pass
  // a fixed word there.
  for (const std::string& f : fields) out += (out.empty() ? "" : "\t") + Escape(f);
  return out + "\n";
}

// The longest line a caller can type (the plain track's entry).
constexpr size_t kLongestLine = 79;
// The longest removed line looked for.
constexpr size_t kLongestRemoved = 4096;
// The longest post id kept (a MSGID, or a post's key without one).
constexpr size_t kLongestId = 128;

// What a caller's line may hold: printable CP437, no DEL, no 0xFF.
std::string TextFault(const std::string& what, const std::string& text) {
  if (text.size() > kLongestLine)
    return what + " of " + std::to_string(text.size()) + " bytes, longer than a line";
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and fall under 0x20 without the
    // cast.
    auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || b == 0xFF) return what + " holding a control byte";
  }
  return {};
}

// An empty id passes: it marks a line that ApplyChange adds without looking for a repeat.
std::string IdFault(const std::string& id) {
  if (id.size() > kLongestId) return "a post id longer than " + std::to_string(kLongestId);
  for (char c : id)
    if (static_cast<unsigned char>(c) < 0x20) return "a post id holding a control byte";
  return {};
}

std::string LineFault(const NewLine& l) {
  if (std::string why = TextFault("a line", l.text); !why.empty()) return why;
  if (!IsSourceText(l.source)) return "a source that is not an address";
  if (std::string why = IdFault(l.id); !why.empty()) return why;
  if (!l.post) return {};
  if (!ibol::ParseAddress(l.post->address)) return "a post from no address";
  for (const std::string* t : {&l.post->author, &l.post->board, &l.post->text})
    if (std::string why = TextFault("a post's field", *t); !why.empty()) return why;
  return {};
}

// The four bulletins are made together, once for the lines a commit
// writes: each file of the table takes its own from that making.
using BulletinOf = std::string Bulletins::*;
std::function<std::string(const WallState&)> BulletinRender(
    const std::shared_ptr<std::optional<std::pair<WallLines, Bulletins>>>& made, BulletinOf which) {
  return [made, which](const WallState& st) {
    // The making is kept with the lines it came from: the first of the four files to be rendered
    // builds it, the others reuse it while the lines are equal, and different lines build it anew.
    if (!*made || (*made)->first != st.lines) made->emplace(st.lines, BuildBulletins(st.lines));
    return (*made)->second.*which;
  };
}

}  // namespace

bool IsSourceText(const std::string& source) {
  return source == kLocalSource || source == "unknown" || ibol::ParseAddress(source).has_value();
}

bool FitPost(const SpooledPost& p) {
  // The wording of a fault is dropped here; only whether there is one counts.
  return ibol::ParseAddress(p.address) && TextFault("", p.author).empty() &&
         TextFault("", p.board).empty() && TextFault("", p.text).empty();
}

std::string ChangeFault(const Change& c) {
  // 0 passes, since it means that nothing is removed.
  if (c.remove < 0 || c.remove > 10) return "a line number out of 1 to 10";
  // The removed line is only looked for, and may be one edited into
  // SCRAWL.DTA by hand, longer than a caller's.
  if (c.removeText.size() > kLongestRemoved ||
      c.removeText.find_first_of("\r\n") != std::string::npos)
    return "a removed line that is no line of a wall";
  for (const NewLine& l : c.add)
    if (std::string why = LineFault(l); !why.empty()) return why;
  for (const std::string& id : c.posted)
    if (std::string why = IdFault(id); !why.empty()) return why;
  return {};
}

std::vector<StoreFile> StoreTable(const Session& s) {
  // Each bulletin's renderer holds a share of this, so it lives as long as the last of them does.
  auto made = std::make_shared<std::optional<std::pair<WallLines, Bulletins>>>();
  std::vector<StoreFile> t = {
      {"SCRAWL.DTA", "SCRAWL.DTA", Part::kLines,
       [](const WallState& st) { return WallText(st.lines); }},
      {"SCRAWL.SRC", SourcesPath(), Part::kLines, SourcesText},
      {"BULLG.BLT", "BULLG.BLT", Part::kLines, BulletinRender(made, &Bulletins::ansi),
       kReadByAllMode},
      {"BULL.BLT", "BULL.BLT", Part::kLines, BulletinRender(made, &Bulletins::plain),
       kReadByAllMode},
      {"BULL@.BLT", "BULL@.BLT", Part::kLines, BulletinRender(made, &Bulletins::atCodes),
       kReadByAllMode},
      {"BULLR.BLT", "BULLR.BLT", Part::kLines, BulletinRender(made, &Bulletins::rip),
       kReadByAllMode},
  };
  for (StoreFile& f : WebStoreFiles(s)) t.push_back(std::move(f));
  t.push_back({"SCRAWL.IDS", "SCRAWL.IDS", Part::kNet,
               [](const WallState& st) { return NetStateText(st.net); }});
  t.push_back({"SCRAWL.OUT", SpoolPath(), Part::kSpool, SpoolText});
  return t;
}

std::string ChangeText(const Change& c) {
  std::string out = "change\n";
  if (c.remove != 0) out += Join({"remove", std::to_string(c.remove), c.removeText});
  for (const NewLine& l : c.add) {
    // A post carries no reference to its line and must follow it directly, as ParseChange gives it
    // to the last line read.
    out += Join({"line", l.source, l.id, l.text});
    if (l.post)
      out += Join({"post", Hex8(l.post->written), l.post->address, l.post->author, l.post->board,
                   l.post->text});
  }
  for (const std::string& id : c.posted) out += Join({"posted", id});
  if (c.web) out += "web\n";
  // The end mark lets ParseChange tell a whole text from one cut short.
  return out + "end\n";
}

std::optional<Change> ParseChange(const std::string& text) {
  platform::TextReader in(text);
  if (in.AtEnd() || in.ReadLine() != "change") return std::nullopt;
  Change c;
  while (!in.AtEnd()) {
    std::vector<std::string> f = Fields(in.ReadLine());
    const std::string& kind = f[0];
    if (kind == "end") return c;
    if (kind == "remove" && f.size() == 3) {
      // The number is taken as it comes; its range is left to ChangeFault.
      c.remove = std::atoi(f[1].c_str());
      c.removeText = f[2];
    } else if (kind == "line" && f.size() == 4) {
      // The fields change places: the text carries source, id, text, while NewLine takes text,
      // source, id.
      c.add.push_back({f[3], f[1], f[2], std::nullopt});
    } else if (kind == "post" && f.size() == 6 && !c.add.empty()) {
      c.add.back().post = PostOf{static_cast<uint32_t>(std::strtoul(f[1].c_str(), nullptr, 16)),
                                 f[2], f[3], f[4], f[5]};
    } else if (kind == "posted" && f.size() == 2) {
      c.posted.push_back(f[1]);
    } else if (kind == "web" && f.size() == 1) {
      c.web = true;
    } else {
      // One unknown kind or wrong field count refuses the whole text, so no change is taken in
      // part.
      return std::nullopt;
    }
  }
  return std::nullopt;  // cut short
}

}  // namespace wall
