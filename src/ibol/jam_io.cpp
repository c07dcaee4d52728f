// Descriptors, positioned reads and writes, and the JAM lock.
#include "ibol/jam_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ibol::io {

// A FIFO or a device in place of a base file would block the open or the
// reads for good: it is refused before it is opened, and opening does not
// wait either, in case one is put there in between.
File File::Open(const std::string& path, bool write, bool create) {
  File f;
  f.path_ = path;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) f.Fail("is not a regular file", 0);
  int flags =
      (write ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (create ? O_CREAT : 0);
  f.fd_ = open(path.c_str(), flags, 0666);
  if (f.fd_ < 0 && !(errno == ENOENT && !create)) f.Fail("cannot open", errno);
  if (f.fd_ >= 0) {
    if (fstat(f.fd_, &st) != 0) f.Fail("cannot stat", errno);
    if (!S_ISREG(st.st_mode)) f.Fail("is not a regular file", 0);
    int fl = fcntl(f.fd_, F_GETFL);
    if (fl < 0 || fcntl(f.fd_, F_SETFL, fl & ~O_NONBLOCK) != 0) f.Fail("cannot open", errno);
  }
  return f;
}

bool File::Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

File::~File() {
  if (fd_ >= 0) close(fd_);
}

void File::Fail(const std::string& what, int err) const {
  throw JamError(err ? platform::ErrorCodeFromErrno(err) : platform::ErrorCode::kDeviceIoError,
                 path_, what, err);
}

uint64_t File::Size() const {
  struct stat st {};
  if (fstat(fd_, &st) != 0) Fail("cannot stat", errno);
  return static_cast<uint64_t>(st.st_size);
}

std::string File::Read(uint64_t offset, size_t n) const {
  std::string out(n, '\0');
  size_t got = 0;
  while (got < n) {
    ssize_t r = pread(fd_, out.data() + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) Fail("cannot be read", errno);
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  out.resize(got);
  return out;
}

void File::Write(uint64_t offset, std::string_view bytes) const {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t r =
        pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) Fail("cannot be written", r < 0 ? errno : ENOSPC);
    done += static_cast<size_t>(r);
  }
}

void File::Truncate(uint64_t size) const {
  while (ftruncate(fd_, static_cast<off_t>(size)) != 0)
    if (errno != EINTR) Fail("cannot be cut back", errno);
}

void File::Lock(const LockRetry& retry) const {
  struct flock lk {};
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;
  lk.l_start = 0;
  lk.l_len = 1;
  while (fcntl(fd_, F_SETLK, &lk) != 0) {
    if (errno == EINTR) continue;
    if (errno != EACCES && errno != EAGAIN) Fail("cannot be locked", errno);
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
