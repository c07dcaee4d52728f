// The sysop's word filter: words and phrases kept off the wall. The filter
// file is UTF-8 text, one entry a line, "#" lines comments. A line of the
// wall holds an entry when the entry's words stand in the line's visible
// text as whole words (letters and digits), compared without regard to case
// (ASCII and the CP437 letters that have case pairs), any run of blanks
// being one blank.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wall {

class WordFilter {
 public:
  // The entries of a filter file's text. A line that is not UTF-8 is read
  // as CP437 bytes, as an editor of the PC character set writes them; an
  // entry with a character CP437 has no glyph for is left out, since no
  // line of the wall can hold it.
  static WordFilter Parse(std::string_view text);

  bool Empty() const { return words_.empty() && phrases_.empty(); }
  size_t Size() const { return words_.size() + phrases_.size(); }

  // The first entry (as the file spells it) that visible, a wall line's
  // visible text in CP437 with its colour codes already removed, holds; or
  // nothing.
  std::optional<std::string> Match(std::string_view visible) const;

 private:
  struct Phrase {
    std::string folded, spelled;
  };
  // Entries of one word, by their folded form; the rest (several words, or
  // signs beside the letters) are searched for in turn.
  std::unordered_map<std::string, std::string> words_;
  std::vector<Phrase> phrases_;
};

// CP437 text as the filter compares it: letters in lower case, blanks (and
// the other characters that show as one) as single blanks, none at either
// end.
std::string FoldForMatch(std::string_view cp437);

// Whether a CP437 byte is a letter or a digit.
bool IsWordByte(unsigned char c);

}  // namespace wall
