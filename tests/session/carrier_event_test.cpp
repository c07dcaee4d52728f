// The carrier-loss event: armed, fired or posted once, and never re-entered.
#include "session/carrier_event.h"

#include <gtest/gtest.h>

#include "session/session.h"

namespace {

TEST(CarrierEvent, FiresOnlyWhenArmed) {
  session::Session s;
  int runs = 0;
  s.CarrierLoss.Fire(s);  // nothing installed: nothing happens
  s.CarrierLoss.Install([&](session::Session&) { ++runs; });
  EXPECT_TRUE(s.CarrierLoss.Armed());
  s.CarrierLoss.Disarm();
  s.CarrierLoss.Fire(s);
  EXPECT_EQ(runs, 0);
  s.CarrierLoss.Arm();
  s.CarrierLoss.Fire(s);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(s.CarrierLoss.Armed());
}

// A handler that arms the event again and fires it from inside itself (as
// an ending that sends on the dead line would) runs once; the event stays
// spent afterwards.
TEST(CarrierEvent, TheHandlerNeverComesBackIn) {
  session::Session s;
  int runs = 0;
  s.CarrierLoss.Install([&](session::Session& x) {
    ++runs;
    x.CarrierLoss.Arm();
    x.CarrierLoss.Fire(x);
  });
  s.CarrierLoss.Fire(s);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(s.CarrierLoss.Armed());
  s.CarrierLoss.Arm();
  s.CarrierLoss.Fire(s);
  EXPECT_EQ(runs, 1);
}

// A posted loss runs nothing: it waits, once, for the loop to take it; an
// event that is not armed (or has no handler to stand for) posts nothing.
TEST(CarrierEvent, APostedLossWaitsToBeTakenOnce) {
  session::Session bare;
  bare.CarrierLoss.Arm();
  bare.CarrierLoss.Post();  // nothing installed
  EXPECT_FALSE(bare.CarrierLoss.Take());
  session::Session s;
  int runs = 0;
  s.CarrierLoss.Install([&](session::Session&) { ++runs; });
  s.CarrierLoss.Disarm();
  s.CarrierLoss.Post();
  EXPECT_FALSE(s.CarrierLoss.Take());
  s.CarrierLoss.Arm();
  s.CarrierLoss.Post();
  EXPECT_FALSE(s.CarrierLoss.Armed());
  s.CarrierLoss.Fire(s);  // spent by the post
  EXPECT_TRUE(s.CarrierLoss.Take());
  EXPECT_FALSE(s.CarrierLoss.Take());
  EXPECT_EQ(runs, 0);
}

}  // namespace
