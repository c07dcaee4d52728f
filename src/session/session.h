// The session record: everything the door knows about the running visit.
// One instance exists per run; every routine reads and writes it by field
// name. Texts are byte strings in code page 437 and may hold NUL and ESC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/files.h"
#include "platform/lines/sequence_skip.h"
#include "platform/loop/clock.h"
#include "screen/position.h"
#include "session/carrier_event.h"
#include "session/command_line.h"
#include "session/drop_kind.h"
#include "session/flags.h"
#include "session/minutes.h"
#include "session/settings.h"

namespace platform {
class Line;
class LineFactory;
class Keyboard;
class Clock;
class Display;
class Shell;
}  // namespace platform
namespace screen {
class Screen;
}  // namespace screen

namespace session {

// The machine the session runs on. Tests plug in doubles; main wires the
// Linux implementations. Any pointer except screen and clock may be null.
struct Devices {
  platform::LineFactory* lines = nullptr;  // builds the line at start-up
  platform::Line* line = nullptr;          // the caller's line, once built
  platform::Keyboard* keyboard = nullptr;  // the sysop's keyboard
  platform::Clock* clock = nullptr;        // time of day, ticks, waiting
  screen::Screen* screen = nullptr;        // the 80x25 local screen model
  platform::Display* display = nullptr;    // draws the model on a terminal
  platform::Shell* shell = nullptr;        // the sysop's command shell
};

struct Session {
  Devices dev;

  // The command line as given (joined arguments), kept for ExitDoor, and
  // the arguments themselves.
  std::string CommandLine;
  std::vector<std::string> Arguments;
  std::optional<CommandLineItems> CommandLineRead;  // their items, once read

  // Door identity and configuration.
  std::string ProductName, ProductVersion, BBSName;
  std::string SysopFirstName, SysopLastName, SysopName;
  std::string DropFilePath;
  // The configuration and the drop file as the sysop wrote them (the
  // original bytes beside the upper-cased fields), for opening them and for
  // naming them in errors; and what named the drop file ("the drop file
  // named on line 1 of SCRAWL.CFG").
  std::string ConfigPathWritten, DropFileWritten, DropFileNamedBy;
  DropKind DropFileType = DropKind::kNone;  // the kind GetSys chose
  std::string PcbDatPath, UsersFilePath;
  // SCRAWL.INI, read at start-up (no entries when there is none), and the
  // framework's keys of it. The program above the framework names its own
  // keys before start-up, so that only keys nobody reads are reported.
  platform::IniFile Ini;
  DoorSettings Settings;
  std::vector<std::string_view> ProgramSettingKeys;

  // Connection and serial port.
  std::string BaudRate, PortSpeed;
  std::string ConnectText, BaudLineText, SecondsLeftText;
  int16_t ComPort = 0;
  std::string ComPortText;
  int16_t LocalMode = 0;
  // An error-correcting connection. The drop files spell it each their own
  // way (1, -1, "Y", "TRUE"); their readers and writers translate.
  bool ErrorCorrected = false;
  int16_t DataBits = 0;
  // DOOR32.SYS names the line itself: its comm type (0 local, 1 serial,
  // 2 telnet; -1 for the other kinds, whose line is COMn) and handle, a
  // descriptor the door inherited (or a COM number for type 1).
  int16_t CommType = -1;
  int32_t CommHandle = 0;
  // DOOR32.SYS line 4: the host's software and version.
  std::string HostSoftware;

  // Terminal, screen and local console.
  int16_t AnsiMode = 0, GraphicsMode = 0;
  // The caller's terminal as DOOR32.SYS tells it (0 ASCII, 1 ANSI and up);
  // -1 when the drop file does not say, and the door asks the terminal.
  int16_t Emulation = -1;
  // The caller's line carries UTF-8: what the caller types arrives as
  // CP437 bytes, letters above 127 among them.
  bool Utf8Line = false;
  // LINTEL.ERR has told the sysop that a character the caller typed was
  // dropped; once a visit is enough.
  bool DroppedNoted = false;
  std::string GraphicsLetter, AnsiNgText;
  int16_t PageLength = 0, DefaultColor = 0;
  int16_t DisplayOn = 0, PrinterOn = 0, PageBell = 0, CallerAlarm = 0;
  int16_t HelpShown = 0;
  // Where the next text goes on both screens: rows 1 to 23, columns 1 to 80.
  screen::Row CursorRow;
  screen::Col CursorCol;
  int16_t LiteralText = 0;

