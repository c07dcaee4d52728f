// A scratch directory that is the current directory while a test runs, so
// that the door's bare file names land there.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "platform/files/files.h"

// A process resolves each file name once (platform::ResolvePath); files a
// test makes or moves behind the door's back are found again only after
// ScratchDir forgets those resolutions, as Put and the change of the
// current directory do.
class ScratchDir {
 public:
  ScratchDir() {
    char tmpl[] = "/tmp/scrawl-test-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
    path_ = tmpl;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    platform::ForgetResolvedPaths();
  }
  ~ScratchDir() {
    std::filesystem::current_path(old_);
    platform::ForgetResolvedPaths();
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Makes another folder the current one, as another node's door would
  // start there.
  static void Enter(const std::filesystem::path& dir) {
    std::filesystem::current_path(dir);
    platform::ForgetResolvedPaths();
  }

  static void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
    platform::ForgetResolvedPaths();
  }
  static std::string Get(const std::filesystem::path& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static bool Has(const std::string& name) { return std::filesystem::exists(name); }

  // Copies the sample installation's files into the directory.
  void CopySample() const {
    for (const auto& e : std::filesystem::directory_iterator(SampleDir()))
      if (e.is_regular_file()) std::filesystem::copy_file(e.path(), path_ / e.path().filename());
  }
  static std::filesystem::path SampleDir() {
    return std::filesystem::path(SCRAWL_SOURCE_DIR) / "sample";
  }

 private:
  std::filesystem::path path_, old_;
};

// Ten lines of a wall, each ended by CR LF.
inline std::string WallFile(const std::string& prefix, int first = 1, int count = 10) {
  std::string out;
  for (int n = first; n < first + count; ++n) out += prefix + std::to_string(n) + "\r\n";
  return out;
}
