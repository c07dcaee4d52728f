#include "install.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace bench {

namespace {
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A 52-line DOOR.SYS: a caller on COM1 at 19200 with an hour left, ANSI graphics.
std::string DoorSys() {
  const char* lines[] = {"COM1:",       "19200",
                         "8",           "1",
                         "38400",       "Y",
                         "N",           "N",
                         "N",           "PAT CALLER",
                         "SPRINGFIELD", "555-0100",
                         "555-0101",    "SECRET",
                         "30",          "12",
                         "12/01/26",    "3600",
                         "60",          "GR",
                         "24",          "N",
                         "1,2",         "1",
                         "12/31/27",    "42",
                         "Z",           "3",
                         "4",           "0",
                         "1024",        "01/02/70",
                         "C:\\PCB\\",   "C:\\PCB\\GEN\\",
                         "Sam Sysop",   "PAT",
                         "00:00",       "Y",
                         "N",           "N",
                         "7",           "0",
                         "12/01/26",    "12:00",
                         "11:00",       "99",
                         "0",           "0",
                         "0",           "Bench caller",
                         "0",           "0"};
  std::string out;
  for (const char* l : lines) out += std::string(l) + "\r\n";
  return out;
}
}  // namespace

std::string DiskDir() {
  const char* v = std::getenv("SCRAWL_BENCH_DISK");
  return v && *v ? v : "/var/tmp";
}

std::string MemoryDir() {
  const char* v = std::getenv("SCRAWL_BENCH_MEMORY");
  return v && *v ? v : "/dev/shm";
}

std::string ScratchIn(const std::string& base, const std::string& what) {
  std::string templ = base + "/scrawl-bench-" + what + ".XXXXXX";
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed in " + base);
  return templ;
}

Install::Install(const std::string& sample, bool remote, const std::string& base) {
  dir = ScratchIn(base, "install");
  for (const auto& e : fs::directory_iterator(sample)) {
    if (e.is_regular_file()) fs::copy_file(e.path(), fs::path(dir) / e.path().filename());
  }
  if (remote) {
    Put("DOOR.SYS", DoorSys());
    Put("SCRAWL.CFG", "DOOR.SYS\r\nBench BBS\r\nSam\r\nSysop\r\n");
  }
}

Install::~Install() {
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

void Install::Put(const std::string& name, const std::string& bytes) const {
  for (const auto& e : fs::directory_iterator(dir)) {
    if (Upper(e.path().filename().string()) == Upper(name)) fs::remove(e.path());
  }
  std::ofstream out(fs::path(dir) / name, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + name + " in " + dir);
}

std::string Install::Head(const std::string& name, size_t bytes) const {
  std::ifstream in(fs::path(dir) / name, std::ios::binary);
  std::string out(bytes, '\0');
  in.read(out.data(), static_cast<std::streamsize>(bytes));
  out.resize(static_cast<size_t>(in.gcount()));
  return out;
}

std::string BigScreen(bool positioned, size_t bytes) {
  static const char kText[] = "the quick brown fox jumps over the lazy dog while the wall waits";
  std::string out;
  char line[160];
  for (int i = 0; out.size() < bytes; ++i) {
    if (i == 0) {
      std::snprintf(line, sizeof line, "%s%s", positioned ? "\x1b[A" : "", kStartMark);
    } else if (positioned) {
      std::snprintf(line, sizeof line, "\x1b[%d;%dm%06d %.58s\x1b[C|", i % 2, 31 + i % 7, i, kText);
    } else {
      std::snprintf(line, sizeof line, "Line %06d: %.66s", i, kText);
    }
    out += line;
    out += "\r\n";
  }
  // Last line: the end mark. A plain file keeps off a multiple of 21 lines,
  // so no page prompt follows the mark.
  size_t lines = static_cast<size_t>(std::count(out.begin(), out.end(), '\n')) + 1;
  if (!positioned && lines % 21 == 0) out += "Line padding\r\n";
  out += std::string(kEndMark) + "\r\n";
  return out;
}

}  // namespace bench
