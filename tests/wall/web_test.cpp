// The web files: the page's structure, colours and contrast, the JSON's
// shape, and hostile lines that must stay text in both.
#include "wall/web/web.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/ini.h"
#include "support/rig.h"
#include "support/scratch_dir.h"
#include "terminal/display.h"
#include "wall/commands/commands.h"
#include "wall/store/store.h"

namespace {

using namespace std::string_literals;

using nlohmann::json;
using wall::WebWall;

// The sample wall that the page, JSON and hostile-line tests start from, before changing single
// fields. Its ten lines are plain words without colour codes, so they must come back from the page
// unchanged.
WebWall SampleWall() {
  WebWall w;
  w.lines = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
  w.sources[4] = "21:3/7";
  // The hex escape ends at "l", which is no hex digit; a letter from a to f there would be
  // swallowed into the escape.
  w.board = "The \x8Ele Board";  // CP437 0x8E is "Ä"
  w.updated = 1798189200;        // 2026-12-25T09:00:00Z
  return w;
}

// The page's tags by name, in order ("li", "/li", "!DOCTYPE", ...); with
// spans false, without the spans, whose number follows the colour codes.
std::vector<std::string> Tags(const std::string& page, bool spans = true) {
  // Matches the name right after "<" or "</", so escaped text such as "&lt;b" yields nothing. A
  // comment or CDATA opening would show up as the name "!", because that character alone is enough
  // for a match.
  static const std::regex tag("<(/?[!A-Za-z][A-Za-z0-9]*)");
  std::vector<std::string> out;
  for (std::sregex_iterator it(page.begin(), page.end(), tag), end; it != end; ++it)
    if (spans || ((*it)[1] != "span" && (*it)[1] != "/span")) out.push_back((*it)[1]);
  return out;
}

// HTML text back to characters: tags dropped, the references the page
// uses decoded.
std::string TextOf(std::string html) {
  // Tags go before the references are decoded. The other way round, a typed "<script>" would first
  // turn back into a tag and then be dropped as one.
  html = std::regex_replace(html, std::regex("<[^>]*>"), "");
  // The ampersand reference must come last. "&amp;lt;" then reads back as the typed "&lt;";
  // decoded first, it would go on to become "<".
  const std::pair<const char*, const char*> refs[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (auto [ref, ch] : refs) html = std::regex_replace(html, std::regex(ref), ch);
  return html;
}

// The inner HTML of each wall line.
std::vector<std::string> Items(const std::string& page) {
  // The dot does not match a newline, so a match stays within one row of the page. Within that row
  // it is greedy and runs to the last closing tag, so the page must put each item on a row of its
  // own.
  static const std::regex item("<li class=\"c[0-9]+\">(.*)</li>");
  std::vector<std::string> out;
  for (std::sregex_iterator it(page.begin(), page.end(), item), end; it != end; ++it)
    out.push_back((*it)[1]);
  return out;
}

TEST(WebPage, HoldsTheTenLinesInTheWallScreensColours) {
  WebWall w = SampleWall();
  w.lines[9] = "ten @cyan@ *^dim red^ %}blink}";
  std::string page = wall::WebPage(w);
  EXPECT_EQ(
      page.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n", 0), 0u);
  EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                      "'none'; style-src 'unsafe-inline'\">"),
            std::string::npos);
  EXPECT_NE(page.find("<title>The \xC3\x84le Board</title>"), std::string::npos);
  EXPECT_NE(page.find("<time datetime=\"2026-12-25T09:00:00Z\">"), std::string::npos);
  // Box-drawing bricks as Unicode around the lines, the title inside them.
  EXPECT_NE(page.find("\xE2\x94\x9C\xE2\x94\xBC"), std::string::npos);  // "├┼"
  EXPECT_NE(page.find("\xE2\x94\xA4 Wall Scrawls 2.0 \xE2\x94\x9C"), std::string::npos);
  // Each band five rows of 78 on a wide page and on a narrow one, where
  // the label is left out.
  static const std::regex band("<pre class=\"bricks c8\" aria-hidden=\"true\">([\\s\\S]*?)</pre>");
  int bands = 0;
  for (std::sregex_iterator it(page.begin(), page.end(), band), end; it != end; ++it, ++bands) {
    for (const char* hidden : {"narrow", "wide"}) {
      std::string rows = std::regex_replace(
          (*it)[1].str(), std::regex("<span class=\""s + hidden + "\">[^<]*</span>"), "");
      rows = std::regex_replace(rows, std::regex("<[^>]*>"), "");
      EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 4) << hidden;
      // 78 characters a row: a code point starts at every byte but UTF-8's
      // continuation bytes.
      size_t chars = 0;
      for (char c : rows) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 && c != '\n';
      EXPECT_EQ(chars, 5u * 78) << hidden;
      EXPECT_EQ(rows.find("Wall Scrawls") != std::string::npos, bands == 0 && hidden == "narrow"s);
    }
  }
  EXPECT_EQ(bands, 2);

