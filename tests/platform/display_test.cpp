// Drawing the screen model on a terminal: the writer of the frame diff.
#include "platform/display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using screen::Frame;
using screen::RenderDiff;
using screen::Screen;

// The display's one write loop, on a pipe too small for a frame and set
// non-blocking, as the terminal is when the keyboard shares its file.
TEST(TtyDisplay, WritesWholeFramesAndBells) {
  Screen s;
  for (int i = 0; i < 2000; ++i) {
    s.PutCell(i / 80 + 1, i % 80 + 1, static_cast<uint8_t>('a' + i % 26), static_cast<uint8_t>(i));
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
    platform::TtyDisplay display(fds[1]);
    display.Present(s);
    display.Present(s);  // unchanged: nothing at all
    s.Bell();
    s.PutCell(1, 1, 'Z', 0x07);
    display.Present(s);
  }
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_EQ(got, first + "\x1b[1;1H\x1b[0;37;40mZ\x1b[1;1H\a");
}

// A terminal that stops reading: the frame that does not fit waits, later
// frames are dropped at once, and when the terminal drains, the screen as
// it is then is drawn whole.
TEST(TtyDisplay, AStalledTerminalDropsFramesAndGetsTheWholeScreenAfter) {
  Screen s;
  for (int i = 0; i < 2000; ++i) s.PutCell(i / 80 + 1, i % 80 + 1, 'a', static_cast<uint8_t>(i));
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[1], F_SETPIPE_SZ, 4096);
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  platform::TtyDisplay display(fds[1]);

  auto start = std::chrono::steady_clock::now();
  display.Present(s);  // waits a moment for the first frame, then goes on
  EXPECT_TRUE(display.Stalled());
  for (int i = 0; i < 50; ++i) {
    s.PutCell(2, 1, static_cast<uint8_t>('A' + i % 26), 0x07);
    display.Present(s);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_TRUE(display.Stalled());
  // The loop watches the terminal meanwhile, to draw again once it reads.
  EXPECT_EQ(display.WaitingFd(), fds[1]);

  // The terminal reads again; the rest of the first frame goes out.
  std::string got;
  char buf[65536];
  auto readAll = [&] {
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
      got.append(buf, static_cast<size_t>(n));
      display.Present(s);
    }
  };
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  readAll();
  display.Present(s);
  readAll();
  EXPECT_FALSE(display.Stalled());
  EXPECT_EQ(display.WaitingFd(), -1);
  close(fds[1]);
  close(fds[0]);
  Frame none;
  std::string whole = RenderDiff(none, s);
  size_t redraw = got.rfind("\x1b[H\x1b[2J");
  ASSERT_NE(redraw, std::string::npos);
  EXPECT_GT(redraw, 0u);  // after the first frame
  EXPECT_EQ(got.substr(got.size() - whole.size()), whole);
}

}  // namespace
