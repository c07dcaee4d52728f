// Positioned reads and writes and the record lock of a data file.
#include "platform/files/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/files.h"

namespace platform {

// What is at the path is looked at before it is opened (its link followed
// only to an existing file): a FIFO or a device there would block the open
// or the reads for good, and a dangling link would have its target made. A
// missing file is made with O_EXCL, which follows no link; something made
// there meanwhile is looked at again. The open does not wait either.
int DataFile::Open(const std::string& path, bool write, bool create) {
  fd_.Reset();
  notAFile_.clear();
  const int flags = (write ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  OwnedFd fd;
  int err = ENOENT;
  for (int look = 0; look < 3 && !fd.valid(); ++look) {
    notAFile_ = WhyNotAFile(path);
    if (!notAFile_.empty()) return kNotRegular;
    fd = OwnedFd(open(path.c_str(), flags));
    err = errno;
    if (fd.valid() || err != ENOENT || !create) break;
    fd = OwnedFd(open(path.c_str(), flags | O_CREAT | O_EXCL, 0666));
    err = errno;
    if (fd.valid()) NoteFileMade(path);
    if (!fd.valid() && err != EEXIST) break;
  }
  if (!fd.valid()) return err;
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) {
    notAFile_ = "is not a regular file";
    return kNotRegular;
  }
  int fl = fcntl(fd.get(), F_GETFL);
  if (fl < 0 || fcntl(fd.get(), F_SETFL, fl & ~O_NONBLOCK) != 0) return errno;
  fd_ = std::move(fd);
  return 0;
}

int DataFile::Size(uint64_t& size) const {
  struct stat st {};
  if (fstat(fd_.get(), &st) != 0) return errno;
  size = static_cast<uint64_t>(st.st_size);
  return 0;
}

int DataFile::ReadAt(uint64_t offset, size_t n, std::string& out) const {
  out.assign(n, '\0');
  size_t got = 0;
  while (got < n) {
    ssize_t r = pread(fd_.get(), out.data() + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return errno;
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  out.resize(got);
  return 0;
}

int DataFile::WriteAt(uint64_t offset, std::string_view bytes) const {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t r = pwrite(fd_.get(), bytes.data() + done, bytes.size() - done,
                       static_cast<off_t>(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return r < 0 ? errno : ENOSPC;
    done += static_cast<size_t>(r);
  }
  return 0;
}

int DataFile::Truncate(uint64_t size) const {
  while (ftruncate(fd_.get(), static_cast<off_t>(size)) != 0)
    if (errno != EINTR) return errno;
  return 0;
}

int DataFile::TryLock(uint64_t start, uint64_t length) const {
  struct flock lk {};
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;
  lk.l_start = static_cast<off_t>(start);
  lk.l_len = static_cast<off_t>(length);
  while (fcntl(fd_.get(), F_SETLK, &lk) != 0) {
    if (errno == EINTR) continue;
    return errno == EACCES ? EAGAIN : errno;
  }
  return 0;
}

bool DataFile::Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace platform
