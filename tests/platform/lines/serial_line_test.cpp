// The caller's line over pseudo-terminals and pipes: raw mode taken and
// given back, flow-control bytes kept from the door, bytes unchanged both
// ways, and a hang-up noticed while reading and while sending.
#include "platform/lines/serial_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/lines/line_factory.h"
#include "platform/loop/signals.h"
#include "support/fakes.h"
#include "support/line_io.h"
#include "support/polled_clock.h"
#include "support/timer_at.h"

namespace {

bool Readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, ms) > 0 && (p.revents & POLLIN);
}

// Reads from fd until n bytes came or a second passed.
std::string ReadN(int fd, size_t n) {
  std::string got;
  char buf[256];
  while (got.size() < n && Readable(fd, 1000)) {
    ssize_t r = read(fd, buf, std::min(sizeof buf, n - got.size()));
    if (r <= 0) break;
    got.append(buf, static_cast<size_t>(r));
  }
  return got;
}

using fakes::Receive;

void Put(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// A pseudo-terminal whose slave is COM1, in the cooked mode a host leaves.
class PtyLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetSignalFlags();
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    termios t;
    ASSERT_EQ(tcgetattr(slave_, &t), 0);
    t.c_iflag |= ICRNL | ISTRIP;
    t.c_oflag |= OPOST | ONLCR;
    t.c_lflag |= ICANON | ECHO | ISIG;
    t.c_cflag = (t.c_cflag & ~CSIZE) | CS7 | PARENB | HUPCL;
    cfsetspeed(&t, B2400);
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &t), 0);
    host_ = t;
    ASSERT_EQ(tcgetattr(slave_, &host_), 0);
    line_ = platform::TtyLine::OverDevice(ttyname(slave_), platform::Handshake::kBoth);
  }
  void TearDown() override {
    line_->Close();
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  termios Now() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  void HangUp() {
    close(master_);
    master_ = -1;
  }

  int master_ = -1, slave_ = -1;
  termios host_{};
  std::unique_ptr<platform::TtyLine> line_;
};

// Resets LINTEL_COM1..4 to the given values (nullptr: unset) for a test.
struct PortSettings {
  explicit PortSettings(std::initializer_list<const char*> values) {
    int n = 1;
    for (const char* v : values) Set(n++, v);
    for (; n <= 4; ++n) Set(n, nullptr);
  }
  ~PortSettings() {
    for (int n = 1; n <= 4; ++n) Set(n, nullptr);
  }
  static void Set(int n, const char* v) {
    std::string var = "LINTEL_COM" + std::to_string(n);
    if (v)
      setenv(var.c_str(), v, 1);
    else
      unsetenv(var.c_str());
  }
};

TEST(PortTargetTest, PortsMapToSerialDevicesUnlessTheEnvironmentNamesOne) {
  using Kind = platform::PortTarget::Kind;
  PortSettings env{nullptr, "stdio", "/nonexistent/tty", ""};
  struct Case {
    int port;
    Kind kind;
    const char* device;
  } cases[] = {{1, Kind::kDevice, "/dev/ttyS0"},
               {2, Kind::kStdio, ""},
               {3, Kind::kDevice, "/nonexistent/tty"},
               {4, Kind::kNone, ""},
               {0, Kind::kNone, ""},
               {5, Kind::kNone, ""}};
  for (const Case& c : cases) {
    platform::PortTarget t = platform::PortTargetFor(c.port);
    EXPECT_EQ(t.kind, c.kind) << c.port;
    EXPECT_EQ(t.device, c.device) << c.port;
  }
  EXPECT_TRUE(platform::StdioIsTheLine());

  // A failure's words say where the device came from.
  platform::PlaceName byDefault = platform::NameOf(platform::LinePlace::Com(1));
  EXPECT_EQ(byDefault.path, "/dev/ttyS0");
  EXPECT_EQ(byDefault.what, "the caller's line COM1 (LINTEL_COM1 is not set)");
  platform::PlaceName bySetting = platform::NameOf(platform::LinePlace::Com(3));
  EXPECT_EQ(bySetting.path, "/nonexistent/tty");
  EXPECT_EQ(bySetting.what, "the caller's line COM3, the device LINTEL_COM3 names");

  EXPECT_EQ(platform::MakeLine(platform::LinePlace::Com(5)), nullptr);
  EXPECT_EQ(platform::MakeLine(platform::LinePlace::Com(4)), nullptr);
  std::unique_ptr<platform::Line> line = platform::MakeLine(platform::LinePlace::Com(3));
  ASSERT_NE(line, nullptr);
  EXPECT_FALSE(line->Open());
  EXPECT_FALSE(line->IsOpen());
  EXPECT_TRUE(line->CarrierLost());
}

