// The colour-code printer and the two output channels.
#include "terminal/display.h"

#include <algorithm>
#include <string>

#include "screen/screen.h"
#include "session/switches.h"
#include "terminal/geometry.h"
#include "terminal/screen_ops.h"
#include "terminal/serial.h"

namespace terminal {
namespace {

constexpr const char* kFgParts[15] = {"[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;",
                                      "[0;35;", "[0;33;", "[0;37;", "[1;30;", "[1;34;",
                                      "[1;32;", "[1;36;", "[1;31;", "[1;35;", "[1;33;"};
constexpr const char* kBgParts[8] = {"40m", "44m", "42m", "46m", "41m", "45m", "43m", "47m"};

const std::string kReset = "\x1b[0m";

// The seven code characters and the colour of a span each one marks.
int SpanColor(char c) {
  switch (c) {
    case '@':
      return 11;
    case '^':
      return 12;
    case '|':
      return 13;
    case '{':
      return 14;
    case '}':
      return 15;
    case '~':
      return 9;
    case '`':
      return 10;
    default:
      return -1;
  }
}

// The colour sequence for fg on bg, made blinking when asked: a bright
// colour gets its sequence twice with the second intensity digit set to 5,
// a dim one a single sequence with intensity 5.
std::string ColorSequence(const Session& s, int fg, int bg, bool blink) {
  std::string fgPart, bgPart;
  MakeAnsiColor(s, fg, bg, fgPart, bgPart);
  std::string seq = fgPart + bgPart;
  if (!blink) return seq;
  if (fg > 7) {
    seq += seq;
    seq[12] = '5';
  } else {
    seq[2] = '5';
  }
  return seq;
}

// The coloured text with a mark per byte: true for a byte of the caller's
// text, false for a byte of an inserted colour sequence. The visible text
// is the marked bytes.
struct Marked {
  std::string bytes;
  std::string isText;  // '\1' for text, '\0' for inserted

  void AddSequence(const std::string& seq) {
    bytes += seq;
    isText.append(seq.size(), '\0');
  }
  void AddText(std::string_view text) {
    bytes += text;
    isText.append(text.size(), '\1');
  }
  void AddRange(const Marked& from, size_t begin, size_t end) {
    bytes.append(from.bytes, begin, end - begin);
    isText.append(from.isText, begin, end - begin);
  }
};

// Finds the first code character at or after start that has a later
// partner; returns false when there is none. Inserted colour sequences
// never hold a code character or a prefix character, so plain byte
// searches are exact.
bool FindSpan(const std::string& t, size_t start, size_t& p, size_t& q) {
  for (size_t i = start; i < t.size(); ++i) {
    if (SpanColor(t[i]) < 0) continue;
    size_t j = t.find(t[i], i + 1);
    if (j != std::string::npos) {
      p = i;
      q = j;
      return true;
    }
  }
  return false;
}

// Length of the dim/blink prefix in front of p, and what it asks for.
size_t Prefix(const std::string& t, size_t p, bool& dim, bool& blink) {
  dim = blink = false;
  if (p >= 2 && ((t[p - 2] == '%' && t[p - 1] == '*') || (t[p - 2] == '*' && t[p - 1] == '%'))) {
    dim = blink = true;
    return 2;
  }
  if (p >= 1 && (t[p - 1] == '*' || t[p - 1] == '%')) {
    dim = t[p - 1] == '*';
    blink = !dim;
    return 1;
  }
  return 0;
}

}  // namespace

void MakeAnsiColor(const Session& s, int fg, int bg, std::string& fgPart, std::string& bgPart) {
  if (!session::InColour(s)) {
    fgPart = "\x1b[1;37;";
    bgPart = "40m";
    return;
  }
  fgPart = std::string("\x1b") + (fg >= 0 && fg <= 14 ? kFgParts[fg] : "[1;37;");
  bgPart = bg >= 1 && bg <= 7 ? kBgParts[bg] : "40m";
}

namespace {

// The colour pass over text, keeping which bytes are the text's own.
Marked MarkedPass(const Session& s, std::string_view text, int fg, int bg, bool blink,
                  bool literal) {
  Marked m;
  m.AddSequence(ColorSequence(s, fg, bg, blink));
  m.AddText(text);
  if (literal) return m;
  size_t start = 0, p = 0, q = 0;
  while (FindSpan(m.bytes, start, p, q)) {
    bool dim = false, spanBlink = false;
    size_t prefix = Prefix(m.bytes, p, dim, spanBlink);
    int color = SpanColor(m.bytes[p]) - (dim ? 8 : 0);
    Marked next;
    next.AddRange(m, 0, p - prefix);
    next.AddSequence(kReset);
    next.AddSequence(ColorSequence(s, color, bg, spanBlink));
    next.AddRange(m, p + 1, q);
    next.AddSequence(kReset);
    next.AddSequence(ColorSequence(s, fg, bg, blink));
    next.AddRange(m, q + 1, m.bytes.size());
    m = std::move(next);
    // The inner text is scanned again, so spans nest.
    start = p + 1;
  }
  return m;
}

// What an ANSI terminal's colour state becomes after one SGR parameter.
struct Sgr {
  int fg = 7, bg = 0;  // ANSI colour numbers, 0 to 7
  bool bold = false, blink = false;

