// The error report: banner and reason on the local screen, one line in
// LINTEL.ERR, and the end of the program without any write-back.
#include "terminal/report.h"

#include <cstdlib>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/last_words.h"
#include "platform/line.h"
#include "platform/screen.h"
#include "terminal/helpers.h"

namespace terminal {
namespace {

struct CodeMessage {
  int code;
  const char* message;
};

constexpr CodeMessage kMessages[] = {
    {1, "NEXT without FOR"},    {2, "Syntax Error"},           {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},         {5, "Illegal Function Call"},  {6, "Overflow"},
    {7, "Out of Memory"},       {9, "Subscript out of range"}, {10, "Duplicate Definition"},
    {11, "Division by Zero"},   {13, "Type Mismatch"},         {14, "Out of String Space"},
    {24, "Device Timeout"},     {26, "FOR without NEXT"},      {29, "WHILE without WEND"},
    {30, "WEND without WHILE"}, {50, "FIELD overflow"},        {52, "Bad File Number"},
    {53, "File not found"},     {54, "Bad File Mode"},         {55, "File already OPEN"},
    {57, "Device I/O Error"},   {58, "File Already Exists"},   {61, "Disk Full"},
    {62, "Input Past End"},     {63, "Bad record number"},     {64, "Bad file name"},
    {68, "Device unavailable"}, {70, "Permission denied"},     {75, "Path/File access error"},
    {76, "Path not found"},
};

// An integer as the log writes it: a blank or a minus sign, the digits and
// a blank.
std::string LogNumber(int n) { return (n < 0 ? "-" : " ") + std::to_string(std::abs(n)) + " "; }

// Locations 10, 20, ... 70 turn the session local with the display on:
// nothing more goes to the port and the sysop sees the report.
bool DropsToLocal(int location) { return location >= 10 && location <= 70 && location % 10 == 0; }

}  // namespace

const char* ErrorMessage(int code) {
  for (const CodeMessage& m : kMessages)
    if (m.code == code) return m.message;
  return "Undefined error";
}

std::string ErrorLogLine(Session& s, int code, int location) {
  return "Lintel: ERROR # " + LogNumber(code) + " in Line" + LogNumber(location) + " ON " +
         DateText(s) + " AT " + ClockText(s);
}

std::string FailureLogLine(Session& s, const std::string& what) {
  return "Lintel: " + what + " ON " + DateText(s) + " AT " + ClockText(s);
}

void LogFailure(Session& s, const std::string& logLine, const std::string& detail) {
  // Other nodes may append at the same time.
  try {
    platform::AppendFile(platform::ResolvePath("LINTEL.ERR"), logLine + "\r\n");
  } catch (...) {
  }
  int lineFd = s.dev.line && s.dev.line->IsOpen() ? s.dev.line->Fd() : -1;
  platform::NoteOnStderr(detail.empty() ? logLine : logLine + ": " + detail, lineFd);
}

void ErrorBanner(Session& s) {
  LocalClear(s);
  LocalBell(s);
  uint8_t attr = 0;
  PackAttr(31, 4, attr);  // blinking white on red
  BigText(s, "ERROR!", "#", 8, 20, attr);
  LocalLocate(s, 20, 20);
}

void ReportError(Session& s, int code, int location) {
  if (DropsToLocal(location)) {
    s.LocalMode = 1;
    s.DisplayOn = -1;
  }
  // The local screen shows the report whatever DisplayOn says.
  platform::Screen& scr = *s.dev.screen;
  scr.SetRegion(1, 23);
  scr.SetColor(15, 0);
  ErrorBanner(s);
  LocalColor(s, 28, 0);
  LocalPrint(s, ErrorMessage(code), false);
  LocalColor(s, 15, 0);
  LocalPrint(s, "  Aborting.......", true);
  Delay(s, 2, true);

  LogFailure(s, ErrorLogLine(s, code, location), ErrorMessage(code));
  LocalPresent(s);
  throw platform::ProgramEnd{1};
}

}  // namespace terminal
