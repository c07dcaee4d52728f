// The error table and errno values as its codes.
#include "platform/base/errors.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {
namespace {

struct CodeMessage {
  ErrorCode code;
  const char* message;
};

using enum ErrorCode;
constexpr CodeMessage kMessages[] = {
    {kNextWithoutFor, "NEXT without FOR"},
    {kSyntaxError, "Syntax Error"},
    {kReturnWithoutGosub, "RETURN without GOSUB"},
    {kOutOfData, "Out of DATA"},
    {kIllegalFunctionCall, "Illegal Function Call"},
    {kOverflow, "Overflow"},
    {kOutOfMemory, "Out of Memory"},
    {kSubscriptOutOfRange, "Subscript out of range"},
    {kDuplicateDefinition, "Duplicate Definition"},
    {kDivisionByZero, "Division by Zero"},
    {kTypeMismatch, "Type Mismatch"},
    {kOutOfStringSpace, "Out of String Space"},
    {kDeviceTimeout, "Device Timeout"},
    {kForWithoutNext, "FOR without NEXT"},
    {kWhileWithoutWend, "WHILE without WEND"},
    {kWendWithoutWhile, "WEND without WHILE"},
    {kFieldOverflow, "FIELD overflow"},
    {kBadFileNumber, "Bad File Number"},
    {kFileNotFound, "File not found"},
    {kBadFileMode, "Bad File Mode"},
    {kFileAlreadyOpen, "File already OPEN"},
    {kDeviceIoError, "Device I/O Error"},
    {kFileAlreadyExists, "File Already Exists"},
    {kDiskFull, "Disk Full"},
    {kInputPastEnd, "Input Past End"},
    {kBadRecordNumber, "Bad record number"},
    {kBadFileName, "Bad file name"},
    {kDeviceUnavailable, "Device unavailable"},
    {kPermissionDenied, "Permission denied"},
    {kPathFileAccessError, "Path/File access error"},
    {kPathNotFound, "Path not found"},
};

std::string WhatOf(ErrorCode code, const std::string& detail) {
  if (!detail.empty()) return detail;
  return "error " + std::to_string(CodeNumber(code)) + " (" + ErrorMessage(code) + ")";
}

}  // namespace

const char* ErrorMessage(ErrorCode code) {
  for (const CodeMessage& m : kMessages)
    if (m.code == code) return m.message;
  return "Undefined error";
}

RunError::RunError(ErrorCode errorCode, int16_t where, const std::string& detailText)
    : std::runtime_error(WhatOf(errorCode, detailText)),
      code(errorCode),
      location(where),
      detail(detailText) {}

RunError SystemError(int err, const std::string& path) {
  RunError e(ErrorCodeFromErrno(err));
  e.path = path;
  e.reason = err;
  return e;
}

RunError TimeoutError(const std::string& detailText) {
  return RunError(kDeviceTimeout, 0, detailText);
}

namespace {

// The parts of a failure that are known, each once.
std::vector<std::string> Parts(const RunError& e, bool codeIfSilent) {
  std::vector<std::string> parts;
  if (!e.path.empty() && e.detail.find(e.path) == std::string::npos) parts.push_back(e.path);
  if (!e.detail.empty()) parts.push_back(e.detail);
  std::string why = e.reason != 0 ? std::strerror(e.reason) : "";
  if (why.empty() && codeIfSilent && e.detail.empty()) why = ErrorMessage(e.code);
  if (!why.empty() && e.detail.find(why) == std::string::npos) parts.push_back(why);
  return parts;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& p : parts) text += (text.empty() ? "" : ": ") + p;
  return text;
}

}  // namespace

std::string Describe(const RunError& e, bool withNumber) {
  std::string text = Joined(Parts(e, true));
  if (withNumber) text += " (error " + std::to_string(CodeNumber(e.code)) + ")";
  return text;
}

std::string Circumstances(const RunError& e) { return Joined(Parts(e, false)); }

ErrorCode ErrorCodeFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case ENOTDIR:
      return kPathNotFound;
    case EISDIR:
      return kPathFileAccessError;
    case ENOMEM:
      return kOutOfMemory;
    case ETIMEDOUT:
      return kDeviceTimeout;
    default:
      return kDeviceIoError;
  }
}

}  // namespace platform
