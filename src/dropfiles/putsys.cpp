// The write-back at exit: the drop file that was read gets the session's
// changed values, in its own format.
#include "dropfiles/formats.h"

namespace dropfiles {
namespace {

// No kind was read: the door ended before a drop file was.
Failure NothingRead(const Session& s) {
  return {.what = Failure::What::kNothingRead,
          .message = "Error writing System File!!",
          .logged = "Error writing System File!!",
          .note = s.DropFilePath,
          .plain = s.DropFilePath + ": the drop file, not written back"};
}

}  // namespace

// A kind without a writer (CHAIN.TXT, GTUSER.BBS) is not written back.
Status PutSys(Session& s) {
  const Kind* kind = KindOf(s.DropFileType);
  if (!kind) return NothingRead(s);
  if (kind->write) return kind->write(s);
  return Done{};
}

}  // namespace dropfiles
