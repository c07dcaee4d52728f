// The serial operations over the line, and the carrier-loss event.
#include "terminal/serial.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "support/rig.h"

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
  EXPECT_FALSE(rig.line.carrierEvent);
  ComSendString(rig.s, "again");
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(rig.line.sent, "");
}

TEST_F(CarrierTest, CharReadyNoticesTheLossToo) {
  EXPECT_EQ(ComCharReady(rig.s), 0);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(ComCarrierLost(rig.s), 1);
}

TEST_F(CarrierTest, AnEventRaisedWhileDisarmedHasNoEffect) {
  rig.s.CarrierLoss.Disarm();
  ComSendString(rig.s, "hello");
  EXPECT_EQ(handled, 0);
  EXPECT_FALSE(rig.line.carrierEvent);
  rig.s.CarrierLoss.Arm();  // armed again, e.g. after a re-open
  ServiceCarrierEvent(rig.s);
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
  ComOpen(rig.s, 2, 0, 8, 0, 0, 3);
  EXPECT_TRUE(rig.line.IsOpen());

  rig.line.Close();
  rig.line.openFails = true;
  try {
    ComOpen(rig.s, 2, 0, 8, 0, 0, 3);
    FAIL() << "no error";
  } catch (const platform::RunError& e) {
    EXPECT_EQ(e.code, platform::ErrorCode::kDeviceUnavailable);
  }
  rig.s.dev.line = nullptr;
  EXPECT_THROW(ComOpen(rig.s, 1, 0, 8, 0, 0, 3), platform::RunError);
}

}  // namespace
