// The word filter's matching. Everything is compared in CP437, the wall's
// own character set: the filter file's UTF-8 is turned into it once, when
// the file is read, so that a line is folded once and each entry of one
// word costs one look-up.
#include "wall/moderation/filter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <unordered_map>

#include "screen/cp437.h"

namespace wall {
namespace {

// The lower-case partner of each CP437 byte (itself when it has none).
constexpr std::array<unsigned char, 256> FoldTable() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<unsigned char>(c - 'A' + 'a');
  // Ç ü é ä å æ ö ñ σ φ and their capitals.
  constexpr unsigned char pairs[][2] = {{0x80, 0x87}, {0x9A, 0x81}, {0x90, 0x82}, {0x8E, 0x84},
                                        {0x8F, 0x86}, {0x92, 0x91}, {0x99, 0x94}, {0xA5, 0xA4},
                                        {0xE4, 0xE5}, {0xE8, 0xED}};
  for (const auto& p : pairs) t[p[0]] = p[1];
  return t;
}
constexpr std::array<unsigned char, 256> kFold = FoldTable();

// Bytes that show as a blank: NUL, TAB, the blank and the no-break space.
bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == 0 || c == 0xFF; }

// The CP437 byte of a Unicode character, or -1. Control characters of
// ASCII are read as blanks: a file's TAB separates words.
int Cp437Of(uint32_t cp) {
  if (cp < 0x20 || cp == 0x7F) return ' ';
  if (cp < 0x7F) return static_cast<int>(cp);
  static const std::unordered_map<uint32_t, unsigned char> table = [] {
    std::unordered_map<uint32_t, unsigned char> t;
    for (int b = 0x7F; b < 0x100; ++b) {
      std::string_view u = screen::Cp437ToUtf8(static_cast<uint8_t>(b));
      uint32_t c = static_cast<unsigned char>(u[0]) & (u.size() == 2 ? 0x1F : 0x0F);
      for (size_t i = 1; i < u.size(); ++i) c = c << 6 | (static_cast<unsigned char>(u[i]) & 0x3F);
      t.emplace(c, static_cast<unsigned char>(b));
    }
    return t;
  }();
  auto it = table.find(cp);
  return it == table.end() ? -1 : it->second;
}

// The next character of UTF-8 text at pos, moving pos past it; nothing
// for a byte that does not begin a well-formed character.
std::optional<uint32_t> NextChar(std::string_view text, size_t& pos) {
  unsigned char c = static_cast<unsigned char>(text[pos]);
  size_t more = c < 0x80             ? 0
                : (c & 0xE0) == 0xC0 ? 1
                : (c & 0xF0) == 0xE0 ? 2
                : (c & 0xF8) == 0xF0 ? 3
                                     : 4;
  if (more == 4 || pos + more >= text.size()) return std::nullopt;
  uint32_t cp = more == 0 ? c : c & (0x3F >> more);
  for (size_t i = 1; i <= more; ++i) {
    unsigned char d = static_cast<unsigned char>(text[pos + i]);
    if ((d & 0xC0) != 0x80) return std::nullopt;
    cp = cp << 6 | (d & 0x3F);
  }
  static constexpr uint32_t least[] = {0, 0x80, 0x800, 0x10000};
  if (cp < least[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  pos += more + 1;
  return cp;
}

// Appends a line of the file in CP437 to out: its UTF-8 turned over, or
// the bytes themselves when it is not UTF-8. False, out as it was, when a
// character has no CP437 glyph.
bool AppendCp437(std::string_view line, std::string& out) {
  size_t start = out.size();
  for (size_t pos = 0; pos < line.size();) {
    if (static_cast<unsigned char>(line[pos]) < 0x80) {
      out += line[pos++];
      continue;
    }
    std::optional<uint32_t> cp = NextChar(line, pos);
    if (!cp) {
      out.resize(start);
      out += line;
      return true;
    }
    int b = Cp437Of(*cp);
    if (b < 0) {
      out.resize(start);
      return false;
    }
    out += static_cast<char>(b);
  }
  return true;
}

// Folds the bytes of out from start on in place (FoldForMatch).
void FoldInPlace(std::string& out, size_t start) {
  size_t to = start;
  bool blank = false;
  for (size_t i = start; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (IsBlank(c)) {
      blank = to > start;
      continue;
    }
    if (blank) out[to++] = ' ';
    blank = false;
    out[to++] = static_cast<char>(kFold[c]);
  }
  out.resize(to);
}

bool AllWordBytes(std::string_view folded) {
  for (char c : folded)
    if (!IsWordByte(static_cast<unsigned char>(c))) return false;
  return true;
}

// Whether phrase stands in text at pos with no letter or digit glued to
// an end of it that is itself a letter or a digit.
bool WholeAt(std::string_view text, size_t pos, std::string_view phrase) {
  auto word = [](char c) { return IsWordByte(static_cast<unsigned char>(c)); };
  if (word(phrase.front()) && pos > 0 && word(text[pos - 1])) return false;
  size_t end = pos + phrase.size();
  return !(word(phrase.back()) && end < text.size() && word(text[end]));
}

}  // namespace

bool IsWordByte(unsigned char c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  // Ç to Ü, ƒ, á to º; the Greek letters with ß and µ, φ, ε; ⁿ.
  return (c <= 0x9A) || (c >= 0x9F && c <= 0xA7) || (c >= 0xE0 && c <= 0xEB) || c == 0xED ||
         c == 0xEE || c == 0xFC;
}

std::string FoldForMatch(std::string_view cp437) {
  std::string out(cp437);
  FoldInPlace(out, 0);
  return out;
}

size_t WordFilter::Data::Slot(std::string_view word) const {
  size_t mask = words.size() - 1;
  for (size_t at = std::hash<std::string_view>()(word) & mask;; at = (at + 1) & mask) {
    uint32_t e = words[at];
    if (e == 0 || Folded(entries[e - 1]) == word) return at;
  }
}

WordFilter WordFilter::Parse(std::string file) {
  if (file.starts_with("\xEF\xBB\xBF")) file.erase(0, 3);  // a byte-order mark
  auto d = std::make_shared<Data>();
  d->text = std::move(file);
  std::string_view text = d->text;
  d->folded.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    size_t end = pos;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    std::string_view line = text.substr(pos, end - pos);
    size_t lineAt = pos;
    pos = end + 1;
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    size_t at = d->folded.size();
    if (!AppendCp437(line, d->folded)) continue;
    FoldInPlace(d->folded, at);
    if (d->folded.size() == at) continue;
    size_t last = line.find_last_not_of(" \t");
    d->entries.push_back({static_cast<uint32_t>(at), static_cast<uint32_t>(d->folded.size() - at),
                          static_cast<uint32_t>(lineAt + first),
                          static_cast<uint32_t>(last - first + 1)});
  }
  size_t words = 0;
  for (const Entry& e : d->entries) words += AllWordBytes(d->Folded(e));
  size_t size = 16;
  while (size < 2 * words) size *= 2;
  d->words.assign(size, 0);
  for (uint32_t i = 0; i < d->entries.size(); ++i) {
    std::string_view folded = d->Folded(d->entries[i]);
    if (!AllWordBytes(folded)) {
      // The leading word: the letters and digits up to the first other byte.
      uint32_t lead = 0;
      while (IsWordByte(static_cast<unsigned char>(folded[lead]))) ++lead;
      if (lead > 0) {
        d->byLead.push_back({i, lead});
      } else {
        d->phrases.push_back(i);
      }
      continue;
    }
    uint32_t& slot = d->words[d->Slot(folded)];
    if (slot == 0) {  // a word twice keeps its first spelling
      slot = i + 1;
      ++d->wordCount;
    }
  }
  const Data& by = *d;
  std::stable_sort(
      d->byLead.begin(), d->byLead.end(),
      [&by](const Data::Led& a, const Data::Led& b) { return by.Lead(a) < by.Lead(b); });
  WordFilter f;
  f.data_ = std::move(d);
  return f;
}

