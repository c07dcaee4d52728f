// A JAM message base: four files beside each other (.jhr headers, .jdt
// texts, .jdx index, .jlr last-read records), shared with the tosser, each
// used only as a regular file (or a link to one) and never made through a
// link. The base is locked while written, by a record lock on the first
// byte of the .jhr file as every program that shares a base expects; an
// append that fails is undone, so the base is left as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/errors.h"

namespace ibol {

// Message attributes the wall writes or tests.
constexpr uint32_t kMsgLocal = 0x00000001;
constexpr uint32_t kMsgTypeEcho = 0x01000000;
constexpr uint32_t kMsgDeleted = 0x80000000;

// One message, as far as the wall needs it.
struct JamMessage {
  uint32_t number = 0;       // filled in when read or appended
  uint32_t attribute = 0;    // kMsg... bits
  uint32_t dateWritten = 0;  // seconds since 1970, in local time
  std::string from, to, subject, msgid;
  std::string origin;                // the originating address (OADDRESS)
  std::vector<std::string> kludges;  // other kludge lines, without ^A
  std::string text;                  // lines ended by CR
};

// A failure of the base, with a reason a sysop can act on: "path: what
// (the system's reason)". Its code is errno's where a call failed, else
// 57 (device I/O error) for a base that is not sound, 75 for one of its
// files that is no regular file, 53 for a missing one and 24 for a lock
// that was never had.
struct JamError : platform::RunError {
  JamError(platform::ErrorCode code, const std::string& file, const std::string& what, int err = 0);
};

// Called while another program holds the lock: waits a little and returns
// true to try again, or false to give up (the operation then fails).
using LockRetry = std::function<bool()>;

class JamBase {
 public:
  // path names the base without an extension ("msgs/fsx_dat"); each file is
  // found whatever the case of its name.
  JamBase(std::string path, LockRetry retry);

  // The numbers the base holds: first to highest (highest = first - 1 when
  // empty). exists is false when there is no .jhr yet.
  struct Range {
    bool exists = false;
    uint32_t first = 1, highest = 0;
  };
  Range Numbers() const;

  // Appends a message and returns its number. A base of which none of the
  // four files exists is created. Throws JamError; the base is unchanged
  // then.
  uint32_t Append(const JamMessage& message, uint32_t now);

  // Visits the messages numbered after `after` up to upTo, newest first,
  // until visit returns false. Deleted messages are skipped; so are broken
  // ones (a header or text not whole where the index or header says, a
  // text longer than kMaxText, or one that shares bytes with the text of
  // another message of the scan or of its neighbours), and their number is
  // returned. Throws JamError.
  static constexpr uint32_t kMaxText = 64 * 1024;
  uint32_t ScanBackward(uint32_t after, uint32_t upTo,
                        const std::function<bool(const JamMessage&)>& visit) const;

  // The last-read record of a reader (found by the CRC of its name): the
  // number last read, 0 when it has none.
  uint32_t LastRead(const std::string& reader) const;
  void SetLastRead(const std::string& reader, uint32_t number);

  // The .jhr file's path as found: what names the base to a sysop.
  std::string HeaderFile() const { return File(".jhr"); }

 private:
  std::string File(const char* extension) const;
  void CheckFiles() const;
  std::string path_;
  LockRetry retry_;
};

}  // namespace ibol
