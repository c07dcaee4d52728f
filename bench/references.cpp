#include "references.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {

namespace {
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The sleeping poller: a non-blocking read, then usleep, for ever.
int Waiter(int ms) {
  fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
  char buf[256];
  for (;;) {
    ssize_t n = read(0, buf, sizeof buf);
    if (n > 0) {
      if (!WriteAll(1, buf, static_cast<size_t>(n))) return 1;
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      return 0;  // the terminal hung up
    }
    usleep(static_cast<useconds_t>(ms) * 1000);
  }
}

// The C echo: a blocking read and a write of what it read, for ever.
int Echo() {
  char buf[256];
  for (;;) {
    ssize_t n = read(0, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;  // the terminal hung up
    if (!WriteAll(1, buf, static_cast<size_t>(n))) return 1;
  }
}

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The plain copy: the whole file in 64 KiB writes.
int Copy(const char* path) {
  const std::string data = ReadFile(path);
  for (size_t at = 0; at < data.size(); at += 65536) {
    if (!WriteAll(1, data.data() + at, std::min<size_t>(65536, data.size() - at))) return 1;
  }
  return 0;
}

// The paging copy: one write a line, a prompt and a blocking read a page.
int Pager(const char* path) {
  static const char kPrompt[] = "Press <ENTER> to Continue or <E> to Exit\r\n";
  const std::string data = ReadFile(path);
  int lines = 0;
  for (size_t at = 0; at < data.size();) {
    size_t end = data.find('\n', at);
    end = end == std::string::npos ? data.size() : end + 1;
    if (!WriteAll(1, data.data() + at, end - at)) return 1;
    at = end;
    if (++lines % 21 == 0) {
      char key;
      if (!WriteAll(1, kPrompt, sizeof kPrompt - 1) || read(0, &key, 1) != 1) return 1;
      if (!WriteAll(1, "\f", 1)) return 1;
    }
  }
  return 0;
}
}  // namespace

int RunReference(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--waiter") == 0) return Waiter(std::atoi(argv[2]));
  if (argc == 3 && std::strcmp(argv[1], "--copy") == 0) return Copy(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--pager") == 0) return Pager(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--echo") == 0) return Echo();
  if (argc == 3 && std::strcmp(argv[1], "--cat") == 0) {
    execl("/bin/cat", "cat", argv[2], static_cast<char*>(nullptr));
    return 127;
  }
  return -1;
}

}  // namespace bench
