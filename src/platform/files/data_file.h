// A regular file of fixed-layout records, for the binary formats above
// platform (a JAM message base): positioned reads and writes, its size, a
// cut back, and a record lock on a byte range. The descriptor stays here.
// Each call gives 0 or the errno that stopped it, for the caller to name
// in its own terms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/loop/fd.h"

namespace platform {

class DataFile {
 public:
  // Opens path for reading, or for reading and writing; create makes a
  // missing file. A missing file opened without create gives ENOENT.
  // Anything but a regular file or a link to one (a dangling link, a FIFO,
  // a device, a directory) gives kNotRegular before any open, with
  // NotAFile saying what it is; the open never waits on one put there in
  // between, and a file is never created through a link.
  static constexpr int kNotRegular = -1;
  int Open(const std::string& path, bool write, bool create);
  // What the path of the last kNotRegular is ("is a FIFO, not a file").
  const std::string& NotAFile() const { return notAFile_; }

  bool IsOpen() const { return fd_.valid(); }
  int Size(uint64_t& size) const;
  // n bytes at offset into out (fewer only at the end of the file).
  int ReadAt(uint64_t offset, size_t n, std::string& out) const;
  // All of bytes at offset; ENOSPC when the file takes no more.
  int WriteAt(uint64_t offset, std::string_view bytes) const;
  int Truncate(uint64_t size) const;
  // An exclusive record lock on length bytes from start, without waiting:
  // 0 taken, EAGAIN while another process holds it.
  int TryLock(uint64_t start, uint64_t length) const;

  // Whether anything (a file or not) is at path.
  static bool Exists(const std::string& path);

 private:
  OwnedFd fd_;
  std::string notAFile_;
};

}  // namespace platform
