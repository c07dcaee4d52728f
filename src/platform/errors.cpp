// The error table and errno values as its codes.
#include "platform/errors.h"

#include <cerrno>
#include <cstring>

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

// head with the path before it and the system's reason after it, each
// where known and not already said.
std::string WithPathAndReason(const RunError& e, std::string head) {
  std::string why = e.reason != 0 ? std::strerror(e.reason) : "";
  if (head.find(why) != std::string::npos) {
    // said already, or nothing to say
  } else if (head.empty()) {
    head = why;
  } else {
    head += " (" + why + ")";
  }
  if (!e.path.empty() && head.find(e.path) == std::string::npos)
    head = head.empty() ? e.path : e.path + ": " + head;
  return head;
}

}  // namespace

std::string Describe(const RunError& e) { return WithPathAndReason(e, WhatOf(e.code, e.detail)); }

std::string Circumstances(const RunError& e) { return WithPathAndReason(e, e.detail); }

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
