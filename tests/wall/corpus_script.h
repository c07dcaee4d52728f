// The script of one recorded visit: how the installation is prepared, the
// command line, and what the caller, the sysop and the line do at which
// second of the fake clock. See corpus/README.md for the form.
#pragma once

#include <csignal>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/loop/pc_keys.h"

namespace corpus {

// Something that happens at a moment of the visit (ms from its start).
struct Event {
  enum class Kind { kCaller, kSysop, kHangUp, kHold, kSignal };
  Kind kind;
  int64_t at;
  std::string text{};  // kCaller: bytes; kSysop: one PC key, or keys one a byte
  bool oneKey = false;
  int64_t until = 0;  // kHold: when the caller sends XON
  int signal = 0;     // kSignal: SIGHUP, SIGTERM or SIGINT
};

// A change to the sample installation before the visit.
struct Setup {
  enum class Kind { kRemove, kPut, kEdit };
  Kind kind;
  std::string name{};
  int line = 0;  // kEdit: 1-based
  std::string text{};
};

struct Script {
  int hour = 21, minute = 31, second = 0;  // a minute after the sample's logon
  std::string command = "SCRAWL.CFG";
  bool probe = false;            // the caller's terminal answers the ANSI probe
  bool locked = false;           // another node holds the wall's lock
  int64_t unlockAt = INT64_MAX;  // ... until this moment (ms)
  std::vector<Setup> setup;
  std::vector<Event> events;
};

// Text with \r \n \t \e \s (a blank) \\ and \xHH spelled out.
inline std::string Unescape(const std::string& in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\' || i + 1 == in.size()) {
      out += in[i];
      continue;
    }
    char c = in[++i];
    if (c == 'x' && i + 2 < in.size()) {
      out += static_cast<char>(std::stoi(in.substr(i + 1, 2), nullptr, 16));
      i += 2;
      continue;
    }
    const std::string from = "rntes\\", to = "\r\n\t\x1b \\";
    size_t k = from.find(c);
    if (k == std::string::npos) throw std::runtime_error("unknown escape \\" + std::string(1, c));
    out += to[k];
  }
  return out;
}

// A sysop key by its name (F3..F10, Up, Down, Left, Right, Home, AltX,
// AltN, Esc, Enter), or empty when the word is no key's name.
inline std::string NamedKey(const std::string& name) {
  using namespace platform;
  const struct {
    const char* name;
    char scan;
  } keys[] = {{"F3", kF3},     {"F4", kF4},       {"F5", kF5},     {"F7", kF7},    {"F8", kF8},
              {"F9", kF9},     {"F10", kF10},     {"Home", kHome}, {"Up", kUp},    {"Down", kDown},
              {"Left", kLeft}, {"Right", kRight}, {"AltX", kAltX}, {"AltN", kAltN}};
  for (const auto& k : keys)
    if (name == k.name) return ExtendedKey(k.scan);
  if (name == "Esc") return "\x1b";
  if (name == "Enter") return "\r";
  return {};
}

inline int64_t Millis(const std::string& seconds) {
  return static_cast<int64_t>(std::stod(seconds) * 1000 + 0.5);
}

// One "at SECONDS WHAT ..." line.
inline Event ReadEvent(std::istringstream& in) {
  std::string when, what, rest;
  in >> when >> what;
  std::getline(in >> std::ws, rest);
  Event e{Event::Kind::kCaller, Millis(when), Unescape(rest)};
  if (what == "caller") return e;
  if (what == "hangup") return {Event::Kind::kHangUp, e.at, {}};
  if (what == "hold") return {Event::Kind::kHold, e.at, {}, false, Millis(rest)};
  if (what == "signal") {
    const int sig = rest == "HUP" ? SIGHUP : rest == "TERM" ? SIGTERM : rest == "INT" ? SIGINT : 0;
    if (sig == 0) throw std::runtime_error("unknown signal " + rest);
    return {Event::Kind::kSignal, e.at, {}, false, 0, sig};
  }
  if (what != "sysop") throw std::runtime_error("unknown actor " + what);
  e.kind = Event::Kind::kSysop;
  if (std::string key = NamedKey(rest); !key.empty()) {
    e.text = key;
    e.oneKey = true;
  }
  return e;
}

inline void ReadLine(Script& sc, const std::string& line) {
  std::istringstream in(line);
  std::string word, rest;
  in >> word;
  if (word.empty() || word[0] == '#') return;
  if (word == "at") {
    sc.events.push_back(ReadEvent(in));
    return;
  }
  if (word == "clock") {
    char colon = 0;
    in >> sc.hour >> colon >> sc.minute >> colon >> sc.second;
  } else if (word == "probe") {
    sc.probe = true;
  } else if (word == "lock") {
    sc.locked = true;
    if (std::string until; in >> until) sc.unlockAt = Millis(until);
  } else if (word == "command") {
    std::getline(in >> std::ws, sc.command);
  } else if (word == "remove" || word == "put" || word == "edit") {
    Setup s{word == "remove" ? Setup::Kind::kRemove
                             : (word == "put" ? Setup::Kind::kPut : Setup::Kind::kEdit)};
    in >> s.name;
    if (s.kind == Setup::Kind::kEdit) in >> s.line;
    std::getline(in >> std::ws, rest);
    s.text = Unescape(rest);
    sc.setup.push_back(s);
  } else {
    throw std::runtime_error("unknown script word " + word);
  }
}

inline Script ReadScript(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  Script sc;
  for (std::string line; std::getline(in, line);) ReadLine(sc, line);
  return sc;
}

}  // namespace corpus
