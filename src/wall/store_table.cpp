// The table of the wall's files, and a change as the text of a hand-over.
#include <cstdlib>

#include "platform/files.h"
#include "wall/store.h"
#include "wall/store_files.h"

namespace wall {
namespace {

std::string Join(std::initializer_list<std::string> fields) {
  std::string out;
  for (const std::string& f : fields) out += (out.empty() ? "" : "\t") + Escape(f);
  return out + "\n";
}

}  // namespace

std::vector<StoreFile> StoreTable(const Session& s) {
  std::vector<StoreFile> t = {
      {"SCRAWL.DTA", Part::kLines, [](const WallState& st) { return WallText(st.lines); }},
      {SourcesPath(), Part::kLines, SourcesText},
      {"BULLG.BLT", Part::kLines,
       [](const WallState& st) { return BuildBulletins(st.lines).ansi; }},
      {"BULL.BLT", Part::kLines,
       [](const WallState& st) { return BuildBulletins(st.lines).plain; }},
      {"BULL@.BLT", Part::kLines,
       [](const WallState& st) { return BuildBulletins(st.lines).atCodes; }},
      {"BULLR.BLT", Part::kLines, [](const WallState& st) { return BuildBulletins(st.lines).rip; }},
  };
  for (StoreFile& f : WebStoreFiles(s)) t.push_back(std::move(f));
  t.push_back({"SCRAWL.IDS", Part::kNet, [](const WallState& st) { return NetStateText(st.net); }});
  t.push_back({SpoolPath(), Part::kSpool, SpoolText});
  return t;
}

std::string ChangeText(const Change& c) {
  std::string out = "change\n";
  if (c.remove != 0) out += Join({"remove", std::to_string(c.remove), c.removeText});
  for (const NewLine& l : c.add) {
    out += Join({"line", l.source, l.id, l.text});
    if (l.post)
      out += Join({"post", Hex8(l.post->written), l.post->address, l.post->author, l.post->board,
                   l.post->text});
  }
  for (const std::string& id : c.posted) out += Join({"posted", id});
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
      c.remove = std::atoi(f[1].c_str());
      c.removeText = f[2];
    } else if (kind == "line" && f.size() == 4) {
      c.add.push_back({f[3], f[1], f[2], std::nullopt});
    } else if (kind == "post" && f.size() == 6 && !c.add.empty()) {
      c.add.back().post = PostOf{static_cast<uint32_t>(std::strtoul(f[1].c_str(), nullptr, 16)),
                                 f[2], f[3], f[4], f[5]};
    } else if (kind == "posted" && f.size() == 2) {
      c.posted.push_back(f[1]);
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;  // cut short
}

}  // namespace wall
