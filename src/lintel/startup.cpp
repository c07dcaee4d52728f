// Start-up: the operating-system check, the session's constants and clocks,
// the command line, the configuration file, the drop file, the first
// screen clear and the serial port.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dropfiles/dropfiles.h"
#include "lintel/drop_failure.h"
#include "lintel/lintel.h"
#include "platform/base/errors.h"
#include "platform/base/text.h"
#include "platform/files/files.h"
#include "session/clock_text.h"
#include "session/switches.h"
#include "terminal/helpers.h"
#include "terminal/report.h"
#include "terminal/screen_ops.h"
#include "terminal/serial.h"
#include "terminal/status.h"

namespace lintel {
namespace {

// Location numbers of the start-up steps, reported with a run-time error.
constexpr int kStartLocation = 1000;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Replaces the first occurrence of token by the environment value.
void ExpandToken(std::string& path, const std::string& token, const char* var) {
  size_t at = path.find(token);
  if (at != std::string::npos) path.replace(at, token.size(), Env(var));
}

// Whether word stands in text as a whole blank-separated word, so that a
// path such as /usr/local/bbs/scrawl.cfg or LOCAL.CFG is not the local test.
bool HasWord(const std::string& text, const std::string& word) {
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    bool startsWord = at == 0 || text[at - 1] == ' ';
    size_t end = at + word.size();
    if (startsWord && (end == text.size() || text[end] == ' ')) return true;
  }
  return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where the /IRQ option starts: the first word that is "/" and a digit,
// else the first word that begins with "/"; the slashes inside a Linux
// path are no option.
size_t OptionSlash(const std::string& text) {
  size_t first = std::string::npos;
  for (size_t at = text.find('/'); at != std::string::npos; at = text.find('/', at + 1)) {
    if (at > 0 && text[at - 1] != ' ') continue;
    if (at + 1 < text.size() && IsDigit(text[at + 1])) return at;
    if (first == std::string::npos) first = at;
  }
  return first;
}

// Whether a later word of the command line is meant as a file: one that
// exists, or whose name (after the last "/" or backslash) holds a ".". Such a
// word of no drop-file kind is a mistake the configuration error shows,
// never a silent fall-back to a line 1 that other nodes share.
bool LooksLikeFile(const std::string& word) {
  size_t name = word.find_last_of("/\\");
  name = name == std::string::npos ? 0 : name + 1;
  return word.find('.', name) != std::string::npos || platform::FileExists(word);
}

// Where the first word from position at that names the drop file starts
// (npos for none), and in end where it ends: one of a kind the selection
// knows, or one that looks like a file. Other words ("3", "/5", "%IRQ%",
// "-3") are left to the other items of the command line.
size_t DropFileWord(const std::string& text, size_t at, size_t& end) {
  while (at < text.size()) {
    size_t start = text.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    end = std::min(text.find(' ', start), text.size());
    std::string word = text.substr(start, end - start);
    if (dropfiles::IsDropFileName(word) || LooksLikeFile(word)) return start;
    at = end;
  }
  return std::string::npos;
}

// An argument with a blank that names an existing file as it is given:
// that one path, blanks and all, rather than the words the joined command
// line makes of it.
bool WholePath(const std::string& argument) {
  return argument.find(' ') != std::string::npos && platform::IsFileAsGiven(argument);
}

void CheckDosVersion(Session& s) {
  int16_t major = 0, minor = 0;
  terminal::GetDosVersion(major, minor);
  if (major >= 3) return;
  terminal::LocalBell(s);
  terminal::LocalClear(s);
  terminal::LocalPrint(s, "", true);
  terminal::LocalPrint(s, "This program requires the use of DOS 3.x and above!!", true);
  terminal::LocalBell(s);
  terminal::Delay(s, std::chrono::seconds{3});
  ExitDoor(s, Farewell::kSkip);
}

void SetConstants(Session& s) {
  s.TimeAdjust = {};
  s.CrLf = "\r\n";
  s.EscChar = "\x1b";
  s.SpaceChar = " ";
  s.BackspaceChar = "\b";
  s.DoorStartMinute = static_cast<int16_t>(session::MinuteOfDay(s));
  s.LastKeyTime = terminal::SecondsNow(s);
}

// The sysop's own session of the "LOCAL" command line: no files at all.
void SetLocalSession(Session& s) {
  s.UserName = s.FirstName = "SysOp";
  s.TimeLeft = std::chrono::minutes(999);
  s.TimesOn = 1;
  s.BBSName = "Local";
  s.ComPort = 1;
  session::SetLocal(s, true);
  s.NodeNumber = 1;
  session::SetDisplayShown(s, true);
  s.LogonTime = session::ClockText(s).substr(0, 5);
  s.LogonMinute = static_cast<int16_t>(dropfiles::Number16(s.LogonTime.substr(0, 2)) * 60 +
                                       dropfiles::Number16(s.LogonTime.substr(3, 2)));
  std::string date = session::DateText(s);  // MM-DD-YYYY
  s.LastDate = date.substr(0, 2) + date.substr(3, 2) + date.substr(8, 2);
  s.BaudRate = s.PortSpeed = "LOCAL";
  session::SetSendsAnsi(s, true);
  session::SetInColour(s, true);
}

[[noreturn]] void NoConfiguration(Session& s) {
  terminal::ErrorBanner(s);
  terminal::LocalPrint(s, "No Configuration file has been specified!", false);
  const std::string what = "No Configuration file has been specified!";
  terminal::LogFailure(s, terminal::FailureLogLine(s, what), "", what);
  terminal::Delay(s, std::chrono::seconds{3});
  terminal::LocalPresent(s);
  throw platform::ProgramEnd{1};
}

// Lines 1 to 4; the file stays open for GetSys (lines 5 and 6). A drop
// file named on the command line stands in for line 1, so that one
// configuration serves every node of a host.
void ReadConfiguration(Session& s, const CommandLineItems& items) {
  s.ConfigPathWritten = items.configWritten;
  const std::string what = "the configuration file named on the command line";
  try {
    s.Config = platform::TextReader::Open(items.configPath, items.configWritten);
    s.ConfigOpen = true;
    std::string line1 = s.Config.ReadLine();
    const bool named = !items.dropFilePath.empty();
    s.DropFilePath = ExpandDropFilePath(named ? items.dropFilePath : line1);
    s.DropFileWritten = WrittenDropFilePath(named ? items.dropFileWritten : line1);
    s.DropFileNamedBy = named ? "the drop file named on the command line"
                              : "the drop file named on line 1 of " + items.configWritten;
    s.BBSName = platform::TrimBlanks(s.Config.ReadLine());
    s.SysopFirstName = platform::TrimBlanks(s.Config.ReadLine());
    s.SysopLastName = platform::TrimBlanks(s.Config.ReadLine());
  } catch (platform::RunError& e) {
    e.path = items.configWritten;
    e.detail = e.code == platform::ErrorCode::kInputPastEnd
                   ? what + ", has fewer than its four lines"
                   : (e.detail.empty() ? what : what + ", " + e.detail);
    throw;
  }
  s.SysopName = s.SysopFirstName + " " + s.SysopLastName;
}

// SCRAWL.INI, read once a visit, then LINTEL_CHARSET: a host that knows
// the caller's terminal says its charset there, over the board's setting.
// Gives what the door cannot use, to be shown on the local screen for a
// moment and otherwise ignored.
std::vector<std::string> ReadSettings(Session& s) {
  std::vector<std::string> problems;
  for (const std::string& problem : LoadSettings(s)) problems.push_back("SCRAWL.INI: " + problem);
  std::string charset = Env("LINTEL_CHARSET");
  if (!charset.empty() && !session::ParseCharset(charset, s.Settings.charset))
    problems.push_back("LINTEL_CHARSET \"" + charset + "\" is not auto, cp437 or utf-8; ignored");
  return problems;
}

// Shown once the line is open: a DOOR32.SYS that hands over standard I/O
// has by then taken it from the local screen, so the caller never gets
// the local screen's bytes.
void ShowSettingProblems(Session& s, const std::vector<std::string>& problems) {
  ShowNotices(s, problems);
}

// Takes over the port the host left open and arms the carrier-loss event.
void OpenPort(Session& s) {
  terminal::ComOpen(s, {.port = s.ComPort, .handshake = platform::Handshake::kBoth});
  // A charset the settings force holds from the first byte; "auto" waits
  // for the probe.
  if (s.Settings.charset == session::Charset::kUtf8) terminal::ComSetUtf8(s, true);
  s.CarrierLoss.Install([](Session& x) { CarrierLost(x); });
}

}  // namespace

CommandLineItems ReadCommandLine(const std::string& commandLine,
                                 const std::vector<std::string>& arguments) {
  // The Parts read the upper-cased text; the same positions of the text as
  // given keep what the sysop wrote.
  std::string written = platform::TrimLeft(commandLine);
  std::string text = platform::Upper(written);
  CommandLineItems items;
  size_t slash = OptionSlash(text);
  if (slash != std::string::npos) {
    if (text.find("%IRQ%") != std::string::npos) {
      items.irq = dropfiles::Number16(Env("IRQ"));
    } else if (slash + 1 < text.size() && text[slash + 1] >= '0' && text[slash + 1] <= '9') {
      items.irq = static_cast<int16_t>(text[slash + 1] - '0');
    }
  }
  items.local = HasWord(text, "LOCAL");
  size_t blank = text.find(' ');
  size_t configEnd = blank == std::string::npos ? text.size() : blank + 1;
  if (!arguments.empty() && WholePath(arguments[0]) && written.starts_with(arguments[0])) {
    configEnd = arguments[0].size();
    blank = configEnd < text.size() ? configEnd : std::string::npos;
  }
  items.configPath = platform::TrimBlanks(text.substr(0, configEnd));
  items.configWritten = platform::TrimBlanks(written.substr(0, configEnd));
  if (items.local) return items;
  for (size_t i = 1; i < arguments.size(); ++i) {
    if (!WholePath(arguments[i])) continue;
    items.dropFileWritten = arguments[i];
    items.dropFilePath = platform::Upper(arguments[i]);
    return items;
  }
  size_t end = 0, start = DropFileWord(text, blank, end);
  if (start != std::string::npos) {
    items.dropFilePath = text.substr(start, end - start);
    items.dropFileWritten = written.substr(start, end - start);
  }
  return items;
}

const CommandLineItems& CommandItems(Session& s) {
  if (!s.CommandLineRead) s.CommandLineRead = ReadCommandLine(s.CommandLine, s.Arguments);
  return *s.CommandLineRead;
}

std::string ExpandDropFilePath(const std::string& line) {
  std::string path = platform::Upper(platform::TrimBlanks(line));
  ExpandToken(path, "%PCBDRIVE%", "PCBDRIVE");
  ExpandToken(path, "%PCBDIR%", "PCBDIR");
  return path;
}

std::string WrittenDropFilePath(const std::string& line) {
  std::string path = platform::TrimBlanks(line);
  // The tokens found in any case, where the upper-cased path has them.
  for (auto [token, var] : {std::pair{"%PCBDRIVE%", "PCBDRIVE"}, std::pair{"%PCBDIR%", "PCBDIR"}}) {
    size_t at = platform::Upper(path).find(token);
    if (at != std::string::npos) path.replace(at, std::string_view(token).size(), Env(var));
  }
  return path;
}

std::vector<std::string> LoadSettings(Session& s) {
  s.Ini = platform::LoadIni("SCRAWL.INI");
  std::vector<std::string> problems = s.Ini.problems;
  s.Settings = session::ReadDoorSettings(s.Ini, problems);
  for (const std::string& key :
       platform::UnknownKeys(s.Ini, {session::kDoorSettingKeys, s.ProgramSettingKeys}))
    problems.push_back("unknown key \"" + key + "\" ignored");
  return problems;
}

void StartDoor(Session& s) {
  int where = kStartLocation + 1;
  auto at = [&](int step) { where = kStartLocation + step; };
  auto failed = platform::Trap(where, [&] {
    at(2);
    CheckDosVersion(s);
    at(3);
    SetConstants(s);
    at(4);
    const CommandLineItems& items = CommandItems(s);
    if (items.local) {
      at(5);
      SetLocalSession(s);
    } else {
      at(6);
      if (items.configPath.empty()) NoConfiguration(s);
      at(7);
      ReadConfiguration(s, items);
      at(8);
      if (dropfiles::Status read = dropfiles::GetSys(s); !read.Ok())
        ReportDropFileFailure(s, read.Failed());
    }
    at(9);
    dropfiles::CompleteDropFile(s);
    at(10);
    terminal::ClearScreen(s, 0);
    std::vector<std::string> problems = ReadSettings(s);
    at(11);
    if (!session::IsLocal(s)) OpenPort(s);
    ShowSettingProblems(s, problems);
    // The time limit is tested before the first status refresh; with the
    // local display off nothing has computed the minutes left yet.
    at(12);
    terminal::AccountMinutes(s);
  });
  if (failed) TrapError(s, *failed);
}

}  // namespace lintel
