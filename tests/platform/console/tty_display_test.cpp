// Drawing the screen model on a terminal: the writer of the frame diff.
#include "platform/console/tty_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <string>
#include <thread>

#include "platform/loop/clock.h"
#include "platform/loop/loop.h"
#include "support/timer_at.h"

using screen::Col;
using screen::Row;

namespace {

using screen::Frame;
using screen::RenderDiff;
using screen::Screen;

// What Present could not send goes out in the loop's turns, on a pipe too
// small for a frame and set non-blocking, as the terminal is when the
// keyboard shares its file.
TEST(TtyDisplay, WritesWholeFramesAndBells) {
  Screen s;
  for (int i = 0; i < 2000; ++i) {
    s.PutCell(Row(i / 80 + 1), Col(i % 80 + 1), static_cast<uint8_t>('a' + i % 26),
              static_cast<uint8_t>(i));
  }
  const std::string first = RenderDiff(Frame{}, s);
  ASSERT_GT(first.size(), 16000u);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[1], F_SETPIPE_SZ, 4096);
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  std::string got;
  std::thread reader([&] {
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
  });
  {
    platform::SystemClock clock;
    platform::TtyDisplay display(fds[1]);
    auto present = [&] {
      display.Present(s);
      while (display.Stalled())
        platform::Turn(clock, nullptr, nullptr, platform::kNoTimer, &display);
    };
    present();
    present();  // unchanged: nothing at all
    s.Bell();
    s.PutCell(Row(1), Col(1), 'Z', 0x07);
    present();
  }
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_EQ(got, first + "\x1b[1;1H\x1b[0;37;40mZ\x1b[1;1H\a");
}

// A terminal that stops reading: Present never waits for it (each of many
// displays on the full pipe returns at once, where a wait of a moment each
// would add up); the frame that does not fit waits and later frames are
// dropped. Once the terminal reads, the loop's turns send the rest of the
// first frame in order, and the next Present draws the screen as it is then
// whole.
TEST(TtyDisplay, AStalledTerminalNeverHoldsPresent) {
  Screen s;
  for (int i = 0; i < 2000; ++i)
    s.PutCell(Row(i / 80 + 1), Col(i % 80 + 1), 'a', static_cast<uint8_t>(i));
  const std::string first = RenderDiff(Frame{}, s);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[1], F_SETPIPE_SZ, 4096);
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  platform::TtyDisplay display(fds[1]);
  display.Present(s);
  EXPECT_TRUE(display.Stalled());
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) platform::TtyDisplay(fds[1]).Present(s);
  for (int i = 0; i < 50; ++i) {
    s.PutCell(Row(2), Col(1), static_cast<uint8_t>('A' + i % 26), 0x07);
    display.Present(s);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_TRUE(display.Stalled());
  // The loop watches the terminal meanwhile, to send on once it reads.
  EXPECT_EQ(display.WaitingFd(), fds[1]);

  platform::SystemClock clock;
  std::string got;
  char buf[65536];
  auto readAll = [&] {
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
      got.append(buf, static_cast<size_t>(n));
      platform::Turn(clock, nullptr, nullptr, fakes::TimerAt(clock.Millis()), &display);
    }
  };
  readAll();
  EXPECT_FALSE(display.Stalled());
  EXPECT_EQ(display.WaitingFd(), -1);
  EXPECT_EQ(got, first);
  display.Present(s);
  readAll();
  close(fds[1]);
  close(fds[0]);
  EXPECT_EQ(got, first + RenderDiff(Frame{}, s));
}

}  // namespace
