// The base's files and the JAM lock, in the base's terms: every failure
// of the file underneath becomes a JamError naming the file.
#include "ibol/jam_io.h"

#include <cerrno>

#include "platform/files/files.h"

namespace ibol::io {

File File::Open(const std::string& path, bool write, bool create) {
  File f;
  f.path_ = path;
  int err = f.file_.Open(path, write, create);
  if (err == platform::DataFile::kNotRegular)
    throw JamError(platform::kNotAFile, path, f.file_.NotAFile());
  if (err != 0 && !(err == ENOENT && !create)) f.Fail("cannot open", err);
  return f;
}

void File::CheckIsFile(const std::string& path) {
  if (std::string why = platform::WhyNotAFile(path); !why.empty())
    throw JamError(platform::kNotAFile, path, why);
}

bool File::Exists(const std::string& path) { return platform::DataFile::Exists(path); }

void File::Fail(const std::string& what, int err) const {
  throw JamError(err ? platform::ErrorCodeFromErrno(err) : platform::ErrorCode::kDeviceIoError,
                 path_, what, err);
}

uint64_t File::Size() const {
  uint64_t size = 0;
  if (int err = file_.Size(size)) Fail("cannot stat", err);
  return size;
}

std::string File::Read(uint64_t offset, size_t n) const {
  std::string out;
  if (int err = file_.ReadAt(offset, n, out)) Fail("cannot be read", err);
  return out;
}

void File::Write(uint64_t offset, std::string_view bytes) const {
  if (int err = file_.WriteAt(offset, bytes)) Fail("cannot be written", err);
}

void File::Truncate(uint64_t size) const {
  if (int err = file_.Truncate(size)) Fail("cannot be cut back", err);
}

// The first byte, as every program that shares a base locks it.
void File::Lock(const LockRetry& retry) const {
  for (;;) {
    int err = file_.TryLock(0, 1);
    if (err == 0) return;
    if (err != EAGAIN) Fail("cannot be locked", err);
    if (!retry || !retry())
      throw JamError(platform::ErrorCode::kDeviceTimeout, path_,
                     "is locked by another program (timed out)");
  }
}

uint32_t Get32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

uint16_t Get16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               static_cast<unsigned char>(b[at + 1]) << 8);
}

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

}  // namespace ibol::io