// An empty setting is an error at start, named by its variable; an unset
// one means the default device.
TEST(PortTargetTest, AnEmptySettingIsAnError) {
  {
    PortSettings env{"/dev/ttyS0", nullptr, "", ""};
    std::string error = platform::LineSettingsError();
    EXPECT_EQ(error.find("LINTEL_COM1"), std::string::npos);
    EXPECT_EQ(error.find("LINTEL_COM2"), std::string::npos);
    EXPECT_NE(error.find("LINTEL_COM3 is set but empty"), std::string::npos) << error;
    EXPECT_NE(error.find("LINTEL_COM4 is set but empty"), std::string::npos) << error;
    EXPECT_FALSE(platform::StdioIsTheLine());
  }
  PortSettings env{nullptr, "stdio"};
  EXPECT_EQ(platform::LineSettingsError(), "");
}

TEST_F(PtyLineTest, TakesRawModeKeepingFramingAndGivesItBack) {
  ASSERT_TRUE(line_->Open());
  EXPECT_TRUE(line_->IsOpen());
  EXPECT_EQ(line_->Kind(), platform::LineKind::kPseudoTerminal);
  termios t = Now();
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_iflag & (ICRNL | ISTRIP | INLCR | IGNCR), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
  EXPECT_EQ(t.c_cflag & HUPCL, 0u);
  // (a pseudo-terminal forces CS8, so the framing kept is the one it has)
  EXPECT_EQ(t.c_cflag & (CSIZE | PARENB), host_.c_cflag & (CSIZE | PARENB));
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B2400));

  line_->Close();
  EXPECT_FALSE(line_->IsOpen());
  t = Now();
  EXPECT_EQ(t.c_lflag, host_.c_lflag);
  EXPECT_EQ(t.c_iflag, host_.c_iflag);
  EXPECT_EQ(t.c_oflag, host_.c_oflag);
  EXPECT_EQ(t.c_cflag, host_.c_cflag & ~HUPCL);  // closing must not hang up
}

TEST_F(PtyLineTest, BytesPassUnchangedAndFlowControlStaysWithTheKernel) {
  ASSERT_TRUE(line_->Open());
  std::string typed = "a\rb\n\x03\x7f\xff";
  typed += '\0';
  Put(master_, "a\rb\n\x13\x03\x7f\x11\xff" + std::string(1, '\0'));
  EXPECT_EQ(Receive(*line_, typed.size() + 2), typed);  // no 0x11, no 0x13

  platform::LineResult r = line_->Write("x\ny\r\n\x1b[0m\xfe");
  EXPECT_EQ(r.count, 10u);
  EXPECT_EQ(r.status, platform::LineStatus::kOk);
  line_->Push();
  EXPECT_EQ(ReadN(master_, 10), "x\ny\r\n\x1b[0m\xfe");
  EXPECT_FALSE(line_->CarrierLost());
}

TEST_F(PtyLineTest, FlushDropsWhatArrived) {
  ASSERT_TRUE(line_->Open());
  Put(master_, "junk");
  platform::SystemClock clock;
  platform::Turn(clock, line_.get(), nullptr, fakes::TimerAt(clock.Millis() + 1000));
  ASSERT_GT(line_->Waiting(), 0u);
  line_->Flush();
  EXPECT_EQ(line_->Waiting(), 0u);
  Put(master_, "k");
  EXPECT_EQ(Receive(*line_, 1), "k");
}

// The loop's wait wakes on the hang-up; afterwards reads and writes say so
// at once.
TEST_F(PtyLineTest, HangUpIsCarrierLossForReadingAndSending) {
  ASSERT_TRUE(line_->Open());
  HangUp();
  platform::SystemClock clock;
  int64_t start = clock.Millis();
  platform::Turn(clock, line_.get(), nullptr, fakes::TimerAt(start + 5000));
  EXPECT_LT(clock.Millis() - start, 1000);
  EXPECT_TRUE(line_->CarrierLost());
  char c;
  EXPECT_EQ(line_->Read({&c, 1}).status, platform::LineStatus::kLost);
  EXPECT_EQ(line_->Write("goodbye").status, platform::LineStatus::kLost);
}

