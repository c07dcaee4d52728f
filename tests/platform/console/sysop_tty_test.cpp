// The sysop's terminal over a pseudo-terminal: raw keys, the alternate
// screen, the lone-ESC timer and a restore that puts everything back once.
#include "platform/console/sysop_tty.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/loop/loop.h"
#include "support/fakes.h"
#include "support/timer_at.h"

namespace {

using Ms = std::chrono::milliseconds;

// Everything the terminal side has written so far.
std::string Drain(int fd) {
  std::string got;
  char buf[512];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

class SysopTtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(tcgetattr(slave_, &cooked_), 0);
  }
  void TearDown() override {
    term_.reset();
    close(master_);
    close(slave_);
  }
  // The sysop types bytes; the door's loop reads them in.
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    platform::SystemClock real;
    platform::Turn(real, nullptr, term_.get(), fakes::TimerAt(real.Millis() + 1000));
  }
  fakes::FakeClock clock_;  // the ESC timer's
  int master_ = -1, slave_ = -1;
  termios cooked_{};
  std::unique_ptr<platform::SysopTerminal> term_;
};

TEST_F(SysopTtyTest, AttachesOnlyToTerminals) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  EXPECT_EQ(platform::SysopTerminal::Attach(p[0], slave_), nullptr);
  EXPECT_EQ(platform::SysopTerminal::Attach(slave_, p[1]), nullptr);
  close(p[0]);
  close(p[1]);

  int other = dup(slave_);
  EXPECT_TRUE(platform::SameTerminal(slave_, other));
  EXPECT_FALSE(platform::SameTerminal(slave_, master_));
  int m2, s2;
  ASSERT_EQ(openpty(&m2, &s2, nullptr, nullptr, nullptr), 0);
  EXPECT_FALSE(platform::SameTerminal(slave_, s2));
  for (int fd : {other, m2, s2}) close(fd);
}

TEST_F(SysopTtyTest, TakesRawModeAndTheAlternateScreenAndGivesThemBackOnce) {
  term_ = platform::SysopTerminal::Attach(slave_, slave_);
  ASSERT_NE(term_, nullptr);
  EXPECT_EQ(term_->Fd(), slave_);
  EXPECT_EQ(Drain(master_), "");  // nothing before the first frame
  termios t{};
  tcgetattr(slave_, &t);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(t.c_iflag & ICRNL, 0u);
  screen::Screen screen;
  term_->display().Present(screen);
  EXPECT_EQ(Drain(master_).rfind("\x1b[?1049h", 0), 0u);

  term_->Restore();
  term_->Restore();
  platform::SysopTerminal::RestoreAll();
  EXPECT_EQ(Drain(master_), "\x1b[0m\x1b[?25h\x1b[?1049l");  // once
  tcgetattr(slave_, &t);
  EXPECT_EQ(t.c_lflag, cooked_.c_lflag);
  EXPECT_EQ(t.c_iflag, cooked_.c_iflag);
}

// Given back before any frame (the terminal turned out to be the caller's
// line): the terminal gets no byte at all, and its settings back.
TEST_F(SysopTtyTest, GivenBackBeforeAnyFrameItWritesNothing) {
  term_ = platform::SysopTerminal::Attach(slave_, slave_);
  ASSERT_NE(term_, nullptr);
  term_.reset();
  EXPECT_EQ(Drain(master_), "");
  termios t{};
  tcgetattr(slave_, &t);
  EXPECT_EQ(t.c_lflag, cooked_.c_lflag);
}

TEST_F(SysopTtyTest, KeysArriveInPcFormAndALoneEscSettlesAfterItsTimer) {
  term_ = platform::SysopTerminal::Attach(slave_, slave_, &clock_);
  ASSERT_NE(term_, nullptr);
  EXPECT_EQ(term_->ReadKey(), "");
  EXPECT_EQ(term_->SettlesAt(), platform::kEndOfTime);

  Type("a\r\x03");
  EXPECT_EQ(term_->ReadKey(), "a");
  EXPECT_EQ(term_->ReadKey(), "\r");    // CR not turned into LF
  EXPECT_EQ(term_->ReadKey(), "\x03");  // Ctrl-C is a byte, not a signal

  Type("\x1b[A");
  EXPECT_EQ(term_->ReadKey(), std::string("\0\x48", 2));

  Type("\x1b");
  EXPECT_EQ(term_->ReadKey(), "");
  const platform::TimePoint settles = term_->SettlesAt();
  EXPECT_GT(settles, clock_.Time());
  EXPECT_LE(settles, clock_.Time() + platform::Duration{50});
  clock_.Advance(49);
  EXPECT_EQ(term_->ReadKey(), "");
  clock_.Advance(1);
  EXPECT_EQ(term_->SettlesAt(), clock_.Time());
  EXPECT_EQ(term_->ReadKey(), "\x1b");
  EXPECT_EQ(term_->SettlesAt(), platform::kEndOfTime);
}

TEST_F(SysopTtyTest, ShellRunsCookedAndTheTerminalIsTakenBack) {
  term_ = platform::SysopTerminal::Attach(slave_, slave_);
  ASSERT_NE(term_, nullptr);
  Drain(master_);
  setenv("SHELL", "/bin/echo", 1);  // runs as "$SHELL -i"
  term_->Run();
  EXPECT_EQ(Drain(master_), "-i\r\n");  // no screen shown yet, none to leave
  screen::Screen screen;
  term_->display().Present(screen);
  Drain(master_);
  term_->Run();
  unsetenv("SHELL");
  EXPECT_EQ(Drain(master_), "\x1b[0m\x1b[?25h\x1b[?1049l-i\r\n\x1b[?1049h");
  termios t{};
  tcgetattr(slave_, &t);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
}

// A sysop's terminal that nobody reads (an ssh session that died without
// closing): drawing and giving the terminal back stay quick, and the host's
// descriptor keeps its blocking mode for the shell and for whoever comes next.
TEST_F(SysopTtyTest, ATerminalNobodyReadsNeverHoldsTheDoor) {
  int hostFlags = fcntl(slave_, F_GETFL);
  term_ = platform::SysopTerminal::Attach(slave_, slave_);
  ASSERT_NE(term_, nullptr);
  EXPECT_EQ(fcntl(slave_, F_GETFL), hostFlags);
  screen::Screen screen;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 200; ++i) {
    screen.Write(std::string(i % 2 ? "\x1b[2J" : "\x1b[1;31m") + std::string(1900, 'x'));
    term_->display().Present(screen);
  }
  term_->Restore();
  EXPECT_LT(std::chrono::steady_clock::now() - start, Ms(1500));
  EXPECT_EQ(fcntl(slave_, F_GETFL), hostFlags);
  termios t{};
  tcgetattr(slave_, &t);
  EXPECT_EQ(t.c_lflag, cooked_.c_lflag);
}

}  // namespace