namespace {

// Calls f(start, end) for each run of letters and digits of text, in
// order, until f returns true.
template <typename F>
bool AnyWord(std::string_view text, F f) {
  for (size_t i = 0; i < text.size();) {
    if (!IsWordByte(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && IsWordByte(static_cast<unsigned char>(text[end]))) ++end;
    if (f(i, end)) return true;
    i = end;
  }
  return false;
}

}  // namespace

// A phrase that starts with a letter or digit can only stand where a word
// of the text starts: the text's word there is the phrase's leading word,
// so only the phrases that lead with it are compared. Of the phrases that
// stand in the text, the first in the file is the one named.
std::optional<uint32_t> WordFilter::FirstPhrase(std::string_view text) const {
  const Data& d = *data_;
  std::optional<uint32_t> first;
  auto found = [&](uint32_t i) {
    if (!first || i < *first) first = i;
  };
  AnyWord(text, [&](size_t start, size_t end) {
    std::string_view word = text.substr(start, end - start);
    auto lead = [&d](const auto& x) -> std::string_view {
      if constexpr (std::is_same_v<std::decay_t<decltype(x)>, Data::Led>) {
        return d.Lead(x);
      } else {
        return x;
      }
    };
    auto [from, to] =
        std::equal_range(d.byLead.begin(), d.byLead.end(), word,
                         [&lead](const auto& a, const auto& b) { return lead(a) < lead(b); });
    for (auto it = from; it != to; ++it) {
      std::string_view folded = d.Folded(d.entries[it->entry]);
      if (text.substr(start, folded.size()) == folded && WholeAt(text, start, folded))
        found(it->entry);
    }
    return false;
  });
  for (uint32_t i : d.phrases) {
    std::string_view folded = d.Folded(d.entries[i]);
    for (size_t pos = text.find(folded); pos != std::string::npos;
         pos = text.find(folded, pos + 1)) {
      if (WholeAt(text, pos, folded)) {
        found(i);
        break;
      }
    }
  }
  return first;
}

std::optional<std::string> WordFilter::Match(std::string_view visible) const {
  if (Empty()) return std::nullopt;
  const Data& d = *data_;
  std::string text = FoldForMatch(visible);
  std::optional<uint32_t> word;
  if (d.wordCount > 0) {
    AnyWord(text, [&](size_t start, size_t end) {
      uint32_t slot = d.words[d.Slot(std::string_view(text).substr(start, end - start))];
      if (slot != 0) word = slot - 1;
      return slot != 0;
    });
  }
  if (!word) word = FirstPhrase(text);
  if (!word) return std::nullopt;
  return d.Spelled(d.entries[*word]);
}

}  // namespace wall