  void Apply(int param) {
    if (param == 0) *this = Sgr();
    if (param == 1) bold = true;
    if (param == 5) blink = true;
    if (param >= 30 && param <= 37) fg = param - 30;
    if (param >= 40 && param <= 47) bg = param - 40;
  }
  // The PC colour numbers of the state (ANSI and PC order differ).
  ColorRun Run() const {
    static const int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return {{}, kPc[fg] + (bold ? 8 : 0), kPc[bg], blink};
  }
};

// Applies the inserted sequences of bytes[begin, end): each is ESC "[",
// numbers separated by ";", then "m".
void ApplySequences(Sgr& sgr, const std::string& bytes, size_t begin, size_t end) {
  int param = 0;
  for (size_t i = begin; i < end; ++i) {
    char c = bytes[i];
    if (c >= '0' && c <= '9') {
      param = param * 10 + (c - '0');
    } else if (c == ';' || c == 'm') {
      sgr.Apply(param);
      param = 0;
    }
  }
}

}  // namespace

Colored ColorPass(const Session& s, std::string_view text, int fg, int bg, bool blink,
                  bool literal) {
  Marked m = MarkedPass(s, text, fg, bg, blink, literal);
  Colored out;
  out.colored = m.bytes;
  for (size_t i = 0; i < m.bytes.size(); ++i)
    if (m.isText[i]) out.visible += m.bytes[i];
  return out;
}

std::vector<ColorRun> ColorRuns(std::string_view text, int fg, int bg) {
  // A caller whose drop file grants colour; made once, a session is large.
  static const Session colour = [] {
    Session s;
    session::SetInColour(s, true);
    return s;
  }();
  Marked m = MarkedPass(colour, text, fg, bg, false, false);
  std::vector<ColorRun> runs;
  Sgr sgr;
  for (size_t i = 0; i < m.bytes.size();) {
    size_t end = i;
    while (end < m.bytes.size() && m.isText[end] == m.isText[i]) ++end;
    if (!m.isText[i]) {
      ApplySequences(sgr, m.bytes, i, end);
    } else {
      ColorRun run = sgr.Run();
      run.text = m.bytes.substr(i, end - i);
      if (!runs.empty() && runs.back().SameColor(run))
        runs.back().text += run.text;
      else
        runs.push_back(std::move(run));
    }
    i = end;
  }
  return runs;
}

void SendToCaller(Session& s, std::string_view bytes) {
  if (!session::IsLocal(s)) ComSendString(s, bytes);
}

void WriteConsole(Session& s, std::string_view bytes) {
  if (session::DisplayShown(s)) s.dev.screen->Write(bytes);
}

namespace {

void ChangeCase(std::string& text, CaseMode mode) {
  for (char& c : text) {
    if (mode == CaseMode::kUpper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (mode == CaseMode::kLower && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
}

}  // namespace

// text may carry colour codes; the options say where and how it is shown.
void ShowText(Session& s, std::string text, const TextOptions& o) {
  if (o.row) s.CursorRow = *o.row;
  if (o.col) s.CursorCol = *o.col;
  ChangeCase(text, o.caseMode);
  Colored c = ColorPass(s, text, o.fg, o.bg, o.blink, o.literal || session::LiteralNext(s));

  s.CursorRow = std::clamp(s.CursorRow, kTopRow, kSessionBottom);
  s.CursorCol = std::clamp(s.CursorCol, kLeftCol, kRightCol);
  if (o.centre && c.visible.size() <= 80) {
    int n = 80 - static_cast<int>(c.visible.size());
    s.CursorCol = screen::Col(n >= 2 ? n / 2 : 1);
  }

  std::string out;
  if (session::SendsAnsi(s)) {
    out = "\x1b[" + std::to_string(s.CursorRow.Value()) + ";" +
          std::to_string(s.CursorCol.Value()) + "f";
    out += session::InColour(s) ? c.colored : c.visible;
    out += kReset;
  } else {
    out = c.visible;
  }

  if (session::DisplayShown(s)) {
    s.dev.screen->Locate(s.CursorRow, s.CursorCol);
    WriteConsole(s, out);
  }
  if (!session::IsLocal(s)) {
    if (o.beep) out += '\x07';
    ComSendString(s, out);
  }

  size_t advanced = static_cast<size_t>(s.CursorCol.Value()) + c.visible.size();
  s.CursorCol = screen::Col(static_cast<int>(std::min<size_t>(advanced, 80)));
  if (o.newLine) NewLines(s, 1);
  s.dev.screen->SetColor(15, 0);
  session::SetLiteralNext(s, false);
}

}  // namespace terminal
