// What went wrong reading or writing a drop file. The readers and writers
// only say it; the door's start-up and exit show it to the sysop, log it
// and end (lintel's ReportDropFileFailure).
#pragma once

#include <string>
#include <utility>
#include <variant>

#include "platform/base/errors.h"

namespace dropfiles {

struct Failure {
  enum class What {
    kUnknownKind,    // the path names no kind the door reads
    kUnreadable,     // the drop file is missing or cut short
    kTrapped,        // a run-time failure in a step of a reader or writer
    kNoSpeed,        // the host wrote no connect speed
    kBesideMissing,  // a file the kind needs beside it is missing or short
    kNothingRead,    // the write-back has no drop file that was read
  };
  What what;
  // The error code, the location (the step's number), the file's path and
  // what that file is in the sysop's terms. kNone for the failures that
  // have no code (the configuration error, the missing connect speed).
  platform::RunError error{platform::ErrorCode::kNone};
  // The local screen's words, lines split by '\n'; empty for none.
  std::string message{};
  // For a failure without a code, its LINTEL.ERR line's words ("Lintel: ",
  // logged, " ON " the date and time), what follows them after ": ", and
  // the same on standard error.
  std::string logged{}, note{}, plain{};
};

// What a reader or writer gives back: its value, or what went wrong.
template <class T>
class [[nodiscard]] Result {
 public:
  // Both convert, so that a step returns either as it is.
  Result(T value) : held_(std::move(value)) {}
  Result(Failure failure) : held_(std::move(failure)) {}
  bool Ok() const { return held_.index() == 0; }
  T& operator*() { return std::get<0>(held_); }
  const Failure& Failed() const { return std::get<1>(held_); }

 private:
  std::variant<T, Failure> held_;
};

// The value of a step that fills the session and gives nothing else back.
struct Done {};
using Status = Result<Done>;

}  // namespace dropfiles
