// The serial operations over the line, and the carrier-loss event.
#include "terminal/serial.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/base/errors.h"
#include "platform/loop/display.h"
#include "platform/loop/signals.h"
#include "support/rig.h"
#include "support/scratch_dir.h"

namespace {

using namespace terminal;

struct CarrierTest : ::testing::Test {
  fakes::Rig rig;
  int handled = 0;
  void SetUp() override {
    // Like CarrierLost: it talks to the dead line again on its way out.
    rig.s.CarrierLoss.Install([this](session::Session& s) {
      ++handled;
      ComSendString(s, "goodbye");
    });
    rig.line.HangUpAt(1000);
    rig.clock.Advance(1000);
  }
};

TEST_F(CarrierTest, ASendOnADeadLineRunsTheHandlerOnce) {
  ComSendString(rig.s, "hello");
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(rig.s.CarrierLoss.Armed());
  ComSendString(rig.s, "again");
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(rig.line.sent, "");
}

// A look for the caller's bytes runs nothing from inside itself: the loss
// is posted for the loop that looked, and a send after it finds the event
// spent.
TEST_F(CarrierTest, CharReadyPostsTheLossForTheLoop) {
  EXPECT_EQ(ComCharReady(rig.s), 0);
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(ComCarrierLost(rig.s), 1);
  ComSendString(rig.s, "hello");
  EXPECT_EQ(handled, 0);
  EXPECT_TRUE(rig.s.CarrierLoss.Take());
}

TEST_F(CarrierTest, AnEventRaisedWhileDisarmedHasNoEffect) {
  rig.s.CarrierLoss.Disarm();
  ComSendString(rig.s, "hello");
  EXPECT_EQ(handled, 0);
  rig.s.CarrierLoss.Arm();  // armed again, e.g. after a re-open: not raised since
  EXPECT_EQ(handled, 0);
}

TEST(Serial, BytesInOrderFlushAndClose) {
  fakes::Rig rig;
  rig.line.Type("ab");
  EXPECT_EQ(ComCharReady(rig.s), 1);
  EXPECT_EQ(ComReadChar(rig.s), 'a');
  ComFlush(rig.s);
  EXPECT_EQ(ComCharReady(rig.s), 0);
  EXPECT_EQ(ComReadChar(rig.s), 0);
  ComSendString(rig.s, std::string("x\0y", 3));
  EXPECT_EQ(rig.line.sent, std::string("x\0y", 3));
  EXPECT_EQ(ComCarrierLost(rig.s), 0);
  ComClose(rig.s);
  EXPECT_EQ(rig.line.closes, 1);
}

TEST(Serial, ClosedOrMissingLineDoesNothing) {
  fakes::Rig rig;
  rig.line.Type("a");
  rig.line.Close();
  ComSendString(rig.s, "x");
  EXPECT_EQ(rig.line.sent, "");
  EXPECT_EQ(ComCharReady(rig.s), 0);
  EXPECT_EQ(ComReadChar(rig.s), 0);
  ComClose(rig.s);
  EXPECT_EQ(rig.line.closes, 1);

  rig.s.dev.line = nullptr;
  ComSendString(rig.s, "x");
  ComFlush(rig.s);
  EXPECT_EQ(ComCharReady(rig.s), 0);
  EXPECT_EQ(ComCarrierLost(rig.s), 0);
}

TEST(Serial, OpenFailureIsDeviceUnavailable) {
  fakes::Rig rig;
  rig.line.Close();
  ComOpen(rig.s, {.port = 2});
  EXPECT_TRUE(rig.line.IsOpen());

  rig.line.Close();
  rig.line.openFails = true;
  try {
    ComOpen(rig.s, {.port = 2});
    FAIL() << "no error";
  } catch (const platform::RunError& e) {
    EXPECT_EQ(e.code, platform::ErrorCode::kDeviceUnavailable);
  }
  rig.s.dev.line = nullptr;
  EXPECT_THROW(ComOpen(rig.s, {.port = 1}), platform::RunError);
}

// Counts the frames drawn of the local screen.
struct CountingDisplay : platform::Display {
  int frames = 0;
  void Present(const screen::Screen&) override { ++frames; }
};

// A caller holds output back (XOFF) while the door sends a screen larger
// than the queue: the send waits in the door's loop, which keeps drawing
// the local screen and reading the sysop's keys, and goes on at the XON.
// A hang-up, a terminating signal or the stall limit ends the wait instead.
TEST(Serial, OutputHeldByTheCallerWaitsInTheLoop) {
  struct Case {
    const char* name;
    int64_t hangUpAt, signalAt, holdUntil;
    int64_t endsAt;  // when ComSendString returns
    bool whole;      // the screen reached the caller
    int events;      // carrier-loss events
  } cases[] = {
      {"XON after 5 s", INT64_MAX, INT64_MAX, 5000, 5000, true, 0},
      {"hang-up", 2000, INT64_MAX, INT64_MAX, 2000, false, 1},
      {"SIGTERM", INT64_MAX, 1500, INT64_MAX, 1500, false, 0},
      {"stall limit", INT64_MAX, INT64_MAX, INT64_MAX, 60000, false, 1},
  };
  platform::InstallSignalHandlers();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ResetSignalFlags();
    fakes::Rig rig;
    CountingDisplay display;
    rig.s.dev.display = &display;
    int events = 0;
    rig.s.CarrierLoss.Install([&](session::Session&) { ++events; });
    rig.line.HoldUntil(c.holdUntil);
    rig.line.HangUpAt(c.hangUpAt);
    if (c.signalAt != INT64_MAX) rig.clock.RaiseAt(c.signalAt, SIGTERM);
    for (int i = 1; i <= 3; ++i)
      rig.keys.PressAt(i * 400, std::string(1, static_cast<char>('0' + i)));
    const std::string screen(200000, 'x');
    ComSendString(rig.s, screen);
    EXPECT_EQ(rig.clock.Millis(), c.endsAt);
    EXPECT_EQ(rig.line.sent == screen, c.whole);
    EXPECT_EQ(events, c.events);
    EXPECT_GE(display.frames, 3);    // drawn at every key, at least
    EXPECT_LT(rig.clock.waits, 20);  // slept, never spun
    // The sysop's keys wait in order for whoever reads the keyboard next.
    std::string keys;
    for (std::string k; !(k = rig.keys.ReadKey()).empty();) keys += k;
    EXPECT_EQ(keys, "123");
  }
  platform::ResetSignalFlags();
}

