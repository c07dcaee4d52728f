// The write-back at exit: the drop file that was read gets the session's
// changed values, in its own format.
#include "dropfiles/formats.h"

namespace dropfiles {

bool PutSys(Session& s) {
  switch (s.DropFileType) {
    case 1:
      WritePcboardSys(s);
      return true;
    case 2:
      WriteUsersSys(s);
      return true;
    case 3:
      WriteDoorSys(s);
      return true;
    case 4:
      WriteCallinfo(s);
      return true;
    case 5:
      return true;  // CHAIN.TXT is not written back
    case 6:
      WriteDorinfo(s);
      return true;
    case 7:
      WriteSfdoors(s);
      return true;
    case 8: {
      // The DOOR.SYS beside the USERINFO.DAT; USERINFO.DAT stays as it is.
      std::string kept = s.DropFilePath;
      s.DropFilePath = ReplaceTail(kept, 12, "DOOR.SYS");
      WriteDoorSys(s);
      s.DropFilePath = kept;
      return true;
    }
    case 9:
      return true;  // GTUSER.BBS is not written back
    case 10:
      WriteTribbs(s);
      return true;
    default:
      return false;
  }
}

}  // namespace dropfiles