// With the door's input buffer full the line no longer asks to read, so a
// hang-up is all the wait can find: it is the carrier's loss all the same,
// and the bytes kept are still read first.
TEST_F(PtyLineTest, HangUpWithTheInputBufferFullIsCarrierLoss) {
  ASSERT_TRUE(line_->Open());
  ASSERT_EQ(fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK), 0);
  platform::SystemClock clock;
  const std::string chunk(4096, 'k');
  // As much as the pseudo-terminal takes now: nothing once it is full.
  auto offer = [&] { return write(master_, chunk.data(), chunk.size()) >= 0 || errno == EAGAIN; };
  for (int i = 0; i < 200 && line_->Waiting() < 65536; ++i) {
    ASSERT_TRUE(offer());
    platform::Turn(clock, line_.get(), nullptr, fakes::TimerAt(clock.Millis() + 1000));
  }
  ASSERT_EQ(line_->Waiting(), 65536u);
  ASSERT_TRUE(offer());  // more than the door keeps
  ASSERT_FALSE(line_->CarrierLost());
  HangUp();
  int64_t start = clock.Millis();
  platform::Turn(clock, line_.get(), nullptr, fakes::TimerAt(start + 5000));
  EXPECT_LT(clock.Millis() - start, 1000);
  EXPECT_TRUE(line_->CarrierLost());
  char c;
  EXPECT_EQ(line_->Read({&c, 1}).count, 1u);
}

// XOFF holds the output in the queue, bounded; the wait sleeps meanwhile and
// wakes for the XON, after which the queue drains; a hang-up while held
// wakes it too.
TEST_F(PtyLineTest, OutputHeldByXoffQueuesAndGoesOnAtXon) {
  ASSERT_TRUE(line_->Open());
  Put(master_, "\x13");
  Receive(*line_, 1, 50);  // the kernel has taken the XOFF
  const std::string screen(4 << 20, 'x');
  platform::LineResult r = line_->Write(screen);
  EXPECT_EQ(r.status, platform::LineStatus::kFull);
  EXPECT_LT(r.count, 1u << 20);  // bounded: not the whole screen
  EXPECT_GT(line_->Queued(), 0u);
  platform::SystemClock clock;
  int64_t start = clock.Millis();
  platform::Turn(clock, line_.get(), nullptr, fakes::TimerAt(start + 200));
  EXPECT_GE(clock.Millis() - start, 150);  // nothing woke it: no spinning
  Put(master_, "\x11");
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  while (line_->Queued() > 0 && clock.Millis() - start < 5000) {
    platform::Turn(clock, line_.get(), nullptr, fakes::TimerAt(clock.Millis() + 1000));
    char buf[65536];
    while (read(master_, buf, sizeof buf) > 0) {
    }
  }
  EXPECT_EQ(line_->Queued(), 0u);
  EXPECT_FALSE(line_->CarrierLost());

  Put(master_, "\x13");
  Receive(*line_, 1, 50);
  while (line_->Write(screen).status != platform::LineStatus::kFull) {
  }
  HangUp();
  start = clock.Millis();
  platform::Turn(clock, line_.get(), nullptr, fakes::TimerAt(start + 5000));
  EXPECT_LT(clock.Millis() - start, 1000);
  EXPECT_TRUE(line_->CarrierLost());
}

// The stall limit runs on the line's clock: a fake one here, jumped.
TEST_F(PtyLineTest, OutputHeldPastTheLimitCountsAsLost) {
  fakes::FakeClock clock;
  line_->SetClock(&clock);
  ASSERT_TRUE(line_->Open());
  Put(master_, "\x13");
  Receive(*line_, 1, 50);
  ASSERT_EQ(line_->Write(std::string(1 << 20, 'x')).status, platform::LineStatus::kFull);
  EXPECT_EQ(line_->NextCheck(), clock.Time() + std::chrono::minutes{1});
  clock.Advance(59999);
  line_->Service({});
  EXPECT_FALSE(line_->CarrierLost());
  clock.Advance(1);
  line_->Service({});
  EXPECT_TRUE(line_->CarrierLost());
  EXPECT_EQ(line_->NextCheck(), platform::kEndOfTime);
}

