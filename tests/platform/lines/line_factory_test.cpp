// Whom the door's standard I/O belongs to once the drop file has named the
// caller's line, the COM fallback refused where no serial port carries a
// caller, and a caller whose keys come by two paths.
#include "platform/lines/line_factory.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "platform/lines/serial_line.h"
#include "platform/lines/two_path_line.h"
#include "platform/loop/signals.h"
#include "support/line_io.h"

namespace {

using platform::LinePlace;
using platform::StdioRole;
using Via = LinePlace::Via;

// LINTEL_COM1 for one test (nullptr: unset); COM2..4 unset.
struct Com1 {
  explicit Com1(const char* value) {
    for (int n = 2; n <= 4; ++n) unsetenv(("LINTEL_COM" + std::to_string(n)).c_str());
    if (value)
      setenv("LINTEL_COM1", value, 1);
    else
      unsetenv("LINTEL_COM1");
  }
  ~Com1() { unsetenv("LINTEL_COM1"); }
};

LinePlace Place(Via via, int number) {
  LinePlace place = LinePlace::Com(number);
  place.via = via;
  place.descriptor = number;
  return place;
}

TEST(RoleOfStdio, TheSeatOnlyBesideADeviceOrWhereTheSysopNamedIt) {
  Com1 env("/dev/ttyUSB0");
  using Facts = platform::StdioFacts;
  const Facts terminal{true, false, false}, own{true, true, false}, none{false, false, false};
  struct Case {
    LinePlace place;
    Facts facts;
    StdioRole role;
  } cases[] = {
      {Place(Via::kComPort, 1), terminal, StdioRole::kSeat},  // LINTEL_COM1's device
      {Place(Via::kSerialHandle, 1), terminal, StdioRole::kSeat},
      // LINTEL_COM1 naming the very terminal standard I/O is.
      {Place(Via::kComPort, 1), {true, false, true}, StdioRole::kLine},
      {Place(Via::kComPort, 1), {true, true, true}, StdioRole::kLine},
      {Place(Via::kStdio, 0), terminal, StdioRole::kLine},
      {Place(Via::kStdio, 0), own, StdioRole::kLine},  // no setting makes the line a seat
      // A socket beside a terminal: a host's relay of the same caller.
      {Place(Via::kDescriptor, 4), terminal, StdioRole::kCallerKeys},
      {Place(Via::kDescriptor, 4), own, StdioRole::kSeat},
      {Place(Via::kDescriptor, 4), none, StdioRole::kNothing},
      {Place(Via::kComPort, 1), none, StdioRole::kNothing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::RoleOfStdio(c.place, c.facts), c.role)
        << static_cast<int>(c.place.via) << c.facts.terminal << c.facts.sysopsOwn
        << c.facts.isTheLine;
  }
  Com1 stdio("stdio");
  EXPECT_EQ(platform::RoleOfStdio(Place(Via::kComPort, 1), own), StdioRole::kLine);
}

struct FakeProbe : platform::LineProbe {
  platform::PortReport port;
  bool terminal = true;
  std::string own;  // the terminal standard I/O is, for StdioIsAt
  std::vector<std::string> asked;
  platform::PortReport Port(const std::string& device) override {
    asked.push_back(device);
    return port;
  }
  bool StdioIsTerminal() override { return terminal; }
  bool StdioIsAt(const std::string& path) override { return !own.empty() && path == own; }
  bool StdioIsDevice(const std::string& path) override { return path == stdio; }
  std::string stdio;  // the device standard I/O is, for StdioIsDevice
};

// The fallback /dev/ttyS{n-1} is asked first and refused, naming the
// setting, where it would hand a pseudo-terminal's caller the seat; a
// device LINTEL_COMn names is never asked. No line is opened here.
TEST(SystemLineFactory, TheComFallbackWithNoCallerBehindItIsRefused) {
  struct Case {
    const char* com1;
    bool uart, carrier, terminal;
    const char* refusal;  // nullptr: built
  } cases[] = {
      {nullptr, false, false, true, "which is no serial port"},
      {nullptr, false, false, false, "which is no serial port"},
      {nullptr, true, false, true, "whose carrier is off"},
      {nullptr, true, false, false, nullptr},
      {nullptr, true, true, true, nullptr},
      {"/dev/ttyUSB0", false, false, true, nullptr},
  };
  for (const Case& c : cases) {
    Com1 env(c.com1);
    FakeProbe probe;
    probe.port = {c.uart, c.carrier};
    probe.terminal = c.terminal;
    platform::SystemLineFactory lines(&probe);
    int released = 0;
    lines.releaseSeat = [&] { ++released; };
    std::string what = std::string(c.com1 ? c.com1 : "unset") + " uart " + std::to_string(c.uart) +
                       " carrier " + std::to_string(c.carrier);
    if (!c.refusal) {
      EXPECT_NE(lines.Build(LinePlace::Com(1)), nullptr) << what;
      EXPECT_EQ(released, c.terminal ? 0 : 1) << what;
      EXPECT_EQ(probe.asked.size(), c.com1 ? 0u : 1u) << what;
      continue;
    }
    try {
      lines.Build(LinePlace::Com(1));
      ADD_FAILURE() << what;
    } catch (const platform::RunError& e) {
      EXPECT_EQ(e.code, platform::ErrorCode::kDeviceUnavailable);
      EXPECT_EQ(e.path, "/dev/ttyS0");
      EXPECT_NE(e.detail.find(c.refusal), std::string::npos) << e.detail;
      EXPECT_NE(e.detail.find("LINTEL_COM1=stdio"), std::string::npos) << e.detail;
    }
    EXPECT_EQ(lines.line(), nullptr) << what;
    EXPECT_GE(released, 1) << what;  // a pseudo-terminal's caller sees no local screen
  }
}

// The seat is let go of before the line is built wherever standard I/O is
// not the sysop's, and kept where it is.
TEST(SystemLineFactory, TheSeatIsReleasedUnlessStandardIoIsTheSysops) {
  Com1 env("/dev/ttyUSB0");
  struct Case {
    LinePlace place;
    std::string own;  // the terminal standard I/O is
    StdioRole role;
  } cases[] = {
      {Place(Via::kStdio, 0), "", StdioRole::kLine},
      {Place(Via::kDescriptor, 99), "", StdioRole::kCallerKeys},
      {Place(Via::kDescriptor, 99), "/dev/tty1", StdioRole::kSeat},
      {Place(Via::kComPort, 1), "", StdioRole::kSeat},
      {Place(Via::kComPort, 1), "/dev/ttyUSB0", StdioRole::kLine},  // stdio is that device
  };
  for (Case& c : cases) {
    c.place.sysopTerminal = "/dev/tty1";
    FakeProbe probe;
    (c.own == "/dev/ttyUSB0" ? probe.stdio : probe.own) = c.own;
    platform::SystemLineFactory lines(&probe);
    bool released = false;
    lines.releaseSeat = [&] { released = true; };
    lines.Build(c.place);
    EXPECT_EQ(lines.role(), c.role) << static_cast<int>(c.place.via);
    EXPECT_EQ(released, c.role != StdioRole::kSeat) << static_cast<int>(c.place.via);
  }
}

// The system's own answers, on a pseudo-terminal the test made and on a
// path with nothing behind it.
TEST(SystemLineProbe, APseudoTerminalIsNoSerialPortNorTheSysopsOwn) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  platform::SystemLineProbe probe;
  EXPECT_FALSE(probe.Port(ttyname(slave)).uart);
  EXPECT_FALSE(probe.Port("/nonexistent/ttyS0").uart);
  EXPECT_FALSE(probe.StdioIsAt(ttyname(slave)));
  EXPECT_FALSE(probe.StdioIsAt("/nonexistent/tty1"));
  EXPECT_FALSE(probe.StdioIsDevice(ttyname(slave)));  // not the test's standard I/O
  close(master);
  close(slave);
}

