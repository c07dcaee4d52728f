// The wall as a web page: the wall screen's bricks and its ten lines in the
// colours a caller sees, light or dark as the reader's system prefers, on
// one self-contained page that fetches nothing and runs nothing.
#include <string>
#include <vector>

#include "screen/cp437.h"
#include "terminal/display.h"
#include "wall/web/web.h"

namespace wall {
namespace {

// A background and the 16 PC colours on it, each at a contrast of 4.5:1 or
// more. On white, the bright colours darken to stay legible (yellow turns
// ochre, white near black); on black, the dim ones lighten.
struct Theme {
  const char* background;
  const char* colors[16];
};

const Theme kLight = {
    "#ffffff",
    {"#000000", "#0000aa", "#006e00", "#006a6a", "#aa0000", "#a000a0", "#7a4a00", "#505050",
     "#666666", "#2a44d0", "#0a7d0a", "#00717a", "#c8001e", "#b0009e", "#735c00", "#1c1c1c"}};
const Theme kDark = {
    "#0c0c0c",
    {"#8a8a8a", "#7c9cff", "#34c234", "#25c2c2", "#f05a5a", "#e066e0", "#c89a3c", "#c0c0c0",
     "#949494", "#9fb4ff", "#55ff55", "#55ffff", "#ff7b7b", "#ff80ff", "#ffff55", "#ffffff"}};

// The system's own monospace faces; none is fetched.
const char* const kFonts =
    "ui-monospace,\"Cascadia Mono\",\"DejaVu Sans Mono\",Menlo,Consolas,\"Liberation Mono\","
    "monospace";

std::string ThemeRules(const Theme& t) {
  std::string css = std::string("body{background:") + t.background + ";color:" + t.colors[7] + "}";
  for (int i = 0; i < 16; ++i) css += ".c" + std::to_string(i) + "{color:" + t.colors[i] + "}";
  return css;
}

// The brick bands shrink to the page's width (78 characters of about 0.6em
// each) rather than make it scroll sideways; the wall lines wrap instead.
// Below 32rem the band's label would be too small to read, so the band is
// bricks alone there. Blinking text blinks, as on a caller's terminal,
// unless the reader asks for less motion; the time is never broken.
std::string Style() {
  return std::string(":root{color-scheme:light dark}") +
         "body{margin:0;padding:1rem;font:1rem/1.35 " + kFonts + "}" +
         "main{max-width:80ch;margin:0 auto}"
         "h1{font-size:1.25rem;margin:0 0 .75rem;overflow-wrap:anywhere}"
         ".bricks{margin:0;white-space:pre;overflow:hidden;line-height:1;"
         "font-size:min(1rem,calc((100vw - 2rem)/48))}"
         "ol{list-style:none;margin:.5rem 0;padding:0}"
         "li{white-space:pre-wrap;overflow-wrap:anywhere;min-height:1.35em}"
         ".narrow{display:none}"
         "@media (max-width:32rem){.wide{display:none}.narrow{display:inline}}"
         ".blink{animation:blink 1.1s step-end infinite}"
         "@keyframes blink{50%{opacity:0}}"
         "@media (prefers-reduced-motion:reduce){.blink{animation:none}}"
         "time{white-space:nowrap}"
         "p{margin:.75rem 0 0}" +
         ThemeRules(kLight) + "@media (prefers-color-scheme:dark){" + ThemeRules(kDark) + "}";
}

// CP437 text as HTML text: every markup character written as a reference,
// a TAB a blank as the wall shows it.
std::string Html(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '\t':
        out += ' ';
        break;
      default:
        out += screen::Cp437ToUtf8(static_cast<uint8_t>(c));
    }
  }
  return out;
}

std::string Bytes(std::initializer_list<std::pair<unsigned char, int>> runs) {
  std::string out;
  for (auto [byte, count] : runs) out.append(static_cast<size_t>(count), static_cast<char>(byte));
  return out;
}

// Rows of CP437 text as HTML lines.
std::string Rows(const std::vector<std::string>& rows) {
  std::string out;
  for (const std::string& r : rows) out += (out.empty() ? "" : "\n") + Html(r);
  return out;
}

// The wall screen's two bands of bricks, five rows each: a top, three
// middle rows and a bottom.
const std::string kTop = Bytes({{0xDA, 1}, {0xC2, 76}, {0xBF, 1}});
const std::string kBottom = Bytes({{0xC0, 1}, {0xC1, 76}, {0xD9, 1}});
const std::string kMiddle = Bytes({{0xC3, 1}, {0xC5, 76}, {0xB4, 1}});

// The upper band's middle rows carry the label on a wide page, bricks
// alone on a narrow one; the line ends sit outside both.
std::string UpperBand() {
  std::string side = Bytes({{0xC3, 1}, {0xC5, 28}, {0xB4, 1}});
  std::string labelled = Rows({Bytes({{0xC3, 1}, {0xC5, 29}, {0xC1, 18}, {0xC5, 29}, {0xB4, 1}}),
                               side + " Wall Scrawls 2.0 " + side,
                               Bytes({{0xC3, 1}, {0xC5, 29}, {0xC2, 18}, {0xC5, 29}, {0xB4, 1}})});
  return Html(kTop) + "\n<span class=\"wide\">" + labelled + "</span><span class=\"narrow\">" +
         Rows({kMiddle, kMiddle, kMiddle}) + "</span>\n" + Html(kBottom);
}

std::string LowerBand() { return Rows({kTop, kMiddle, kMiddle, kMiddle, kBottom}); }

std::string Class(int fg, bool blink) { return "c" + std::to_string(fg) + (blink ? " blink" : ""); }

// One wall line: its runs of colour, each a span of its colour's class.
std::string LineItem(const std::string& line, int fg) {
  std::string out = "<li class=\"" + Class(fg, false) + "\">";
  for (const terminal::ColorRun& run : terminal::ColorRuns(line, fg, 0))
    out += "<span class=\"" + Class(run.fg, run.blink) + "\">" + Html(run.text) + "</span>";
  return out + "</li>\n";
}

}  // namespace

std::string WebPage(const WebWall& w) {
  const std::string board = Html(w.board);
  const std::string updated = IsoUtc(w.updated);
  std::string page =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
      "'unsafe-inline'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n"
      "<title>" +
      board + "</title>\n<style>" + Style() +
      "</style>\n"
      "</head>\n"
      "<body>\n"
      "<main>\n"
      "<h1 class=\"c15\">" +
      board + "</h1>\n<pre class=\"bricks c8\" aria-hidden=\"true\">" + UpperBand() +
      "</pre>\n<ol>\n";
  for (size_t i = 0; i < w.lines.size(); ++i) page += LineItem(w.lines[i], WallLineColor(i));
  page += "</ol>\n<pre class=\"bricks c8\" aria-hidden=\"true\">" + LowerBand() + "</pre>\n";
  page += "<p class=\"c7\">Last change: <time datetime=\"" + updated + "\">" + updated +
          "</time></p>\n</main>\n</body>\n</html>\n";
  return page;
}

}  // namespace wall