  std::vector<std::string> items = Items(page);
  ASSERT_EQ(items.size(), 10u);
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(TextOf(items[i]), w.lines[i]);
  std::smatch m;
  std::regex_search(page, m, std::regex("<li class=\"c13\">.*ten.*</li>"));
  EXPECT_EQ(m.str(),
            "<li class=\"c13\"><span class=\"c13\">ten </span><span class=\"c11\">cyan</span>"
            "<span class=\"c13\"> </span><span class=\"c4\">dim red</span>"
            "<span class=\"c13\"> </span><span class=\"c15 blink\">blink</span></li>");
  const int cycle[] = {10, 14, 11, 12, 13, 10, 14, 11, 12, 13};
  size_t at = 0;
  for (int fg : cycle) {
    at = page.find("<li class=\"c" + std::to_string(fg) + "\">", at);
    ASSERT_NE(at, std::string::npos) << fg;
    ++at;
  }
}

// How the page shows what a terminal shows: blinking text blinks (not
// underlined like a link) unless the reader wants less motion, a TAB is a
// blank, the time stays on one line, the band's label goes on a narrow page.
TEST(WebPage, ShowsBlinkTabsAndTheTimeAsTheWallDoes) {
  WebWall w = SampleWall();
  w.lines[0] = "a\tb %@blinks@";
  std::string page = wall::WebPage(w);
  EXPECT_EQ(page.find("underline"), std::string::npos);
  EXPECT_NE(page.find(".blink{animation:blink "), std::string::npos);
  EXPECT_NE(page.find("@media (prefers-reduced-motion:reduce){.blink{animation:none}}"),
            std::string::npos);
  EXPECT_NE(page.find("time{white-space:nowrap}"), std::string::npos);
  EXPECT_NE(page.find("@media (max-width:32rem){.wide{display:none}.narrow{display:inline}}"),
            std::string::npos);
  EXPECT_NE(page.find("<span class=\"c10\">a b </span><span class=\"c11 blink\">blinks</span>"),
            std::string::npos);
  EXPECT_EQ(page.find('\t'), std::string::npos);

  json doc = json::parse(wall::WebJson(w));
  EXPECT_EQ(doc["lines"][0]["plain"], "a b blinks");
  EXPECT_EQ(doc["lines"][0]["spans"][0]["text"], "a b ");
}

TEST(WebPage, FetchesNothingAndRunsNothing) {
  std::string page = wall::WebPage(SampleWall());
  // "//" also catches addresses without a scheme. The search covers the whole page, so the
  // sample's own text must hold none of these strings.
  for (const char* fetching : {"src=", "href", "url(", "@import", "@font-face", "<script", "<link",
                               "http:", "https:", "//"})
    EXPECT_EQ(page.find(fetching), std::string::npos) << fetching;
  std::set<std::string> tags;
  // Folds closing tags into their opening names. The comparison is exact: an element newly used by
  // the page fails here until it is added to the set.
  for (const std::string& t : Tags(page)) tags.insert(t[0] == '/' ? t.substr(1) : t);
  EXPECT_EQ(tags,
            (std::set<std::string>{"!DOCTYPE", "html", "head", "meta", "title", "style", "body",
                                   "main", "h1", "pre", "ol", "li", "span", "p", "time"}));
}

