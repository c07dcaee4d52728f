// File access for the JAM base: whole reads and writes at an offset,
// little-endian fields, and the base's lock, over platform's data file.
// Every failure is a JamError naming the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ibol/jam.h"
#include "platform/files/data_file.h"

namespace ibol::io {

class File {
 public:
  File() = default;
  // Opens path for reading, or for reading and writing; create makes a
  // missing file, never through a link. A missing file opened without
  // create is not open, no error. Anything but a regular file or a link to
  // one (a dangling link, a FIFO, a device, a directory) is an error at
  // once, naming what it is: nothing here waits.
  static File Open(const std::string& path, bool write, bool create = false);
  // Throws that error for path when it is anything but missing, a regular
  // file or a link to one, without opening it.
  static void CheckIsFile(const std::string& path);
  // Whether anything (a file or not) is at path.
  static bool Exists(const std::string& path);

  bool IsOpen() const { return file_.IsOpen(); }
  const std::string& Path() const { return path_; }
  uint64_t Size() const;
  // Exactly n bytes at offset (fewer only at the end of the file).
  std::string Read(uint64_t offset, size_t n) const;
  void Write(uint64_t offset, std::string_view bytes) const;
  void Truncate(uint64_t size) const;
  // The base's lock: the first byte, exclusive, retried through retry.
  void Lock(const LockRetry& retry) const;

  [[noreturn]] void Fail(const std::string& what, int err) const;

 private:
  platform::DataFile file_;
  std::string path_;
};

uint32_t Get32(std::string_view bytes, size_t at);
uint16_t Get16(std::string_view bytes, size_t at);
void Put32(std::string& out, uint32_t v);
void Put16(std::string& out, uint16_t v);

}  // namespace ibol::io
