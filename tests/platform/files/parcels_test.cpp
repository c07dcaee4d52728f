// Parcels handed between processes: who sent one, which stamps read back
// are taken for parcels, and a parcel set aside.
#include "platform/files/parcels.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// A sender is named only when its stamp says it runs here: the same boot
// and process-id namespace. Another container's process 1234, or a stamp
// that says nothing of its place, names no process of this one.
TEST(Parcels, OnlyASenderOfThisPlaceIsNamed) {
  ScratchDir dir;
  platform::Parcel mine = platform::PutParcel(".", "BOX", "mine");
  EXPECT_EQ(platform::ParcelSender(mine), getpid());
  std::string stamp = platform::ParcelStamp(mine);
  std::string time = stamp.substr(0, stamp.find('.'));
  ScratchDir::Put(".BOX.WAIT." + time + "1.1234.0123456789abcdef", "other place");
  ScratchDir::Put(".BOX.WAIT." + time + "2.1234", "no place");
  std::vector<int> senders = platform::WaitingSenders(".", "BOX");
  std::sort(senders.begin(), senders.end());
  EXPECT_EQ(senders, (std::vector<int>{0, 0, getpid()}));
}

// A stamp read back (from a journal, or a name in the box) is one only as
// PutParcel makes them, so it can name no path outside the box, and a
// file planted under another name is never taken.
TEST(Parcels, AStampReadBackNamesOnlyAParcel) {
  for (const char* bad : {"", "../../etc/passwd", "1/2", "12 34", "1.2.XYZ", "1\x1b[2J"}) {
    EXPECT_FALSE(platform::ParcelOfStamp("/d", "BOX", bad)) << bad;
    ScratchDir dir;
    ScratchDir::Put(std::string(".BOX.WAIT.") + bad, "planted");
    EXPECT_TRUE(platform::TakeParcels(".", "BOX").empty()) << bad;
  }
  std::optional<platform::Parcel> p = platform::ParcelOfStamp("/d", "BOX", "17.42.00ff");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->taken, "/d/.BOX.TAKE.17.42.00ff");
  EXPECT_EQ(p->waiting, "/d/.BOX.WAIT.17.42.00ff");
}

// A parcel set aside is kept under its own name and never taken again.
TEST(Parcels, AParcelSetAsideIsKeptAndNotTakenAgain) {
  ScratchDir dir;
  platform::PutParcel(".", "BOX", "bad");
  std::vector<platform::Parcel> taken = platform::TakeParcels(".", "BOX");
  ASSERT_EQ(taken.size(), 1u);
  std::string aside = platform::SetParcelAside(taken[0]);
  EXPECT_EQ(fs::path(aside).filename().string(), ".BOX.BAD." + platform::ParcelStamp(taken[0]));
  EXPECT_EQ(ScratchDir::Get(aside), "bad");
  EXPECT_TRUE(platform::TakeParcels(".", "BOX").empty());
  EXPECT_FALSE(platform::AnyParcels(".", "BOX"));
}

}  // namespace
