// The error table, the one trap and how a failure is described.
#include "platform/base/errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>

namespace {

using platform::ErrorCode;
using platform::RunError;

TEST(ErrorMessage, KnownAndUnknownCodes) {
  EXPECT_STREQ(platform::ErrorMessage(ErrorCode::kFileNotFound), "File not found");
  EXPECT_STREQ(platform::ErrorMessage(ErrorCode::kDeviceUnavailable), "Device unavailable");
  EXPECT_STREQ(platform::ErrorMessage(ErrorCode::kPathNotFound), "Path not found");
  EXPECT_STREQ(platform::ErrorMessage(ErrorCode::kNextWithoutFor), "NEXT without FOR");
  EXPECT_STREQ(platform::ErrorMessage(ErrorCode::kDeviceTimeout), "Device Timeout");
  for (int code : {0, 8, 12, 999, -53})
    EXPECT_STREQ(platform::ErrorMessage(ErrorCode(code)), "Undefined error") << code;
}

// The trap hands back what was thrown, fills in a missing location at the
// time of the failure, maps running out of memory to 7, and lets the end
// of the program and foreign exceptions go on up.
TEST(Trap, MapsFailuresToACodeAndALocation) {
  int where = 10;
  EXPECT_FALSE(platform::Trap(where, [] {}));

  auto failed = platform::Trap(where, [&] {
    where = 12;
    throw RunError(ErrorCode::kInputPastEnd);
  });
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->code, ErrorCode::kInputPastEnd);
  EXPECT_EQ(failed->location, 12);

  failed = platform::Trap(where, [] { throw RunError(ErrorCode::kDiskFull, 33); });
  EXPECT_EQ(failed->location, 33);  // the thrower's own location stays

  failed = platform::Trap(where, [] { throw std::bad_alloc(); });
  EXPECT_EQ(failed->code, ErrorCode::kOutOfMemory);

  EXPECT_THROW(platform::Trap(where, [] { throw platform::ProgramEnd{0}; }), platform::ProgramEnd);
  EXPECT_THROW(platform::Trap(where, [] { throw std::logic_error("x"); }), std::logic_error);
}

// The Unix form: path, what it is, the reason once, then the number.
TEST(Describe, SaysWhatIsKnownOnce) {
  RunError named = platform::SystemError(ENOENT, "NOPE.CFG");
  named.detail = "the configuration file named on the command line";
  RunError saysPath(ErrorCode::kPathFileAccessError, 0, "SCRAWL.DTA is a FIFO, not a file");
  saysPath.path = "SCRAWL.DTA";
  RunError saysReason = platform::SystemError(EACCES, "BULL.BLT");
  saysReason.detail = "a bulletin, Permission denied";
  struct Case {
    RunError error;
    const char* described;
    const char* circumstances;
  } cases[] = {
      {RunError(ErrorCode::kFileNotFound), "File not found (error 53)", ""},
      {RunError(ErrorCode(999)), "Undefined error (error 999)", ""},
      {platform::SystemError(ENOSPC, "SCRAWL.DTA"),
       "SCRAWL.DTA: No space left on device (error 61)", "SCRAWL.DTA: No space left on device"},
      {named,
       "NOPE.CFG: the configuration file named on the command line: No such file or directory "
       "(error 53)",
       "NOPE.CFG: the configuration file named on the command line: No such file or directory"},
      {saysPath, "SCRAWL.DTA is a FIFO, not a file (error 75)", "SCRAWL.DTA is a FIFO, not a file"},
      {saysReason, "BULL.BLT: a bulletin, Permission denied (error 70)",
       "BULL.BLT: a bulletin, Permission denied"},
      {platform::TimeoutError("held by another node for 10 s"),
       "held by another node for 10 s (error 24)", "held by another node for 10 s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::Describe(c.error), c.described);
    EXPECT_EQ(platform::Circumstances(c.error), c.circumstances);
  }
  EXPECT_EQ(platform::Describe(named, false),
            named.path + ": " + named.detail + ": No such file or directory");
  EXPECT_EQ(platform::SystemError(ENOSPC).code, ErrorCode::kDiskFull);
  EXPECT_EQ(platform::SystemError(ENOSPC).reason, ENOSPC);
  EXPECT_EQ(platform::TimeoutError("x").code, ErrorCode::kDeviceTimeout);
}

}  // namespace
