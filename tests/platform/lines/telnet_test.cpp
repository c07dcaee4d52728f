// The telnet filter and the socket line: commands out of the caller's
// bytes however the reads split them, 0xFF doubled on the way out, and a
// closed or reset connection taken as carrier loss.
#include "platform/lines/telnet.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/lines/line_factory.h"
#include "platform/lines/serial_line.h"
#include "platform/loop/loop.h"
#include "support/line_io.h"
#include "support/polled_clock.h"
#include "support/timer_at.h"

namespace {

using namespace std::string_literals;

std::string Incoming(platform::TelnetFilter& f, const std::string& in) {
  std::string out, reply;
  f.Incoming(in, out, reply);
  EXPECT_EQ(reply, "");  // the door answers no negotiation
  return out;
}

TEST(TelnetFilter, TakesOutCommandsWholeHoweverTheReadsSplitThem) {
  struct Case {
    std::string in, door;
  } cases[] = {
      {"abc", "abc"},
      {"\xFF\xFB\x01\xFF\xFD\x03hi", "hi"},  // WILL ECHO, DO SGA
      {"a\xFF\xFF"
       "b",
       "a\xFF"
       "b"},                                            // IAC IAC is one 0xFF
      {"\xFF\xFA\x18\0xterm\xFF\xF0ok"s, "ok"},         // terminal type
      {"\xFF\xFA\x1F\0\xFF\xFF\0\x19\xFF\xF0!"s, "!"},  // NAWS with an escaped 255
      {"\xFF\xF1x\xFF\xF9y", "xy"},                     // NOP, GA
      {"y\r\0n\r\nz\r\r\0"s, "y\rn\rz\r\r"},            // CR NUL and CR LF are CR
      {"\r\xFF\xFF", "\r\xFF"},
  };
  for (const Case& c : cases) {
    for (size_t cut = 0; cut <= c.in.size(); ++cut) {
      platform::TelnetFilter f;
      std::string got = Incoming(f, c.in.substr(0, cut));
      got += Incoming(f, c.in.substr(cut));
      EXPECT_EQ(got, c.door) << "cut at " << cut;
    }
    platform::TelnetFilter bytewise;
    std::string got;
    for (char ch : c.in) got += Incoming(bytewise, std::string(1, ch));
    EXPECT_EQ(got, c.door);
  }
}

TEST(TelnetFilter, DoublesEvery0xFFItSends) {
  platform::TelnetFilter f;
  std::string out;
  f.Outgoing(
      "\xFF"
      "a\xFF\xFF",
      out);
  EXPECT_EQ(out,
            "\xFF\xFF"
            "a\xFF\xFF\xFF\xFF");
}

class SocketLineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0); }
  void TearDown() override {
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }
  std::unique_ptr<platform::Line> Line(bool telnet = true) {
    platform::LinePlace place;
    place.via = platform::LinePlace::Via::kDescriptor;
    place.descriptor = fds_[0];
    place.telnet = telnet;
    return platform::MakeLine(place);
  }
  int fds_[2] = {-1, -1};  // the door's end, the caller's end
};

TEST_F(SocketLineTest, SpeaksTelnetAndNeverSurvivesAReopen) {
  auto line = Line();
  ASSERT_TRUE(line->Open());
  EXPECT_EQ(line->Kind(), platform::LineKind::kSocket);
  EXPECT_FALSE(platform::SurvivesReopen(line->Kind()));
  const std::string in = "\xFF\xFD\x01Y\r\0";
  ASSERT_EQ(write(fds_[1], in.data(), in.size()), static_cast<ssize_t>(in.size()));
  EXPECT_EQ(fakes::Receive(*line, 2), "Y\r");
  EXPECT_EQ(line->Write("\xDB\xFF").count, 2u);
  line->Push();
  char buf[8];
  ASSERT_EQ(read(fds_[1], buf, sizeof buf), 3);
  EXPECT_EQ(std::string(buf, 3), "\xDB\xFF\xFF");
  EXPECT_FALSE(line->CarrierLost());
}

// A socket whose far side has decoded telnet already: every byte passes as
// it is, a 0xFF once each way, and the key after a caller's 0xFF stays.
TEST_F(SocketLineTest, WithoutTelnetEveryBytePasses) {
  auto line = Line(false);
  ASSERT_TRUE(line->Open());
  const std::string in =
      "\xFF"
      "Y\xFF\xFD\x01\r";
  ASSERT_EQ(write(fds_[1], in.data(), in.size()), static_cast<ssize_t>(in.size()));
  EXPECT_EQ(fakes::Receive(*line, in.size()), in);
  EXPECT_EQ(line->Write("\xDB\xFF").count, 2u);
  line->Push();
  char buf[8];
  ASSERT_EQ(read(fds_[1], buf, sizeof buf), 2);
  EXPECT_EQ(std::string(buf, 2), "\xDB\xFF");
}

