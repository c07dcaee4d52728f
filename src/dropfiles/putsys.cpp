// The write-back at exit: the drop file that was read gets the session's
// changed values, in its own format.
#include "dropfiles/formats.h"

namespace dropfiles {

// A kind without a writer (CHAIN.TXT, GTUSER.BBS) is not written back; a
// session with no kind has nothing to write to.
bool PutSys(Session& s) {
  const Kind* kind = KindOf(s.DropFileType);
  if (!kind) return false;
  if (kind->write) kind->write(s);
  return true;
}

}  // namespace dropfiles
