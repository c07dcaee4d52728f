// The four bulletins, byte for byte against golden files written from the
// bulletin layouts, and the two ways a caller's text is made safe.
#include "wall/store/bulletins.h"

#include <gtest/gtest.h>

#include <string>

#include "support/rig.h"
#include "support/scratch_dir.h"
#include "wall/store/store.h"

namespace {

using wall::WallLines;

std::string Golden(const std::string& wallCase, const std::string& file) {
  return ScratchDir::Get(std::filesystem::path(SCRAWL_SOURCE_DIR) / "tests/wall/golden" / wallCase /
                         file);
}

void ExpectGolden(const std::string& wallCase, const wall::Bulletins& b) {
  EXPECT_EQ(b.ansi, Golden(wallCase, "BULLG.BLT"));
  EXPECT_EQ(b.plain, Golden(wallCase, "BULL.BLT"));
  EXPECT_EQ(b.atCodes, Golden(wallCase, "BULL@.BLT"));
  EXPECT_EQ(b.rip, Golden(wallCase, "BULLR.BLT"));
}

TEST(Bulletins, WallA2ToBMatchesTheGoldenFiles) {
  WallLines wall{"A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "A10", "B"};
  ExpectGolden("sample", wall::BuildBulletins(wall));
}

// Empty lines, "@" texts and colour codes pass unchanged; host action
// macros are defused in the text bulletins; RIPscrip characters escaped
// and a button field separator broken.
TEST(Bulletins, MixedWallMatchesTheGoldenFiles) {
  WallLines wall{"",
                 "Meet me @ the arcade",
                 "@0E@yellow@07@ and ^red^ codes",
                 "@HANGUP@",
                 "@include:c:\\autoexec.bat@ try",
                 "pipes | and bangs ! and <>^M here",
                 "type@ then @Exec_Xtrn:5@@type",
                 "@USER@ says hi, @MENUX@ stays \x82",
                 "trailing backslash \\ and @include:x",
                 ""};
  wall::Bulletins b = wall::BuildBulletins(wall);
  ExpectGolden("mixed", b);
  // The empty new line: nothing after the colour, nothing between the <>.
  EXPECT_NE(b.plain.find("\r\n \r\n" + std::string(1, '\xDA')), std::string::npos);
  EXPECT_NE(b.ansi.find(" \x1b[0;1;32m\r\n"), std::string::npos);
  EXPECT_NE(b.rip.find("!|1U0G7SHC880000<><>\r\n"), std::string::npos);
}

// A commit of the line B onto the wall A1 to A10 replaces the four files.
TEST(Bulletins, ACommitReplacesTheFourFiles) {
  ScratchDir dir;
  ScratchDir::Put("SCRAWL.DTA", WallFile("A"));
  ScratchDir::Put("bull.blt", "old lower-case bulletin");
  fakes::Rig rig;
  wall::Commit(rig.s, wall::Change::Add({"B", wall::kLocalSource, {}, std::nullopt}));
  WallLines wall{"A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "A10", "B"};
  wall::Bulletins b = wall::BuildBulletins(wall);
  EXPECT_EQ(ScratchDir::Get("BULLG.BLT"), b.ansi);
  EXPECT_EQ(ScratchDir::Get("bull.blt"), b.plain);  // the existing file is the one rewritten
  EXPECT_FALSE(ScratchDir::Has("BULL.BLT"));
  EXPECT_EQ(ScratchDir::Get("BULL@.BLT"), b.atCodes);
  EXPECT_EQ(ScratchDir::Get("BULLR.BLT"), b.rip);
}

TEST(Bulletins, DefuseMacrosTouchesOnlyActionMacros) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"@hangup@", "@ hangup@"},
      {"@Menu:MAIN@ @type:news@", "@ Menu:MAIN@ @ type:news@"},
      {"@EXEC:@", "@ EXEC:@"},
      {"@HANGUP@HANGUP@", "@ HANGUP@ HANGUP@"},  // a closing "@" may open the next
      {"@@INCLUDE:a b@", "@@ INCLUDE:a b@"},
      {"@HANGUP", "@HANGUP"},  // never closed
      {"@INCLUDE:file", "@INCLUDE:file"},
      {"@HANGUPS@ @EXECUTE@ @ HANGUP@", "@HANGUPS@ @EXECUTE@ @ HANGUP@"},
      {"@USER@ @0E@hi@07@ @CLS@", "@USER@ @0E@hi@07@ @CLS@"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(wall::DefuseMacros(c.in), c.out) << c.in;
}

// Reserved characters get a backslash; a "<>" that would end the label
// and start a host command for the click is broken with a blank.
TEST(Bulletins, RipEscapeKeepsTheCallersTextInsideTheLabel) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a|b!c\\d", "a\\|b\\!c\\\\d"},
      {"@HANGUP@ ^M < > x", "@HANGUP@ ^M < > x"},
      {"label<>^Mg^My^M", "label< >^Mg^My^M"},
      {"<<>><>", "<< >>< >"},
      {"<|>", "<\\|>"},
      {"x<", "x<"},
      {">y", ">y"},
  };
  for (const Case& c : cases) EXPECT_EQ(wall::RipEscape(c.in), c.out) << c.in;
}

}  // namespace