TEST_F(SocketLineTest, AClosedConnectionIsCarrierLoss) {
  auto line = Line();
  ASSERT_TRUE(line->Open());
  ASSERT_EQ(write(fds_[1], "ab", 2), 2);
  close(fds_[1]);
  fds_[1] = -1;
  EXPECT_EQ(fakes::Receive(*line), "ab");  // what came before the close is read first
  EXPECT_TRUE(line->CarrierLost());
  char c;
  EXPECT_EQ(line->Read({&c, 1}).status, platform::LineStatus::kLost);
  EXPECT_EQ(line->Write("nothing more").status, platform::LineStatus::kLost);
}

// Before the door leaves, a socket's queue is given up to 2 s to empty:
// the wait ends when the caller's side has taken every byte.
TEST_F(SocketLineTest, LingerWaitsForTheSendQueueAtMostTwoSeconds) {
  fakes::PolledClock clock;
  auto line = platform::TtyLine::OverDescriptor(fds_[0], platform::Handshake::kNone);
  line->SetClock(&clock);
  ASSERT_TRUE(line->Open());
  auto Timed = [&] {
    int64_t start = clock.Millis();
    line->Linger();
    return clock.Millis() - start;
  };
  EXPECT_EQ(Timed(), 0);  // nothing queued

  ASSERT_EQ(line->Write("Thank you for using").status, platform::LineStatus::kOk);
  // The caller reads 300 ms into the wait.
  const int64_t readAt = clock.Millis() + 300;
  bool read = false;
  clock.beforeWait = [&] {
    char buf[64];
    if (read || clock.Millis() < readAt) return;
    EXPECT_GT(::read(fds_[1], buf, sizeof buf), 0);
    read = true;
  };
  int64_t took = Timed();
  EXPECT_GE(took, 300);
  EXPECT_LE(took, 310);  // looked at every 10 ms

  ASSERT_EQ(line->Write("never read").status, platform::LineStatus::kOk);
  EXPECT_EQ(Timed(), 2000);
}

// What came on a packet socket, one record for each write() at the other
// end; empty when nothing waits.
std::vector<std::string> Records(int fd) {
  std::vector<std::string> got;
  std::string buf(1 << 18, '\0');
  for (;;) {
    ssize_t n = recv(fd, buf.data(), buf.size(), MSG_DONTWAIT);
    if (n <= 0) return got;
    got.emplace_back(buf.data(), static_cast<size_t>(n));
  }
}

// A screen sent a line at a time leaves in one write() when the door next
// waits, and no more than 64 KiB waits for that: a send that passes it
// goes at once.
TEST(GatheredOutput, AScreenLeavesInOneWriteAndNoMoreThan64KiBIsHeld) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
  platform::LinePlace place;
  place.via = platform::LinePlace::Via::kDescriptor;
  place.descriptor = fds[0];
  auto line = platform::MakeLine(place);
  ASSERT_TRUE(line->Open());
  std::string screen;
  for (int row = 1; row <= 25; ++row) {
    std::string text = "\x1b[" + std::to_string(row) + ";1Hrow\r\n";
    ASSERT_EQ(line->Write(text).status, platform::LineStatus::kOk);
    screen += text;
  }
  EXPECT_TRUE(Records(fds[1]).empty());
  platform::SystemClock clock;
  platform::Turn(clock, line.get(), nullptr, fakes::TimerAt(clock.Millis()));
  EXPECT_EQ(Records(fds[1]), std::vector<std::string>{screen});

  const std::string piece(1000, 'x');
  size_t sent = 0;
  while (sent < 65536) {
    ASSERT_EQ(line->Write(piece).status, platform::LineStatus::kOk);
    sent += piece.size();
  }
  std::vector<std::string> early = Records(fds[1]);
  ASSERT_EQ(early.size(), 1u);
  EXPECT_EQ(early[0].size(), sent);
  line->Close();
  close(fds[0]);
  close(fds[1]);
}

// The host's TCP socket sends each piece at once while the door has it
// (TCP_NODELAY), and gets its own setting back at the close.
TEST(GatheredOutput, ATcpSocketSendsWithoutDelayUntilGivenBack) {
  int server = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(listen(server, 1), 0);
  ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&at), &size), 0);
  int caller = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  int door = accept(server, nullptr, nullptr);
  ASSERT_GE(door, 0);
  auto NoDelay = [door] {
    int on = -1;
    socklen_t len = sizeof on;
    getsockopt(door, IPPROTO_TCP, TCP_NODELAY, &on, &len);
    return on;
  };
  ASSERT_EQ(NoDelay(), 0);
  platform::LinePlace place;
  place.via = platform::LinePlace::Via::kDescriptor;
  place.descriptor = door;
  auto line = platform::MakeLine(place);
  ASSERT_TRUE(line->Open());
  EXPECT_EQ(NoDelay(), 1);
  line->Close();
  EXPECT_EQ(NoDelay(), 0);
  for (int fd : {door, caller, server}) close(fd);
}

TEST_F(SocketLineTest, ADescriptorThatIsNotOpenIsNoLine) {
  close(fds_[0]);
  auto line = Line();
  fds_[0] = -1;
  EXPECT_FALSE(line->Open());
}

}  // namespace
