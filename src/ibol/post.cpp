// Writing and reading the oneliner post, and cleaning a remote line.
#include "ibol/post.h"

#include "ibol/charset.h"
#include "platform/base/text.h"

namespace ibol {

const char* const kRecipient = "IBBS1LINE";
const char* const kSubject = "InterBBS Oneliner";

namespace {

const char kEsc = '\x1b';
const unsigned char kCtrlA = 0x01, kCtrlC = 0x03;
constexpr size_t kMaxMsgid = 80;

// The value after "Name:" when line starts with it (ASCII case ignored).
std::optional<std::string> Field(std::string_view line, std::string_view name) {
  if (line.size() < name.size() + 1 || !platform::SameLetters(line.substr(0, name.size()), name))
    return std::nullopt;
  if (line[name.size()] != ':') return std::nullopt;
  return platform::TrimLeft(line.substr(name.size() + 1));
}

// Length of the escape sequence at t[i] (ESC): CSI with its parameters
// and final byte; a string (OSC, DCS, APC, PM, SOS) with its payload up to
// its terminator (ESC \\ or BEL), or to the end when it has none; else ESC
// and one more byte.
size_t EscapeLength(std::string_view t, size_t i) {
  if (i + 1 >= t.size()) return 1;
  char kind = t[i + 1];
  size_t j = i + 2;
  if (kind == '[') {
    while (j < t.size() && static_cast<unsigned char>(t[j]) >= 0x20 &&
           static_cast<unsigned char>(t[j]) <= 0x3F)
      ++j;
    return (j < t.size() ? j + 1 : j) - i;
  }
  if (kind == ']' || kind == 'P' || kind == '_' || kind == '^' || kind == 'X') {
    for (; j < t.size(); ++j) {
      if (t[j] == '\x07') return j + 1 - i;
      if (t[j] == kEsc && j + 1 < t.size() && t[j + 1] == '\\') return j + 2 - i;
    }
    return j - i;
  }
  return 2;
}

// Length of a host's display code at t[i]: a pipe colour (|00 to |31) or
// screen code (|CL clear, |PA pause, |DE delay, |CR new line); 0 for none.
size_t PipeCodeLength(std::string_view t, size_t i) {
  if (i + 2 >= t.size() || t[i] != '|') return 0;
  char a = t[i + 1], b = t[i + 2];
  if (a >= '0' && a <= '3' && b >= '0' && b <= '9' && (a - '0') * 10 + (b - '0') <= 31) return 3;
  for (const char* code : {"CL", "PA", "DE", "CR"})
    if (a == code[0] && b == code[1]) return 3;
  return 0;
}

// A MSGID worth keeping: 1 to 80 printable ASCII characters. Anything else
// (a line break, a 20 kB id) counts as none.
bool UsableMsgid(std::string_view id) {
  if (id.empty() || id.size() > kMaxMsgid) return false;
  for (char c : id)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

}  // namespace

JamMessage PostMessage(const std::string& author, const std::string& source,
                       const std::string& text, const Address& board, uint32_t serial,
                       uint32_t now) {
  const std::string hex = platform::Hex8(serial);
  JamMessage m;
  m.attribute = kMsgLocal | kMsgTypeEcho;
  m.dateWritten = now;
  m.from = author;
  m.to = kRecipient;
  m.subject = kSubject;
  m.origin = FormatAddress(board);
  m.msgid = m.origin + " " + hex;
  m.kludges = {"CHRS: CP437 2"};
  m.text = "Author: " + author + "\rSource: " + source + "\rOneliner: " + text +
           "\r--- Wall Scrawls 2.0\r * Origin: " + source + " (" + m.origin + ")\r";
  return m;
}

std::optional<Post> ReadPost(const JamMessage& m) {
  if (!platform::SameLetters(platform::TrimBlanks(m.to), kRecipient)) return std::nullopt;
  Post p;
  const std::string text8 = ToCp437(m.text, CharsetOf(m.kludges));
  bool author = false, source = false, line = false;
  std::string_view text = text8;
  while (!text.empty()) {
    size_t end = text.find_first_of("\r\n");
    std::string_view row = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (auto v = Field(row, "Author"); v && !author) {
      p.author = *v;
      author = true;
    } else if (auto s = Field(row, "Source"); s && !source) {
      p.source = *s;
      source = true;
    } else if (auto o = Field(row, "Oneliner")) {
      p.text += (line ? " " : "") + *o;
      line = true;
    }
  }
  if (!author || !source || !line) return std::nullopt;
  p.msgid = platform::TrimBlanks(m.msgid);
  if (!UsableMsgid(p.msgid)) p.msgid.clear();
  p.address = ParseAddress(platform::TrimBlanks(m.origin));
  if (!p.address) p.address = LeadingAddress(p.msgid);
  return p;
}

std::string SafeLine(std::string_view t, size_t maxLength) {
  std::string plain;
  for (size_t i = 0; i < t.size();) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    if (c == kEsc) {
      i += EscapeLength(t, i);
    } else if (c == kCtrlA) {  // an attribute code: ^A and its character
      i += 2;
    } else if (c == kCtrlC) {  // a heart colour code: ^C and a digit
      i += i + 1 < t.size() && t[i + 1] >= '0' && t[i + 1] <= '9' ? 2 : 1;
    } else if (c == '\t' || c == 0xFF) {  // a blank, as a tab or a no-break space
      plain += ' ';
      ++i;
    } else {
      if (c >= 0x20 && c != 0x7F) plain += static_cast<char>(c);
      ++i;
    }
  }
  // Taking a code out can join a "|" and two characters into a new one
  // ("|1|123"): again until none is left.
  for (bool found = true; found;) {
    found = false;
    std::string out;
    for (size_t i = 0; i < plain.size();) {
      if (size_t n = PipeCodeLength(plain, i)) {
        i += n;
        found = true;
      } else {
        out += plain[i++];
      }
    }
    plain = std::move(out);
  }
  plain = platform::TrimBlanks(plain);
  if (plain.size() > maxLength) plain = platform::TrimBlanks(plain.substr(0, maxLength));
  return plain;
}

}  // namespace ibol
