// The sysop's word filter: words and phrases kept off the wall. The filter
// file is UTF-8 text, one entry a line, "#" lines comments. A line of the
// wall holds an entry when the entry's words stand in the line's visible
// text as whole words (letters and digits), compared without regard to case
// (ASCII and the CP437 letters that have case pairs), any run of blanks
// being one blank.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wall {

class WordFilter {
 public:
  // The entries of a filter file's text. A line that is not UTF-8 is read
  // as CP437 bytes, as an editor of the PC character set writes them; an
  // entry with a character CP437 has no glyph for is left out, since no
  // line of the wall can hold it.
  static WordFilter Parse(std::string file);

  bool Empty() const { return data_->entries.empty(); }
  size_t Size() const { return data_->wordCount + data_->byLead.size() + data_->phrases.size(); }

  // The first entry (as the file spells it) that visible, a wall line's
  // visible text in CP437 with its colour codes already removed, holds; or
  // nothing.
  std::optional<std::string> Match(std::string_view visible) const;

 private:
  // The first entry of several words that folded text holds.
  std::optional<uint32_t> FirstPhrase(std::string_view text) const;
  // An entry: its folded form in folded, its spelling in text.
  struct Entry {
    uint32_t at, size, spelledAt, spelledSize;
  };
  // Shared between copies, and made once.
  struct Data {
    std::string text, folded;
    std::vector<Entry> entries;
    // Entries of one word, by their folded form, in an open-addressing
    // table of entry numbers plus one (0: free), so that a long filter is
    // a few blocks to make and to free; the rest (several words, or signs
    // beside the letters) are looked for by their leading word: byLead
    // holds those that start with a letter or digit, ordered by that word,
    // and phrases the others, searched for in turn.
    std::vector<uint32_t> words;
    size_t wordCount = 0;
    struct Led {
      uint32_t entry, lead;  // the entry and the length of its leading word
    };
    std::vector<Led> byLead;
    std::vector<uint32_t> phrases;
    std::string_view Lead(const Led& l) const {
      return {folded.data() + entries[l.entry].at, l.lead};
    }
    // The slot of a folded word: where it is, or the free one it would take.
    size_t Slot(std::string_view word) const;
    std::string_view Folded(const Entry& e) const { return {folded.data() + e.at, e.size}; }
    std::string Spelled(const Entry& e) const { return text.substr(e.spelledAt, e.spelledSize); }
  };
  std::shared_ptr<const Data> data_ = std::make_shared<Data>();
};

// CP437 text as the filter compares it: letters in lower case, blanks (and
// the other characters that show as one) as single blanks, none at either
// end.
std::string FoldForMatch(std::string_view cp437);

// Whether a CP437 byte is a letter or a digit.
bool IsWordByte(unsigned char c);

}  // namespace wall
