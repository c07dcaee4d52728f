// A preload library that makes every flush to the disk slower, as on a busy
// disk or a network file system: fsync, fdatasync and syncfs each sleep
// SCRAWL_SLOW_SYNC_MS milliseconds (10 unless set) before they run.
// LD_PRELOAD=libscrawl_slow_sync.so puts it under the door.
#include <dlfcn.h>
#include <time.h>

#include <cstdlib>

namespace {

void Pause() {
  static const long ms = [] {
    const char* v = std::getenv("SCRAWL_SLOW_SYNC_MS");
    return v ? std::atol(v) : 10L;
  }();
  struct timespec t {
    ms / 1000, (ms % 1000) * 1000000L
  };
  while (nanosleep(&t, &t) != 0) {
  }
}

template <typename Fn>
Fn Next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int fsync(int fd) {
  static auto next = Next<int (*)(int)>("fsync");
  Pause();
  return next(fd);
}

int fdatasync(int fd) {
  static auto next = Next<int (*)(int)>("fdatasync");
  Pause();
  return next(fd);
}

int syncfs(int fd) {
  static auto next = Next<int (*)(int)>("syncfs");
  Pause();
  return next(fd);
}
}
