// Signals as flags with a wake-up, and the real clock's wait that they end.
#include "platform/loop/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

#include "platform/loop/clock.h"

namespace {

using Ms = std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

bool Readable(int fd) {
  // A zero timeout asks without blocking, and poll leaves the byte in place for the wait to
  // consume.
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

// How long one Wait took.
Ms Timed(platform::SystemClock& clock, int64_t ms, std::initializer_list<int> fds) {
  auto start = SteadyClock::now();
  clock.Wait(platform::Duration{ms}, fds);
  return std::chrono::duration_cast<Ms>(SteadyClock::now() - start);
}

class SignalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::InstallSignalHandlers();
    // The flags outlast a test, so they are cleared before and after each one.
    platform::ResetSignalFlags();
  }
  void TearDown() override { platform::ResetSignalFlags(); }
  platform::SystemClock clock_;
};

TEST_F(SignalTest, HangupAndTerminateSetFlagsAndWakeTheWait) {
  ASSERT_GE(platform::SignalWakeFd(), 0);
  // raise returns only after the handler has run, so the flags can be checked straight away.
  raise(SIGHUP);
  EXPECT_TRUE(platform::HangupReceived());
  EXPECT_FALSE(platform::TerminateReceived());
  EXPECT_TRUE(Readable(platform::SignalWakeFd()));
  // No descriptor is passed, so only the signal's wake-up can end this 5 s wait early.
  EXPECT_LT(Timed(clock_, 5000, {}), Ms(100));
  // The wait emptied the pipe, so the next one blocks again.
  EXPECT_FALSE(Readable(platform::SignalWakeFd()));
  // Waiting uses up the wake-up but not the flag, which stays set until it is reset.
  EXPECT_TRUE(platform::HangupReceived());

  for (int sig : {SIGTERM, SIGINT}) {
    // Without this reset, SIGINT would pass on the flag SIGTERM left behind.
    platform::ResetSignalFlags();
    raise(sig);
    EXPECT_TRUE(platform::TerminateReceived()) << sig;
    EXPECT_FALSE(platform::HangupReceived()) << sig;
  }
}

TEST_F(SignalTest, WritingToAClosedPipeFailsInsteadOfKilling) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  close(p[0]);
  errno = 0;
  EXPECT_EQ(write(p[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(p[1]);
}

TEST_F(SignalTest, WaitEndsOnInputHangUpOrTimeOut) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  // p[0] is empty and its write end still open, so only the 60 ms timeout can end this wait.
  Ms idle = Timed(clock_, 60, {-1, p[0]});  // negative descriptors are ignored
  EXPECT_GE(idle, Ms(50));
  EXPECT_LT(idle, Ms(1000));

  ASSERT_EQ(write(p[1], "k", 1), 1);
  EXPECT_LT(Timed(clock_, 5000, {p[0]}), Ms(100));
  char c;
  // The byte must be taken out, or the next wait would end on it and not on the hang-up.
  ASSERT_EQ(read(p[0], &c, 1), 1);

  close(p[1]);  // the other side hangs up
  EXPECT_LT(Timed(clock_, 5000, {p[0]}), Ms(100));
  close(p[0]);
  // A negative time must count as no wait, though poll itself takes a negative timeout as endless.
  EXPECT_LT(Timed(clock_, -5, {}), Ms(100));
}

TEST(SystemClockTest, MillisIsMonotonicAndNowIsADate) {
  platform::SystemClock clock;
  int64_t a = clock.Millis();
  // Both readings may fall in the same millisecond, so equal values pass.
  int64_t b = clock.Millis();
  EXPECT_LE(a, b);
  platform::DateTime t = clock.Now();
  EXPECT_GE(t.year, 2020);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31);
  EXPECT_TRUE(t.hour < 24 && t.minute < 60 && t.second < 61);
}

}  // namespace
