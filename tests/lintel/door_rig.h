// A session on the fakes, ready to wait for input: a remote ANSI caller
// whose door started now with an hour left, and a scratch directory as the
// current directory for the files the door reads and writes.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "lintel/lintel.h"
#include "platform/loop/signals.h"
#include "session/clock_text.h"
#include "support/rig.h"
#include "support/scratch_dir.h"
#include "terminal/helpers.h"
#include "terminal/status.h"

// The wall's add question: one key, three minutes, ENTER taken at once.
inline const lintel::InputOptions kAddQuestion{.maxLength = 1,
                                               .timeout = std::chrono::seconds{180},
                                               .autoReturn = true,
                                               .prompt = "Add [Y/n]?",
                                               .row = screen::Row(4),
                                               .col = screen::Col(19)};

struct DoorRig : fakes::Rig {
  ScratchDir dir;

  DoorRig() {
    platform::ResetSignalFlags();
    s.BBSName = "Test BBS";
    s.UserName = "PAT CALLER";
    Restart();
  }
  // The door starts now: the minutes left are the whole TimeLeft.
  void Restart() {
    s.DoorStartMinute = static_cast<int16_t>(session::MinuteOfDay(s));
    s.LogonMinute = s.DoorStartMinute;
    s.LastKeyTime = terminal::SecondsNow(s);
    terminal::AccountMinutes(s);
  }
  // Milliseconds of the fake timeline at a number of seconds from now.
  int64_t In(double seconds) { return clock.Millis() + static_cast<int64_t>(seconds * 1000); }
  // Runs one GetInput and returns the exit status (-1: it returned).
  int Input(const lintel::InputOptions& o) {
    return Run([&] { lintel::GetInput(s, o); });
  }
  bool SentHas(const std::string& text) const { return line.sent.find(text) != std::string::npos; }
  bool ScreenHas(const std::string& text) const {
    return screen.Dump().find(text) != std::string::npos;
  }
  // Row text of the local screen without trailing blanks.
  std::string Row(int row) const {
    std::string t = screen.RowText(screen::Row(row));
    return t.substr(0, t.find_last_not_of(' ') + 1);
  }
};

// The bytes without their ANSI control sequences (ESC [ ... letter).
inline std::string Visible(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i += 2;
      while (i < bytes.size() &&
             !((bytes[i] >= 'A' && bytes[i] <= 'Z') || (bytes[i] >= 'a' && bytes[i] <= 'z')))
        ++i;
      continue;
    }
    out += bytes[i];
  }
  return out;
}

// Occurrences of needle in haystack.
inline int Count(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size()))
    ++n;
  return n;
}
