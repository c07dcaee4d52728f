// What the fuzz targets share: the input cut in two, a line filter's send
// checked whole and cut, and the doubles: a clock that jumps instead of
// sleeping, a line that swallows output, and a scratch directory for the
// whole run. Header-only; each target includes what it needs.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "check.h"
#include "platform/lines/line_filter.h"
#include "platform/loop/clock.h"
#include "platform/loop/keyboard.h"
#include "platform/loop/line.h"
#include "screen/screen.h"
#include "session/session.h"

namespace fuzzing {

// A fuzz input (not empty) as bytes and a place to cut them: the first
// byte says where, the rest are the bytes.
struct CutInput {
  std::string_view bytes;
  size_t split;
};
inline CutInput CutOf(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  return {bytes, data[0] * bytes.size() / 255};
}

// What filter f sends of bytes, checked to be the same when they go in two
// pieces cut at split.
inline std::string SentWholeAndCut(platform::LineFilter& f, std::string_view bytes, size_t split) {
  std::string sent, sentInPieces;
  f.Outgoing(bytes, sent);
  f.Outgoing(bytes.substr(0, split), sentInPieces);
  f.Outgoing(bytes.substr(split), sentInPieces);
  Check(sent == sentInPieces);
  return sent;
}

// Starts at 10:00:00 on a fixed day; a wait moves it on by what was asked
// (at least a millisecond, so no loop can stand still).
class StepClock : public platform::Clock {
 public:
  platform::DateTime Now() override {
    int64_t sec = 10 * 3600 + ms_ / 1000;
    return {2026,
            12,
            20,
            static_cast<int>(sec / 3600 % 24),
            static_cast<int>(sec / 60 % 60),
            static_cast<int>(sec % 60),
            static_cast<int>(ms_ % 1000)};
  }
  int64_t Millis() override { return ms_; }
  // A wait with no deadline of its own (INT64_MAX) moves on an hour.
  void WaitOn(platform::Duration time, platform::WatchSet&) override {
    OnWait();
    ms_ += std::clamp<int64_t>(time.count(), 1, 3600000);
  }

 protected:
  virtual void OnWait() {}

 private:
  int64_t ms_ = 0;
};

// A caller who never types; what is sent is counted. Targets override the
// receive side for scripted callers.
class QuietLine : public platform::Line {
 public:
  bool Open() override { return open_ = true; }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  void Flush() override {}
  platform::LineResult Read(std::span<char>) override { return {}; }
  size_t Waiting() override { return 0; }
  platform::LineResult Write(std::string_view bytes) override {
    sent += bytes.size();
    return {bytes.size(), platform::LineStatus::kOk};
  }
  size_t Queued() const override { return 0; }
  void DropQueued() override {}
  bool CarrierLost() override { return false; }
  platform::LineKind Kind() const override { return platform::LineKind::kStdio; }

  size_t sent = 0;

 private:
  bool open_ = false;
};

// Wires a session to the doubles: the local screen with its usual region,
// and the text constants that start-up would set.
inline void Wire(session::Session& s, platform::Clock& clock, platform::Line* line,
                 screen::Screen& screen, platform::Keyboard* keys = nullptr) {
  screen.SetRegion(::screen::Row(1), ::screen::Row(23));
  s.dev.clock = &clock;
  s.dev.line = line;
  s.dev.screen = &screen;
  s.dev.keyboard = keys;
  s.EscChar = "\x1b";
  s.CrLf = "\r\n";
  s.SpaceChar = " ";
  s.BackspaceChar = "\b";
}

inline void WriteFile(const char* name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

// Makes a fresh directory the current one, once per run, and removes it at
// exit; true the first time.
inline bool EnterScratchDir(const char* tag) {
  static std::string dir;
  if (!dir.empty()) return false;
  // In memory where the machine has it: the targets that write files sync
  // them, and on a disk the syncs, not the code, would take the time.
  struct stat shm;
  const char* base = stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) ? "/dev/shm" : "/tmp";
  std::string tmpl = std::string(base) + "/scrawl-" + tag + "-XXXXXX";
  Check(mkdtemp(tmpl.data()) != nullptr && chdir(tmpl.c_str()) == 0);
  dir = tmpl;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
  return true;
}

}  // namespace fuzzing