  // The caller.
  std::string UserName, FirstName, LastName, Alias;
  std::string City, HomePhone, DataPhone, BirthDate, Password, Comment;
  int32_t SecurityLevel = 0;
  int16_t TimesOn = 0;
  std::string LastDate, LastCallTime, EventTime;
  std::string ExpertMode, Protocol, Conference, ConferencesRegistered;
  std::string ExpirationDate, LastScanDate;
  int16_t LastConference = 0, UserRecord = 0, MessagesRead = 0;
  int16_t MessagesLeft = 0, TimeCredits = 0, DoorsOpened = 0;
  int16_t MaxDailyFiles = 0;
  int16_t DeleteFlag = 0;
  int16_t NodeNumber = 0;
  std::string SysopNextFlag, NodeChat, Language;
  std::string NetworkFlag, MainDirPath, GenDirPath, FinalLineText;
  std::string HostBbsName, HostSysopName, HostSysopFirstName;
  std::string HostSysopLastName;

  // Transfer counters.
  int32_t Uploads = 0, Downloads = 0;
  int32_t UploadK = 0, DownloadK = 0, DailyDownloadK = 0;
  int32_t MaxDailyDownloadK = 0;
  int32_t FilesToday = 0;
  int32_t BytesAllowed = 0, DailyDownloadBytes = 0;
  int32_t TotalDownloadBytes = 0, TotalUploadBytes = 0;

  // Time.
  minutes TimeLeft{}, TimeAllowed{}, TimeAdjust{};
  minutes MinutesLeft{}, MinutesUsed{}, ElapsedTimeOn{};
  std::string LogonTime;
  int16_t LogonMinute = 0;
  int32_t LogonSeconds = 0;
  int16_t DoorStartMinute = 0, NowMinute = 0;
  minutes DoorMinutes{};
  platform::DaySeconds LastKeyTime{0};

  // Input and exit hand-over.
  std::string InputText;
  bool InputTimedOut = false;  // the last GetInput ended by its time limit
  int16_t KeyCode = 0;
  // The caller's escape sequences, dropped as GetInput reads them; kept
  // from one call to the next, as a sequence may span them.
  platform::SequenceSkipper CallerSequences;
  int16_t SkipInputNewline = 0;
  int16_t ChatActive = 0;
  // The status the program ends with through ExitDoor: 1 once a caller's
  // line could not be stored.
  int ExitStatus = 0;

  // Text constants.
  std::string EscChar, CrLf, SpaceChar, BackspaceChar;

  // PCBoard records kept from start-up to the write-back.
  std::string PcbSysRecord;    // 128 bytes when read, 144 in the seconds form
  std::string UsersSysRecord;  // 258 bytes when read
  // Lines of a line drop file that go back unchanged at exit, by line
  // number (entry 0 unused): DOOR.SYS, CALLINFO.BBS, SFDOORS.DAT and
  // TRIBBS.SYS.
  std::vector<std::string> KeptLines;
  // How the host wrote the line drop file that goes back at exit, so that
  // the write-back keeps its form (empty until a reader fills it).
  struct LineForm {
    std::string LineEnd = "\r\n";    // CR LF, LF or CR, as the host ended its lines
    size_t Count = 0;                // lines the host wrote, up to the reader's capacity
    std::vector<std::string> Extra;  // lines past the capacity, exactly as read
    bool ByteOrderMark = false;      // the file began with the UTF-8 mark
    bool CtrlZ = false;              // the file ended with a Ctrl-Z
  };
  LineForm DropForm;

  // The configuration file stays open after StartDoor: GetSys reads its
  // lines 5 and 6 for GTUSER.BBS. Kept here as the remaining lines.
  bool ConfigOpen = false;
  platform::TextReader Config;

  // Carrier-loss event: installed and armed by StartDoor once the port is
  // open, fired by the serial operations after the call that noticed it.
  CarrierEvent CarrierLoss;
};

}  // namespace session
