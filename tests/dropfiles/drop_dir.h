// A test fixture for drop files: a session as at program start (devices
// wired to the fakes, every field empty or 0) working in a fresh temporary
// directory, with helpers to lay out files and read them back.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dropfiles/dropfiles.h"
#include "platform/base/errors.h"
#include "platform/files/files.h"
#include "support/rig.h"

class DropDir : public ::testing::Test {
 protected:
  fakes::Rig rig;
  session::Session& s = rig.s;

  void SetUp() override {
    Reset();
    char buf[PATH_MAX];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    oldCwd_ = buf;
    char tmpl[] = "/tmp/scrawl-drop-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    platform::ForgetResolvedPaths();
  }

  // Every field back to its start value; the devices stay.
  void Reset() {
    session::Devices dev = s.dev;
    s = session::Session{};
    s.dev = dev;
  }

  void TearDown() override {
    EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
    std::filesystem::remove_all(dir_);
    platform::ForgetResolvedPaths();
  }

  // File helpers, usable from free functions of the tests too. A file
  // written here is made behind the door's back: the names the door
  // resolved are looked up again.
 public:
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
    platform::ForgetResolvedPaths();
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  static bool Exists(const std::string& name) { return std::filesystem::exists(name); }
  static std::string Fixture(const std::string& name) {
    return Read(std::string(SCRAWL_SOURCE_DIR) + "/tests/dropfiles/fixtures/" + name);
  }
  // Lines joined, each ended by CR LF.
  static std::string Text(const std::vector<std::string>& lines) {
    std::string t;
    for (const std::string& l : lines) t += l + "\r\n";
    return t;
  }

 protected:
  // What the last read or write-back found wrong, if anything.
  std::optional<dropfiles::Failure> failed;

  // GetSys and the completion rules on path: 1 when the reader failed (as
  // the door's status would be), -1 when it went on.
  int ReadDrop(const std::string& path) {
    s.DropFilePath = path;
    return Outcome(dropfiles::GetSys(s), [&] { dropfiles::CompleteDropFile(s); });
  }
  int WriteBack() {
    return Outcome(dropfiles::PutSys(s), [] {});
  }
  // Whether the last read or write-back failed with code at location, the
  // error report's number and line.
  ::testing::AssertionResult FailedWith(platform::ErrorCode code, int location) const {
    if (!failed) return ::testing::AssertionFailure() << "nothing failed";
    const platform::RunError& e = failed->error;
    if (e.code == code && e.location == location) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "error " << platform::CodeNumber(e.code) << " at " << e.location;
  }
  // What a visit does to the session before the write-back: minutes left
  // and used as the status line computed them.
  void Visit(int minutesLeft = 17, int minutesUsed = 23) {
    s.MinutesLeft = std::chrono::minutes(static_cast<int16_t>(minutesLeft));
    s.MinutesUsed = std::chrono::minutes(static_cast<int16_t>(minutesUsed));
  }

 private:
  template <class Then>
  int Outcome(dropfiles::Status status, Then then) {
    failed.reset();
    if (!status.Ok()) {
      failed = status.Failed();
      return 1;
    }
    then();
    return -1;
  }

  std::string dir_, oldCwd_;
};
