// The answer being typed, as a state fed one key at a time: the line being
// edited, the lines the word wrap moved off, and the length limit. It
// holds no screen: it tells what a key did, and the editor shows that.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lintel {

class Answer {
 public:
  // What one key did.
  struct Effect {
    bool erased = false;     // the line's last character went
    bool unwrapped = false;  // the last wrapped line came back to be edited
    bool bell = false;       // refused: a full answer, or a row that stays
    bool added = false;      // the character joined the line
    bool done = false;       // ENTER, or the limit reached with autoReturn
  };

  // line is the text being edited (the session's own).
  Answer(std::string& line, int maxLength, bool autoReturn)
      : line_(line), maxLength_(maxLength), autoReturn_(autoReturn) {}

  // key: "\b" (backspace), "\r" (ENTER) or one character. rowsComeBack
  // tells whether the terminal's cursor can go back up a row, which a
  // backspace on an empty line needs to take back a wrapped line.
  Effect Feed(const std::string& key, bool rowsComeBack);
  // True when one more character would be refused.
  bool Full() const;
  // Moves the unfinished word after the line's last space to a line of its
  // own; false when the line holds no space.
  bool Wrap();
  size_t WrappedLines() const { return wrapped_.size(); }
  // Length of the last wrapped line, 0 when there is none.
  size_t LastWrappedLength() const { return wrapped_.empty() ? 0 : wrapped_.back().size(); }
  // The wrapped lines followed by the line: the text as typed.
  std::string Whole() const;

 private:
  size_t Length() const { return wrappedLength_ + line_.size(); }
  Effect Erase(bool rowsComeBack);
  Effect Add(const std::string& ch);

  std::string& line_;
  int maxLength_;
  bool autoReturn_;
  std::vector<std::string> wrapped_;
  size_t wrappedLength_ = 0;
};

}  // namespace lintel
