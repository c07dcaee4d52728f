// The four bulletin files: the wall as the host shows it to callers who
// never enter the door. BULLG.BLT carries ANSI colours, BULL.BLT is plain,
// BULL@.BLT uses the host's @-colour codes and BULLR.BLT is a RIPscrip
// screen. The three text bulletins share one brick design; only the way a
// colour zone is written differs.
#include "wall/store/bulletins.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/text.h"
#include "wall/store/store.h"

namespace wall {
namespace {

const char kEsc = '\x1b';
const std::string kCrLf = "\r\n";

// The colour zones of a brick line, left to right, and the title's colour.
enum Zone { kBlue, kBrightBlue, kCyan, kBrightCyan, kWhite, kMagenta };

struct Segment {
  Zone zone;
  std::string text;
};
using BrickLine = std::vector<Segment>;

std::string Rep(unsigned char byte, int count) {
  return std::string(static_cast<size_t>(count), static_cast<char>(byte));
}

std::string Byte(unsigned char byte) { return Rep(byte, 1); }

// A brick line whose zones are plain runs of one character: a blue run of
// `lead` after the first character, three runs of 11, and a white run that
// fills the line to 79 characters with the last one.
BrickLine Regular(unsigned char first, unsigned char fill, unsigned char last, int lead) {
  return {{kBlue, Byte(first) + Rep(fill, lead)},
          {kBrightBlue, Rep(fill, 11)},
          {kCyan, Rep(fill, 11)},
          {kBrightCyan, Rep(fill, 11)},
          {kWhite, Rep(fill, 77 - 33 - lead) + Byte(last)}};
}

// Lines 2 to 6: the band with the title. The zones shift one column to the
// left from line to line, which shades the band diagonally.
const std::vector<BrickLine>& UpperBand() {
  static const std::vector<BrickLine> band = {
      Regular(0xDA, 0xC2, 0xBF, 20),
      {{kBlue, Byte(0xC3) + Rep(0xC5, 19)},
       {kBrightBlue, Rep(0xC5, 11)},
       {kCyan, Rep(0xC1, 11)},
       {kBrightCyan, Rep(0xC1, 7) + Rep(0xC5, 4)},
       {kWhite, Rep(0xC5, 25) + Byte(0xB4)}},
      {{kBlue, Byte(0xC3) + Rep(0xC5, 18)},
       {kBrightBlue, Rep(0xC5, 11)},
       {kCyan, Byte(0xB4) + " "},
       {kMagenta, "Wall Scrawls 2.0 "},
       {kBrightCyan, Byte(0xC3) + Rep(0xC5, 2)},
       {kWhite, Rep(0xC5, 26) + Byte(0xB4)}},
      {{kBlue, Byte(0xC3) + Rep(0xC5, 17)},
       {kBrightBlue, Rep(0xC5, 11)},
       {kCyan, Rep(0xC5, 2) + Rep(0xC2, 9)},
       {kBrightCyan, Rep(0xC2, 9) + Rep(0xC5, 2)},
       {kWhite, Rep(0xC5, 27) + Byte(0xB4)}},
      Regular(0xC0, 0xC1, 0xD9, 16),
  };
  return band;
}

// Lines 17 to 21: the band under the wall.
const std::vector<BrickLine>& LowerBand() {
  static const std::vector<BrickLine> band = {
      Regular(0xDA, 0xC2, 0xBF, 5), Regular(0xC3, 0xC5, 0xB4, 4), Regular(0xC3, 0xC5, 0xB4, 3),
      Regular(0xC3, 0xC5, 0xB4, 2), Regular(0xC0, 0xC1, 0xD9, 1)};
  return band;
}

// How one bulletin writes a colour zone.
using Palette = std::string (*)(Zone);

std::string AnsiZone(Zone z) {
  static const char* const codes[] = {"[0;34m",   "[0;1;34m", "[0;36m",
                                      "[0;1;36m", "[0;1m",    "[0;1;35m"};
  return std::string(1, kEsc) + codes[z];
}

std::string AtZone(Zone z) {
  static const char* const codes[] = {"@01@", "@09@", "@03@", "@0B@", "@0F@", "@0D@"};
  return codes[z];
}

std::string NoZone(Zone) { return {}; }

std::string BandText(const std::vector<BrickLine>& band, Palette palette) {
  std::string out;
  for (const BrickLine& line : band) {
    for (const Segment& seg : line) {
      out += palette(seg.zone);
      out += seg.text;
    }
    out += kCrLf;
  }
  return out;
}

// The two bands as one palette writes them, made once: they never change.
struct Bands {
  std::string upper, lower;
  explicit Bands(Palette palette)
      : upper(BandText(UpperBand(), palette)), lower(BandText(LowerBand(), palette)) {}
};

// BULLG.BLT: ANSI colours; the wall lines cycle yellow, green, magenta, cyan.
std::string AnsiBulletin(const WallLines& wall) {
  static const Bands bands(AnsiZone);
  static const char* const cycle[] = {"[0;1;33m", "[0;1;32m", "[0;1;35m", "[0;1;36m"};
  std::string out = "@CLS@" + std::string(1, kEsc) + "[40m" + kEsc + "[0;1;30m" + kCrLf;
  out += bands.upper;
  for (size_t i = 0; i < wall.size(); ++i)
    out += DefuseMacros(" " + std::string(1, kEsc) + cycle[i % 4] + wall[i]) + kCrLf;
  out += bands.lower;
  return out + "@PAUSE@" + kCrLf;
}

// BULL.BLT: the same bricks without colour.
std::string PlainBulletin(const WallLines& wall) {
  static const Bands bands(NoZone);
  std::string out = "@CLS@" + kCrLf;
  out += bands.upper;
  for (const std::string& line : wall) {
    out += DefuseMacros(" " + line);
    out += kCrLf;
  }
  out += bands.lower;
  return out + "@PAUSE@" + kCrLf;
}

// BULL@.BLT: host colour codes; each wall line goes back to light grey.
// The whole row is defused: the "@" of the codes around a line could close
// or open a macro with the caller's text ("@HANGUP" + "@07@").
std::string AtBulletin(const WallLines& wall) {
  static const Bands bands(AtZone);
  static const char* const cycle[] = {" @0E@", " @0A@", " @0D@", " @09@"};
  std::string out = "@CLS@" + kCrLf;
  out += bands.upper;
  for (size_t i = 0; i < wall.size(); ++i)
    out += DefuseMacros(cycle[i % 4] + wall[i] + "@07@") + kCrLf;
  out += bands.lower;
  return out + "@PAUSE@" + kCrLf;
}

// BULLR.BLT: a title button, a continue button, then one plain button per
// wall line, each after a button style that sets its label colour.
std::string RipBulletin(const WallLines& wall) {
  static const char* const styleColor[] = {"0A", "0B", "0C", "0E", "09"};
  static const char* const button[] = {
      "!|1U0G1SHC280000<>", "!|1U0G2GHC2W0000<>", "!|1U0G34HC3K0000<>", "!|1U0G3SHC480000<>",
      "!|1U0G4GHC4W0000<>", "!|1U0G54HC5K0000<>", "!|1U0G5SHC680000<>", "!|1U0G6GHC6W0000<>",
      "!|1U0G74HC7K0000<>", "!|1U0G7SHC880000<>"};
  std::string out = "@CLS@" + kCrLf;
  out += "!|w0000271610|v0000HR9P|*|1K|w0013271610" + kCrLf;
  out += "!|1B00000200LI020F080F080700020407000000|=00000001|W00" + kCrLf;
  out += "!|Y04000300|1U0808HK8G0000<><>|1B00000200LI0105080F080700020407000000" + kCrLf;
  out += "!|1U0G0GHC1410000<>Wall Scrawls 2.0<>|Y02000400" + kCrLf;
  out += "!|1B00000201DY010E080B010900020407000000" + kCrLf;
  out += "!|1U0G1CHC1K0000<>Click here to continue!<>^M|Y02000500" + kCrLf;
  for (size_t i = 0; i < wall.size(); ++i) {
    out += std::string("!|1B00000200LI01") + styleColor[i % 5] + "08080F0000020407000000" + kCrLf;
    // The host reads this file's @-codes too (it starts with @CLS@).
    out += button[i] + RipEscape(DefuseMacros(wall[i])) + "<>" + kCrLf;
  }
  out += std::string("!|Y02000400|c08|@0G87") + kAuthorCredit + "|@EA87" + kMakerCredit + "|c0F" +
         kCrLf;
  out += "!|#|#|#@PAUSE@" + kCrLf;
  out += "!|1K|*|w0000271610|#|#|#" + kCrLf;
  return out;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// True when text at pos holds an action macro: "@", one of the action
// names in any case, optionally ":" and an argument, then "@".
bool ActionMacroAt(const std::string& text, size_t pos) {
  static const char* const names[] = {"EXEC_XTRN", "HANGUP", "EXEC", "INCLUDE", "MENU", "TYPE"};
  if (text[pos] != '@') return false;
  size_t start = pos + 1;
  size_t end = start;
  while (end < text.size() && (IsLetter(text[end]) || text[end] == '_')) ++end;
  if (end >= text.size() || (text[end] != '@' && text[end] != ':')) return false;
  std::string name = platform::Upper(std::string_view(text).substr(start, end - start));
  bool known = false;
  for (const char* n : names) known = known || name == n;
  if (!known) return false;
  // The argument runs to the next "@", which closes the macro.
  return text[end] == '@' || text.find('@', end + 1) != std::string::npos;
}

}  // namespace

const char* const kAuthorCredit = "Written By the Wall Scrawls authors";
const char* const kMakerCredit = "2026 - Wall Scrawls";

std::string DefuseMacros(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 4);
  // Only an "@" may start a macro: the text between is copied whole.
  size_t from = 0;
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
    if (!ActionMacroAt(text, at)) continue;
    out.append(text, from, at + 1 - from);
    out += ' ';
    from = at + 1;
  }
  out.append(text, from);
  return out;
}

std::string RipEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 4);
  for (char c : text) {
    if (c == '\\' || c == '|' || c == '!') out += '\\';
    // "<>" separates a button's fields: in a label it would start the host
    // command that a click on the wall line sends.
    if (c == '>' && !out.empty() && out.back() == '<') out += ' ';
    out += c;
  }
  return out;
}

Bulletins BuildBulletins(const WallLines& wall) {
  return {AnsiBulletin(wall), PlainBulletin(wall), AtBulletin(wall), RipBulletin(wall)};
}

}  // namespace wall