// Before the door leaves, the caller's side gets 300 ms after the last
// byte to take it; a hang-up or a terminating signal ends the wait at once.
TEST_F(PtyLineTest, LingerGivesTheLastBytesTimeUnlessTheCallerIsGone) {
  platform::InstallSignalHandlers();
  fakes::PolledClock clock;
  clock.Advance(1000);
  line_->SetClock(&clock);
  ASSERT_TRUE(line_->Open());
  auto Timed = [&] {
    int64_t start = clock.Millis();
    line_->Linger();
    return clock.Millis() - start;
  };
  ASSERT_EQ(line_->Write("bye").count, 3u);
  line_->Push();  // the last byte leaves now
  clock.Advance(100);
  EXPECT_EQ(Timed(), 200);  // 300 ms after the last byte
  EXPECT_EQ(Timed(), 0);    // nothing sent since

  ASSERT_EQ(line_->Write("bye").count, 3u);
  clock.RaiseAt(clock.Millis() + 50, SIGTERM);
  EXPECT_EQ(Timed(), 50);
  platform::ResetSignalFlags();

  ASSERT_EQ(line_->Write("bye").count, 3u);
  HangUp();
  EXPECT_EQ(Timed(), 0);
}

TEST_F(PtyLineTest, ReopenAfterCloseKeepsWorking) {
  ASSERT_TRUE(line_->Open());
  line_->Close();
  ASSERT_TRUE(line_->Open());
  Put(master_, "z");
  EXPECT_EQ(Receive(*line_, 1), "z");
  EXPECT_FALSE(line_->CarrierLost());
}

// Starts fn in a child whose standard input and output are in and out,
// with COM1 set to stdio.
template <class F>
pid_t StartChild(int in, int out, F fn) {
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in, 0);
    dup2(out, 1);
    setenv("LINTEL_COM1", "stdio", 1);
    _exit(fn());
  }
  return pid;
}

// The child's exit status.
int Finish(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST_F(PtyLineTest, StdioOnATerminalIsTakenAndGivenBack) {
  pid_t child = StartChild(slave_, slave_, [] {
    std::unique_ptr<platform::Line> made = platform::MakeLine(platform::LinePlace::Com(1));
    platform::Line& line = *made;
    if (!line.Open() || line.Kind() != platform::LineKind::kStdio) return 1;
    termios t{};
    tcgetattr(0, &t);
    if (t.c_lflag & ICANON) return 2;
    line.Write("ok");
    if (Receive(line, 1, 2000) != "q") return 3;
    line.Close();
    tcgetattr(0, &t);
    if (!(t.c_lflag & ICANON)) return 4;
    if (fcntl(0, F_GETFL) & O_NONBLOCK) return 5;
    if (fcntl(1, F_GETFL) < 0) return 6;  // standard I/O is not closed
    return 0;
  });
  EXPECT_EQ(ReadN(master_, 2), "ok");
  Put(master_, "q");
  EXPECT_EQ(Finish(child), 0);
}

TEST(StdioPipeLineTest, PipesWorkAndTheirEndIsCarrierLoss) {
  platform::ResetSignalFlags();
  int toDoor[2], fromDoor[2];
  ASSERT_EQ(pipe(toDoor), 0);
  ASSERT_EQ(pipe(fromDoor), 0);
  Put(toDoor[1], "hi");
  close(toDoor[1]);  // the caller's side ends after two bytes
  pid_t child = StartChild(toDoor[0], fromDoor[1], [] {
    std::unique_ptr<platform::Line> made = platform::MakeLine(platform::LinePlace::Com(1));
    platform::Line& line = *made;
    if (!line.Open()) return 1;
    if (Receive(line) != "hi") return 2;  // bytes first, then the end
    if (!line.CarrierLost()) return 3;
    // not sent: the line is gone
    return line.Write("bye").status == platform::LineStatus::kLost ? 0 : 4;
  });
  int status = Finish(child);
  close(toDoor[0]);
  close(fromDoor[1]);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadN(fromDoor[0], 3), "");
  close(fromDoor[0]);
}

}  // namespace