// WCAG 2 relative luminance of "#rrggbb".
double Luminance(const std::string& hex) {
  double sum = 0;
  const double weight[] = {0.2126, 0.7152, 0.0722};
  for (int i = 0; i < 3; ++i) {
    // Reads the two digits at offset 1, 3 or 5 and scales them to 0 to 1. For example "80" is 128,
    // about 0.502, which the next step turns into about 0.216 of linear light.
    double c = std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16) / 255.0;
    c = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    sum += weight[i] * c;
  }
  return sum;
}

double Contrast(const std::string& a, const std::string& b) {
  double la = Luminance(a), lb = Luminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter. Black against
  // white gives 1.05 / 0.05 = 21, equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every text colour of one scheme's rules against its background.
void ExpectLegible(const std::string& css, const char* scheme) {
  std::smatch body;
  // The fatal assertion leaves only this helper, so the calling test still goes on to the other
  // scheme.
  ASSERT_TRUE(std::regex_search(
      css, body, std::regex("body\\{background:(#[0-9a-f]{6});color:(#[0-9a-f]{6})")))
      << scheme;
  const std::string bg = body[1];
  EXPECT_GE(Contrast(body[2], bg), 4.5) << scheme << " body";
  std::set<int> seen;
  // Matches a rule only if the colour is its sole declaration. A colour class with anything more
  // in its block would be passed over here and then be missing from the count below.
  static const std::regex rule("\\.c([0-9]+)\\{color:(#[0-9a-f]{6})\\}");
  for (std::sregex_iterator it(css.begin(), css.end(), rule), end; it != end; ++it) {
    int n = std::stoi((*it)[1]);
    seen.insert(n);
    EXPECT_GE(Contrast((*it)[2], bg), 4.5) << scheme << " colour " << n << " " << (*it)[2];
  }
  // The set counts a repeated number once, so 16 means sixteen different colour classes were
  // checked, not merely sixteen rules.
  EXPECT_EQ(seen.size(), 16u) << scheme;
}

TEST(WebPage, EveryColourIsLegibleLightAndDark) {
  std::string page = wall::WebPage(SampleWall());
  // The light rules must stand before the dark media query: the style is cut there, and each part
  // is checked against its own body background.
  size_t style = page.find("<style>"), dark = page.find("@media (prefers-color-scheme:dark)");
  ASSERT_NE(dark, std::string::npos);
  ExpectLegible(page.substr(style, dark - style), "light");
  ExpectLegible(page.substr(dark), "dark");
}

TEST(WebJson, HoldsEachLineAsTypedPlainAndInSpans) {
  WebWall w = SampleWall();
  // An empty line must give an empty list of spans, not one span with empty text.
  w.lines[0] = "";
  // Colour codes stay in "text" and go from "plain", while the CP437 byte becomes UTF-8 in both.
  // The blank between the coded words is a span of its own, back in the line's colour 14.
  w.lines[1] = "\xB0 @hi@ *~there~";
  json doc = json::parse(wall::WebJson(w));
  EXPECT_EQ(doc["board"], "The \xC3\x84le Board");
  EXPECT_EQ(doc["updated"], "2026-12-25T09:00:00Z");
  ASSERT_EQ(doc["lines"].size(), 10u);
  EXPECT_EQ(doc["lines"][0], json::parse(R"({"text":"","plain":"","spans":[],"source":"local"})"));
  EXPECT_EQ(doc["lines"][1]["text"], "\xE2\x96\x91 @hi@ *~there~");  // "░"
  EXPECT_EQ(doc["lines"][1]["plain"], "\xE2\x96\x91 hi there");
  EXPECT_EQ(doc["lines"][1]["spans"], json::parse(R"([
      {"text": "\u2591 ", "fg": 14, "bg": 0, "blink": false},
      {"text": "hi", "fg": 11, "bg": 0, "blink": false},
      {"text": " ", "fg": 14, "bg": 0, "blink": false},
      {"text": "there", "fg": 1, "bg": 0, "blink": false}])"));
  EXPECT_EQ(doc["lines"][4]["source"], "21:3/7");
  EXPECT_EQ(doc["lines"][9]["text"], "ten");
  // The keys in the order the document names them.
  std::string text = wall::WebJson(w);
  // Checked on the raw text because the parsed json type keeps its keys sorted, which would hide
  // the order written.
  EXPECT_LT(text.find("\"board\""), text.find("\"updated\""));
  EXPECT_LT(text.find("\"updated\""), text.find("\"lines\""));
}

// What callers and other boards may type, each on every line of the wall
// and as the board's name: the page's tags stay the page's own, and the
// text reads back as typed.
TEST(WebFiles, HostileLinesStayText) {
  const std::string hostile[] = {
      "<script>alert(1)</script>",
      "<img src=x onerror=alert(1)>",
      "</title><script>alert(1)</script>",
      "</style><style>body{display:none}</style>",
      "&amp; &lt; &#60; &",
      "\"double\" 'single' `back`",
      "]]> <![CDATA[ x ]]> <!-- -->",
      "@a@ ^b^ |c| {d{ }e} ~f~ `g` *@h@ %@i@ %*@j@ *%|k| <%}l}>",
      "\x1b[2J\x1b[31mred\x07 \x01\x7f \x00 \xff"s,
      "\\u003cscript\\u003e \\\" \x22\x5c",
  };
  const WebWall plain = SampleWall();
  const std::vector<std::string> tags = Tags(wall::WebPage(plain), false);
  static const std::regex ownSpan("<span class=\"(c[0-9]+( blink)?|wide|narrow)\">");
  for (const std::string& bad : hostile) {
    WebWall w = plain;
    w.lines.fill(bad);
    w.board = bad;
    w.sources.fill(bad);
    std::string page = wall::WebPage(w);
    EXPECT_EQ(Tags(page, false), tags) << bad;
    for (size_t at = page.find("<span"); at != std::string::npos; at = page.find("<span", at + 1))
      EXPECT_TRUE(std::regex_search(page.cbegin() + static_cast<std::ptrdiff_t>(at), page.cend(),
                                    ownSpan, std::regex_constants::match_continuous))
          << bad;
    std::string plainText;
    for (const terminal::ColorRun& r : terminal::ColorRuns(bad, 10, 0)) plainText += r.text;
    for (const std::string& item : Items(page)) EXPECT_EQ(TextOf(item), wall::Utf8Of(plainText));
    std::smatch title;
    ASSERT_TRUE(std::regex_search(page, title, std::regex("<title>(.*)</title>")));
    EXPECT_EQ(TextOf(title[1]), wall::Utf8Of(bad));

    // Safe inside a page's script element too: no "</" in the document.
    std::string text = wall::WebJson(w);
    EXPECT_EQ(text.find("</"), std::string::npos) << bad;
    json doc = json::parse(text);
    EXPECT_EQ(doc["board"], wall::Utf8Of(bad));
    for (const json& line : doc["lines"]) {
      EXPECT_EQ(line["text"], wall::Utf8Of(bad));
      EXPECT_EQ(line["plain"], wall::Utf8Of(plainText));
      EXPECT_EQ(line["source"], wall::Utf8Of(bad));
    }
  }
}

// The web files as a commit leaves them: the JSON parsed, the page's lines
// as text, and their modes.
class WebCommitTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  fakes::Rig rig;
  mode_t umask_ = umask(077);  // a strict umask: new web files are 0644 all the same

  void SetUp() override {
    // The fixture's wall ends in "L10", which the tests use to see how far lines have moved.
    ScratchDir::Put("SCRAWL.DTA", WallFile("L"));
    std::filesystem::create_directory("www");
    rig.s.BBSName = "Brick <House>";
    Set("web_page = www/wall.html\nweb_json = wall.json\n");
  }
  // The mask belongs to the whole process, so leaving it set would change the file modes of later
  // tests.
  void TearDown() override { umask(umask_); }
  // Replaces all the settings, so a key not given here is unset; an empty string turns both web
  // files off.
  void Set(const std::string& ini) { rig.s.Ini = platform::ParseIni(ini); }

  static json Json() { return json::parse(ScratchDir::Get("wall.json")); }
  static std::vector<std::string> PageLines() {
    std::vector<std::string> out;
    for (const std::string& item : Items(ScratchDir::Get("www/wall.html")))
      out.push_back(TextOf(item));
    return out;
  }
  static mode_t Mode(const char* path) {
    // Zeroed so that a failed stat gives mode 0, which matches none of the modes expected.
    struct stat st {};
    stat(path, &st);
    return st.st_mode & 07777;
  }
  static std::string Now() {
    using namespace std::chrono;
    return wall::IsoUtc(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
  }
};

TEST_F(WebCommitTest, TheWebFilesFollowEveryChangeOfTheWall) {
  // Taken before the commit, and again after it, to bracket the "updated" time. The ISO form has
  // fixed-width fields from year down to second, so comparing the strings compares the times.
  std::string before = Now();
  wall::Commit(rig.s, wall::Change::Add({"new @line@", wall::kLocalSource, {}, std::nullopt}));
  json doc = Json();
  EXPECT_EQ(doc["board"], "Brick <House>");
  EXPECT_GE(doc["updated"].get<std::string>(), before);
  EXPECT_LE(doc["updated"].get<std::string>(), Now());
  EXPECT_EQ(doc["lines"][8]["text"], "L10");
  EXPECT_EQ(doc["lines"][9]["text"], "new @line@");
  EXPECT_EQ(doc["lines"][9]["source"], "local");
  EXPECT_EQ(PageLines().back(), "new line");
  EXPECT_NE(ScratchDir::Get("www/wall.html").find("<title>Brick &lt;House&gt;</title>"),
            std::string::npos);
  EXPECT_EQ(Mode("www/wall.html"), 0644u);
  EXPECT_EQ(Mode("wall.json"), 0644u);

  // An import: the other board's address goes with its line; a replaced
  // file keeps the mode the sysop gave it.
  chmod("wall.json", 0640);
  wall::Commit(rig.s, wall::Change::Import({{"from afar", "21:3/7", "id 1", std::nullopt}}));
  doc = Json();
  EXPECT_EQ(doc["lines"][9]["text"], "from afar");
  EXPECT_EQ(doc["lines"][9]["source"], "21:3/7");
  EXPECT_EQ(doc["lines"][8]["source"], "local");
  EXPECT_EQ(PageLines()[8], "new line");
  EXPECT_EQ(PageLines()[9], "from afar");
  EXPECT_EQ(Mode("wall.json"), 0640u);

  // Positions count from 1, so 10 is index 9 in the JSON. The lines above move down one, and the
  // first place is left empty.
  wall::Commit(rig.s, wall::Change::Remove(10, "from afar"));
  EXPECT_EQ(Json()["lines"][9]["text"], "new @line@");
  EXPECT_EQ(PageLines()[0], "");
  EXPECT_EQ(PageLines()[9], "new line");
}

TEST_F(WebCommitTest, OnlyTheFilesSetAreInTheTableAndOnlyAsRegularFiles) {
  // The table's other entries do not depend on the web settings, so counting relative to this size
  // keeps the test free of their number.
  const size_t both = wall::StoreTable(rig.s).size();
  Set("web_page = www/wall.html\n");
  EXPECT_EQ(wall::StoreTable(rig.s).size(), both - 1);
  Set("");
  EXPECT_EQ(wall::StoreTable(rig.s).size(), both - 2);

  // A directory where the JSON should go: nothing of the wall changes.
  Set("web_json = wall.json\n");
  std::filesystem::create_directory("wall.json");
  EXPECT_THROW(
      wall::Commit(rig.s, wall::Change::Add({"lost", wall::kLocalSource, {}, std::nullopt})),
      wall::StoreFailure);
  // The wall file must be as it was even though only the JSON could not be written: the commit
  // takes effect as a whole or not at all.
  EXPECT_EQ(ScratchDir::Get("SCRAWL.DTA"), WallFile("L"));
}

TEST_F(WebCommitTest, AMissingFolderOfAWebFileIsMade) {
  std::filesystem::remove("www");
  Set("web_page = www/wall.html\nweb_json = pub/data/wall.json\n");
  // The page's folder is made; a JSON two folders down is refused whole.
  EXPECT_THROW(
      wall::Commit(rig.s, wall::Change::Add({"lost", wall::kLocalSource, {}, std::nullopt})),
      wall::StoreFailure);
  EXPECT_TRUE(std::filesystem::is_directory("www"));
  EXPECT_FALSE(std::filesystem::exists("pub"));
  Set("web_page = WWW/wall.html\n");  // found in any case, as the door's names are
  wall::Commit(rig.s, wall::Change::Add({"kept", wall::kLocalSource, {}, std::nullopt}));
  EXPECT_EQ(PageLines().back(), "kept");
  EXPECT_FALSE(std::filesystem::exists("WWW"));
}

// scrawl --web: the files from the wall as it stands, dated by SCRAWL.DTA.
TEST(WriteWebOnce, WritesTheWallAsItStands) {
  ScratchDir dir;
  fakes::Rig rig;
  ScratchDir::Put("SCRAWL.CFG", "DOOR.SYS\r\n  The Board  \r\nA\r\nB\r\n");
  ScratchDir::Put("SCRAWL.DTA", WallFile("W"));
  std::ostringstream out, err;
  // Without SCRAWL.INI no web file is named, which is reported as a failure with exit code 1
  // rather than as nothing to do.
  EXPECT_EQ(wall::WriteWebOnce(rig.s, "scrawl.cfg", out, err), 1);
  EXPECT_EQ(err.str(), "scrawl: --web: SCRAWL.INI names no web files (web_page, web_json)\n");

  ScratchDir::Put("SCRAWL.INI", "web_json = wall.json\r\n");
  // The "updated" time expected below comes from this file time, not from the clock. from_sys is
  // needed because the file clock may count from another epoch than the system clock.
  std::filesystem::last_write_time("SCRAWL.DTA",
                                   std::chrono::file_clock::from_sys(std::chrono::sys_seconds(
                                       std::chrono::seconds(1798189200))));  // 2026-12-25T09:00:00Z
  // Clears what the failed first call wrote, so the checks below see the second call's output
  // alone.
  out.str("");
  err.str("");
  EXPECT_EQ(wall::WriteWebOnce(rig.s, "scrawl.cfg", out, err), 0) << err.str();
  EXPECT_EQ(out.str(), "scrawl: wrote wall.json\n");
  json doc = json::parse(ScratchDir::Get("wall.json"));
  EXPECT_EQ(doc["board"], "The Board");
  EXPECT_EQ(doc["updated"], "2026-12-25T09:00:00Z");
  EXPECT_EQ(doc["lines"][9]["text"], "W10");
  EXPECT_FALSE(ScratchDir::Has("wall.html"));
}

TEST(IsoUtc, WritesTheSecondInUtc) {
  // The cases cover the epoch, the leap day of a century year divisible by 400, the last second
  // before a full hour, and a time beyond the range of a signed 32-bit count.
  const std::pair<int64_t, const char*> cases[] = {
      {0, "1970-01-01T00:00:00Z"},
      {951782400, "2000-02-29T00:00:00Z"},
      {1798189199, "2026-12-25T08:59:59Z"},
      {4102444800, "2100-01-01T00:00:00Z"},
  };
  for (auto [seconds, iso] : cases) EXPECT_EQ(wall::IsoUtc(seconds), iso) << seconds;
}

}  // namespace
