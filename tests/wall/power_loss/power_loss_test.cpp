// A power loss at any moment of a commit: the folder is rebuilt as the
// disk would hold it just before each flush, rename or unlink of a commit
// (the data of files not yet flushed lost), every leftover aged as after
// a reboot, and the next visit's start run. Every state must have
// SCRAWL.DTA whole, the bulletins and the sources agreeing with it, every
// line handed over before on the wall once, the holder's own at most
// once and after them; and the wall must take a line again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "ibol/ftn.h"
#include "platform/files/ini.h"
#include "platform/files/parcels.h"
#include "recorder.h"
#include "support/rig.h"
#include "support/scratch_dir.h"
#include "wall/store/bulletins.h"
#include "wall/store/store.h"
#include "wall/store/store_files.h"

namespace {

using wall::Change;

wall::NewLine Local(const std::string& text) {
  return {text, wall::kLocalSource, {}, std::nullopt};
}

// The newest lines of the wall, joined by "|", from the first of "A"
// (the first handed over) on; "" when there is no "A".
std::string FromTheFirstHandedOver(const wall::WallLines& w) {
  auto a = std::find(w.begin(), w.end(), "A");
  std::string out;
  for (auto it = a; it != w.end(); ++it) out += (out.empty() ? "" : "|") + *it;
  return out;
}

// What the next visit's start must leave, whatever the moment of the loss.
void ExpectAWholeWall(fakes::Rig& rig, const std::string& where) {
  SCOPED_TRACE(where);
  wall::HealStore(rig.s);
  wall::WallLines w;
  ASSERT_NO_THROW(w = wall::ReadWall()) << "SCRAWL.DTA is not a whole wall";
  ASSERT_EQ(ScratchDir::Get("SCRAWL.DTA"), wall::WallText(w));
  std::string newest = FromTheFirstHandedOver(w);
  EXPECT_TRUE(newest == "A|B|C" || newest == "A|B|C|mine") << newest;
  wall::Bulletins b = wall::BuildBulletins(w);
  wall::WallState st;
  st.lines = w;
  st.sources = wall::ReadSources(w);
  const std::pair<const char*, std::string> made[] = {{"BULLG.BLT", b.ansi},
                                                      {"BULL.BLT", b.plain},
                                                      {"BULL@.BLT", b.atCodes},
                                                      {"BULLR.BLT", b.rip},
                                                      {"SCRAWL.SRC", wall::SourcesText(st)}};
  for (const auto& [name, bytes] : made)
    EXPECT_TRUE(ScratchDir::Get(name) == bytes) << name << " does not agree with SCRAWL.DTA";
  auto a = std::find(w.begin(), w.end(), "A");
  if (a != w.end()) {
    EXPECT_EQ(st.sources[static_cast<size_t>(a - w.begin())], "21:1/5");
  }
  EXPECT_FALSE(ScratchDir::Has("SCRAWL.JNL"));
  // The wall takes a line again, and keeps every line once.
  wall::Commit(rig.s, Change::Add(Local("next")));
  w = wall::ReadWall();
  EXPECT_EQ(w[9], "next");
  EXPECT_EQ(std::count(w.begin(), w.end(), "A"), 1);
  EXPECT_EQ(std::count(w.begin(), w.end(), "mine"), newest == "A|B|C|mine" ? 1 : 0);
  // A post is spooled with its line, or not at all.
  size_t spooled = wall::ReadSpool().size();
  EXPECT_EQ(spooled, newest == "A|B|C|mine" ? 1u : 0u);
}

TEST(PowerLoss, EveryMomentOfACommitLeavesAWholeWall) {
  ScratchDir dir;
  fakes::Rig rig;
  ScratchDir::Put("SCRAWL.DTA", WallFile("L"));
  // Every file of the table: the inter-board wall's and the web files too.
  ScratchDir::Put("SCRAWL.INI",
                  "ibol_jam = msgs/fsx_dat\nibol_address = 21:1/100\nibol_source = Test\n"
                  "web_page = wall.html\nweb_json = wall.json\n");
  rig.s.Ini = platform::LoadIni("SCRAWL.INI");
  wall::Commit(rig.s, Change::Add(Local("L11")));
  // Three lines handed over by nodes gone since: A and B waiting, C taken
  // by a holder killed before it stored it.
  const std::string box = wall::kHandOverBox;
  platform::PutParcel(
      wall::StoreDir(), box,
      wall::ChangeText(Change::Import({{"A", "21:1/5", "21:1/5 1", std::nullopt}})));
  platform::PutParcel(wall::StoreDir(), box, wall::ChangeText(Change::Add(Local("B"))));
  platform::PutParcel(wall::StoreDir(), box, wall::ChangeText(Change::Add(Local("C"))));
  std::vector<platform::Parcel> taken = platform::TakeParcels(wall::StoreDir(), box);
  platform::ReturnParcel(taken[0]);
  platform::ReturnParcel(taken[1]);

  power_loss::Start(dir.Path().string());
  wall::Commit(
      rig.s,
      Change::Add({"mine", "local", {}, wall::PostOf{1, "21:1/100", "Sam", "Test", "mine"}}));
  power_loss::Recording rec = power_loss::Stop();
  ASSERT_EQ(FromTheFirstHandedOver(wall::ReadWall()), "A|B|C|mine");

  size_t states = 0;
  for (const auto& [names, pictures] : rec.pictures) {
    for (size_t i = 0; i < pictures.size(); ++i) {
      power_loss::Restore(pictures[i].folder, 300);
      ExpectAWholeWall(
          rig, (names == power_loss::Names::kNamesAtOnce ? "names at once, "
                                                         : "names at the folder's flush, ") +
                   std::to_string(i) + " before " + pictures[i].before);
      ++states;
    }
    // The last state is the commit done: the holder's line is there.
    power_loss::Restore(pictures.back().folder, 300);
    wall::HealStore(rig.s);
    EXPECT_EQ(FromTheFirstHandedOver(wall::ReadWall()), "A|B|C|mine");
  }
  EXPECT_GT(states, 20u);
  std::printf("power loss: %zu states; the commit's files took %lld bytes above the wall's own\n",
              states, static_cast<long long>(rec.peakExtraBytes));
}

}  // namespace
