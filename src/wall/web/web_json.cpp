// The wall as JSON for the board's own web code: each line as typed, as
// shown without its colour codes, and cut into coloured spans. The JSON
// library does all the quoting.
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "screen/cp437.h"
#include "terminal/display.h"
#include "wall/web/web.h"

namespace wall {

std::string Utf8Of(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) out += screen::Cp437ToUtf8(static_cast<uint8_t>(c));
  return out;
}

std::string IsoUtc(int64_t seconds) {
  using namespace std::chrono;
  sys_seconds t{std::chrono::seconds(seconds)};
  sys_days day = floor<days>(t);
  year_month_day date{day};
  hh_mm_ss<std::chrono::seconds> time{t - day};
  char out[32];
  std::snprintf(out, sizeof out, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return out;
}

namespace {

// Text as the wall shows it: a TAB is a blank there.
std::string Shown(std::string cp437) {
  for (char& c : cp437)
    if (c == '\t') c = ' ';
  return Utf8Of(cp437);
}

// "</" only ever stands inside a JSON string, where "<\/" means the same;
// so written, the document may sit inside a page's script element.
std::string ScriptSafe(const std::string& json) {
  std::string out;
  out.reserve(json.size());
  for (size_t i = 0; i < json.size(); ++i) {
    out += json[i];
    if (json[i] == '<' && i + 1 < json.size() && json[i + 1] == '/') out += '\\';
  }
  return out;
}

}  // namespace

int WallLineColor(size_t i) {
  static const int cycle[] = {10, 14, 11, 12, 13};
  return cycle[i % 5];
}

std::string WebJson(const WebWall& w) {
  using Json = nlohmann::ordered_json;
  Json lines = Json::array();
  for (size_t i = 0; i < w.lines.size(); ++i) {
    Json spans = Json::array();
    std::string plain;
    for (const terminal::ColorRun& run : terminal::ColorRuns(w.lines[i], WallLineColor(i), 0)) {
      plain += run.text;
      spans.push_back(
          {{"text", Shown(run.text)}, {"fg", run.fg}, {"bg", run.bg}, {"blink", run.blink}});
    }
    lines.push_back({{"text", Utf8Of(w.lines[i])},
                     {"plain", Shown(plain)},
                     {"spans", spans},
                     {"source", w.sources[i].empty() ? "local" : Utf8Of(w.sources[i])}});
  }
  Json doc = {{"board", Utf8Of(w.board)}, {"updated", IsoUtc(w.updated)}, {"lines", lines}};
  return ScriptSafe(doc.dump(2)) + "\n";
}

}  // namespace wall