// The caller's keys by either path reach the door; the door's bytes go by
// the socket only, and the socket's hang-up is the caller's.
TEST(TwoPathLine, ReadsBothPathsAndWritesOne) {
  platform::ResetSignalFlags();
  int sv[2], master = -1, slave = -1;
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  platform::TwoPathLine line(platform::TtyLine::OverDescriptor(sv[0], platform::Handshake::kNone),
                             platform::TtyLine::OverDescriptor(slave, platform::Handshake::kNone));
  ASSERT_TRUE(line.Open());
  EXPECT_EQ(line.Kind(), platform::LineKind::kSocket);
  ASSERT_EQ(write(sv[1], "ab", 2), 2);
  ASSERT_EQ(write(master, "cd", 2), 2);
  std::string got = fakes::Receive(line, 4);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, "abcd");

  EXPECT_EQ(line.Write("out").count, 3u);
  line.Push();
  char buf[16];
  EXPECT_EQ(read(sv[1], buf, sizeof buf), 3);
  EXPECT_EQ(fakes::Receive(line, 1, 0), "");
  pollfd p{master, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 0);  // nothing, not even an echo, on the relay's side

  close(sv[1]);
  fakes::Receive(line, 1);
  EXPECT_TRUE(line.CarrierLost());
  line.Close();
  close(sv[0]);
  close(master);
  close(slave);
}

}  // namespace
