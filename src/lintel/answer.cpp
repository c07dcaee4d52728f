// The answer's editing: backspace across the word wrap, the full answer,
// ENTER and the automatic end at the limit.
#include "lintel/answer.h"

namespace lintel {

Answer::Effect Answer::Feed(const std::string& key, bool rowsComeBack) {
  if (key == "\b") return Erase(rowsComeBack);
  if (key == "\r") return {.done = true};
  return Add(key);
}

bool Answer::Full() const { return static_cast<size_t>(maxLength_) == Length() && !autoReturn_; }

Answer::Effect Answer::Add(const std::string& ch) {
  if (Full()) return {.bell = true};
  line_ += ch;
  const bool done = maxLength_ > 0 && Length() >= static_cast<size_t>(maxLength_) && autoReturn_;
  return {.added = true, .done = done};
}

// A backspace on an empty line takes back the last wrapped line, where the
// terminal's cursor can go back up a row; where it cannot, the rows above
// stay as they are shown and the backspace only rings.
Answer::Effect Answer::Erase(bool rowsComeBack) {
  Effect e{.erased = !line_.empty()};
  if (e.erased) line_.pop_back();
  if (!line_.empty() || wrapped_.empty()) return e;
  if (!rowsComeBack) {
    e.bell = !e.erased;
    return e;
  }
  line_ = wrapped_.back();
  wrapped_.pop_back();
  wrappedLength_ = 0;
  for (const std::string& line : wrapped_) wrappedLength_ += line.size();
  e.unwrapped = true;
  return e;
}

bool Answer::Wrap() {
  const size_t space = line_.rfind(' ');
  if (space == std::string::npos) return false;
  const size_t p = space + 1;
  wrapped_.push_back(line_.substr(0, p));
  wrappedLength_ += p;
  line_.erase(0, p);
  return true;
}

std::string Answer::Whole() const {
  std::string all;
  for (const std::string& line : wrapped_) all += line;
  return all + line_;
}

}  // namespace lintel
