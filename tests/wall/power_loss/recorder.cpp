// The recording layer: this program's own definitions of the file calls,
// which the door's code calls instead of the C library's; each takes its
// picture and then calls the C library's.
#include "recorder.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>

namespace power_loss {
namespace {

struct State {
  bool on = false;
  std::string dir;
  std::map<ino_t, std::string> durable;   // each inode's data as last flushed
  std::map<std::string, ino_t> dirNames;  // the names at the last folder flush
  Recording rec;
  int64_t firstBytes = -1;
};

State& St() {
  static State st;
  return st;
}

std::string ReadFd(int fd) {
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string ReadPath(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The folder's regular files by name, and the room they take.
std::map<std::string, ino_t> Listing(const std::string& dir, int64_t* bytes = nullptr) {
  std::map<std::string, ino_t> out;
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    std::string path = dir + "/" + e->d_name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    out[e->d_name] = st.st_ino;
    if (bytes) *bytes += static_cast<int64_t>(st.st_blocks) * 512;
  }
  closedir(d);
  return out;
}

Folder Durable(const std::map<std::string, ino_t>& names) {
  Folder f;
  for (const auto& [name, ino] : names) {
    auto it = St().durable.find(ino);
    f[name] = it == St().durable.end() ? std::string() : it->second;
  }
  return f;
}

void Take(const std::string& before) {
  State& st = St();
  int64_t bytes = 0;
  std::map<std::string, ino_t> now = Listing(st.dir, &bytes);
  if (st.firstBytes < 0) st.firstBytes = bytes;
  st.rec.peakExtraBytes = std::max(st.rec.peakExtraBytes, bytes - st.firstBytes);
  st.rec.pictures[Names::kNamesAtOnce].push_back({before, Durable(now)});
  st.rec.pictures[Names::kNamesAtDirSync].push_back({before, Durable(st.dirNames)});
}

// After a flush: the file's data, or the folder's names, are on disk.
void Flushed(int fd) {
  struct stat s;
  if (fstat(fd, &s) != 0) return;
  if (S_ISREG(s.st_mode)) St().durable[s.st_ino] = ReadFd(fd);
  if (S_ISDIR(s.st_mode)) {
    struct stat d;
    if (stat(St().dir.c_str(), &d) == 0 && d.st_ino == s.st_ino) St().dirNames = Listing(St().dir);
  }
}

// Calls made while a picture is taken, or not recording, pass straight on.
struct Guard {
  bool active;
  Guard() : active(St().on) { St().on = false; }
  ~Guard() { St().on = active; }
};

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

std::string Base(const char* path) {
  std::string p = path;
  return p.substr(p.rfind('/') + 1);
}

}  // namespace

void Start(const std::string& dir) {
  State& st = St();
  st = State{};
  st.dir = dir;
  for (const auto& [name, ino] : Listing(dir)) st.durable[ino] = ReadPath(dir + "/" + name);
  st.dirNames = Listing(dir);
  st.on = true;
}

Recording Stop() {
  St().on = false;
  // The last picture: everything the add did, flushed or not, is kept
  // once the program has ended normally.
  for (const auto& [name, ino] : Listing(St().dir))
    St().durable[ino] = ReadPath(St().dir + "/" + name);
  St().dirNames = Listing(St().dir);
  Take("the end");
  return St().rec;
}

void Restore(const Folder& folder, int ageSeconds) {
  for (const auto& [name, ino] : Listing(".")) unlink(name.c_str());
  struct timeval old[2] = {{time(nullptr) - ageSeconds, 0}, {time(nullptr) - ageSeconds, 0}};
  for (const auto& [name, bytes] : folder) {
    std::ofstream(name, std::ios::binary) << bytes;
    utimes(name.c_str(), old);
  }
}

}  // namespace power_loss

// The interposed calls.
extern "C" {

int fsync(int fd) {
  static auto real = power_loss::Real<int (*)(int)>("fsync");
  power_loss::Guard g;
  if (g.active) power_loss::Take("flush");
  int r = real(fd);
  if (g.active && r == 0) power_loss::Flushed(fd);
  return r;
}

int fdatasync(int fd) {
  static auto real = power_loss::Real<int (*)(int)>("fdatasync");
  power_loss::Guard g;
  if (g.active) power_loss::Take("flush");
  int r = real(fd);
  if (g.active && r == 0) power_loss::Flushed(fd);
  return r;
}

int rename(const char* from, const char* to) {
  static auto real = power_loss::Real<int (*)(const char*, const char*)>("rename");
  power_loss::Guard g;
  if (g.active) power_loss::Take("rename " + power_loss::Base(from) + " " + power_loss::Base(to));
  return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  static auto real = power_loss::Real<int (*)(int, const char*, int, const char*)>("renameat");
  power_loss::Guard g;
  if (g.active) power_loss::Take("rename " + power_loss::Base(from) + " " + power_loss::Base(to));
  return real(fromDir, from, toDir, to);
}

int unlink(const char* path) {
  static auto real = power_loss::Real<int (*)(const char*)>("unlink");
  power_loss::Guard g;
  if (g.active) power_loss::Take("unlink " + power_loss::Base(path));
  return real(path);
}

int unlinkat(int dir, const char* path, int flags) {
  static auto real = power_loss::Real<int (*)(int, const char*, int)>("unlinkat");
  power_loss::Guard g;
  if (g.active) power_loss::Take("unlink " + power_loss::Base(path));
  return real(dir, path, flags);
}

}  // extern "C"
