// The owned descriptor and the one write loop: whole buffers across a
// small pipe, a bounded wait on a full one, and the error of a broken one.
#include "platform/loop/fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace {

using SteadyClock = std::chrono::steady_clock;

// F_GETFD only reads the descriptor's flags and fails on a closed number, so the check leaves any
// data in the pipe alone.
bool IsOpen(int fd) { return fcntl(fd, F_GETFD) >= 0; }

TEST(OwnedFd, ClosesOnceWhenItGoesAndMovesOwnership) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  {
    platform::OwnedFd a(p[0]);
    platform::OwnedFd b(std::move(a));
    EXPECT_FALSE(a.valid());
    EXPECT_EQ(b.get(), p[0]);
    platform::OwnedFd c;
    c = std::move(b);
    EXPECT_TRUE(IsOpen(p[0]));
  }
  // The moves left c as the only owner, so the end of the scope closes the descriptor once.
  EXPECT_FALSE(IsOpen(p[0]));
  platform::OwnedFd w(p[1]);
  int raw = w.Release();
  // After Release the wrapper owns nothing, so this Reset must leave raw open; the temporary below
  // takes it back and closes it.
  w.Reset();
  EXPECT_TRUE(IsOpen(raw));
  EXPECT_EQ(platform::OwnedFd(raw).Reset(), 0);
  EXPECT_FALSE(IsOpen(raw));
}

struct Pipe {
  platform::OwnedFd in, out;
  Pipe() {
    int p[2];
    EXPECT_EQ(pipe(p), 0);
    in.Reset(p[0]);
    out.Reset(p[1]);
    // One page of room and no blocking: a larger write soon meets a full pipe and gets EAGAIN
    // instead of stalling.
    fcntl(p[1], F_SETPIPE_SZ, 4096);
    fcntl(p[1], F_SETFL, O_NONBLOCK);
  }
};

TEST(WriteAll, AWholeBufferCrossesASmallNonBlockingPipe) {
  Pipe p;
  std::string data(100000, 'x');
  for (size_t i = 0; i < data.size(); i += 7) data[i] = static_cast<char>(i);
  std::string got;
  // The reader has to run alongside, since 100000 bytes can't fit in the pipe at once.
  std::thread reader([&] {
    char buf[1000];
    ssize_t n;
    while ((n = read(p.in.get(), buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
  });
  platform::WriteResult r = platform::WriteAll(p.out.get(), data);
  // Closing the write end gives the reader its end of file; without it the join would never
  // return.
  p.out.Reset();
  reader.join();
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.written, data.size());
  EXPECT_EQ(got, data);
}

// Nobody reads: the loop gives up after its wait, saying how far it got.
TEST(WriteAll, AFullDescriptorIsWaitedForOnlyAsLongAsAsked) {
  for (int waitMs : {0, 150}) {
    Pipe p;
    auto start = SteadyClock::now();
    platform::WriteResult r =
        platform::WriteAll(p.out.get(), std::string(65536, 'y'), platform::Duration{waitMs});
    auto took = SteadyClock::now() - start;
    EXPECT_EQ(r.error, EAGAIN) << waitMs;
    // The empty pipe takes some bytes but not all 65536, so the count must lie strictly between.
    EXPECT_GT(r.written, 0u) << waitMs;
    EXPECT_LT(r.written, 65536u) << waitMs;
    EXPECT_GE(took, std::chrono::milliseconds(waitMs)) << waitMs;
    EXPECT_LT(took, std::chrono::milliseconds(waitMs + 500)) << waitMs;
  }
}

TEST(WriteAll, ABrokenPipeIsItsError) {
  // By default SIGPIPE would end the test process before the error could be checked.
  std::signal(SIGPIPE, SIG_IGN);
  Pipe p;
  p.in.Reset();
  platform::WriteResult r = platform::WriteAll(p.out.get(), "lost");
  EXPECT_EQ(r.error, EPIPE);
  EXPECT_EQ(r.written, 0u);
}

}  // namespace