// Closing the line lets what is queued go first.
TEST(Serial, CloseDrainsTheQueue) {
  fakes::Rig rig;
  rig.line.HoldUntil(3000);
  ComSendString(rig.s, "last screen");
  EXPECT_EQ(rig.line.Queued(), 11u);  // taken at once: the door goes on
  EXPECT_EQ(rig.clock.Millis(), 0);
  ComClose(rig.s);
  EXPECT_EQ(rig.line.sent, "last screen");
  EXPECT_EQ(rig.clock.Millis(), 3000);
  EXPECT_EQ(rig.line.closes, 1);
}

// Characters the line's translation dropped are noted in LINTEL.ERR, once
// a visit however many there are.
TEST(ComCharReady, ADroppedCharacterIsNotedOnce) {
  ScratchDir dir;
  fakes::Rig rig;
  EXPECT_EQ(ComCharReady(rig.s), 0);
  EXPECT_FALSE(ScratchDir::Has("LINTEL.ERR"));
  rig.line.dropped = 1;
  rig.line.Type("a");
  EXPECT_EQ(ComCharReady(rig.s), 1);
  rig.line.dropped = 3;
  EXPECT_EQ(ComReadChar(rig.s), 'a');
  EXPECT_EQ(ComCharReady(rig.s), 0);
  const std::string log = ScratchDir::Get("LINTEL.ERR");
  EXPECT_EQ(log.find("Lintel: a character the caller typed has no CP437 form"), 0u) << log;
  EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
}

}  // namespace
