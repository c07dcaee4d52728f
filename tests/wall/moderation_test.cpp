// The word filter in whole visits: a caller's line that holds a filtered
// word is kept off the wall with a word to the caller and a line in the
// filter log, and a filter that cannot be read lets lines through and says
// so to the sysop.
#include "wall/moderation/moderation.h"

#include <gtest/gtest.h>

#include <string>

#include "visit_support.h"

namespace {

class FilterVisit : public VisitTest {
 protected:
  void Configure(const std::string& filter = "filter.txt") {
    ScratchDir::Put("SCRAWL.INI", "filter = " + filter + "\nfilter_log = filtered.log\n");
    ScratchDir::Put("filter.txt", "# kept off\ndarn\nbad word\n");
  }
  int AddVisit(const std::string& line, bool refused) {
    AnswerProbe();
    if (refused) {
      Keys({"\r", "y", line + "\r", "\r", "n", "\r"});
    } else {
      Keys({"\r", "y", line + "\r", "n", "\r"});
    }
    return Visit();
  }
};

TEST_F(FilterVisit, AFilteredLineIsKeptOffAndTheVisitGoesOn) {
  Configure();
  // Colour codes split the word; the visible text holds it.
  EXPECT_EQ(AddVisit("Oh {da{r@n@ it", true), 0);
  EXPECT_EQ(ScratchDir::Get("SCRAWL.DTA"), sampleWall);
  EXPECT_FALSE(ScratchDir::Has("BULL.BLT"));
  EXPECT_FALSE(ScratchDir::Has("LINTEL.ERR"));
  const std::string& sent = rig.line.sent;
  size_t told = sent.find(";17f\x1b[1;31;40mSorry, that line cannot be added to the wall.");
  ASSERT_NE(told, std::string::npos);
  EXPECT_NE(sent.find("Would you like to view the wall", told), std::string::npos);
  EXPECT_EQ(ScratchDir::Get("filtered.log"),
            "2026-12-20 21:31:07 local (ROSIE): Oh {da{r@n@ it [darn]\r\n");
}

TEST_F(FilterVisit, LinesWithoutAFilteredWordAreAdded) {
  Configure();
  EXPECT_EQ(AddVisit("darned bad words", false), 0);
  EXPECT_EQ(wall::ReadWall(), RotatedSample(sampleWall, "darned bad words"));
  EXPECT_FALSE(ScratchDir::Has("filtered.log"));
  EXPECT_EQ(rig.line.sent.find("Sorry, that line"), std::string::npos);
}

TEST_F(FilterVisit, AFilterThatCannotBeReadLetsLinesThroughAndIsReported) {
  Configure("missing.txt");
  EXPECT_EQ(AddVisit("darn", false), 0);
  EXPECT_EQ(wall::ReadWall()[9], "darn");
  EXPECT_NE(ScratchDir::Get("LINTEL.ERR").find("Filter: missing.txt cannot be read"),
            std::string::npos);
}

}  // namespace
