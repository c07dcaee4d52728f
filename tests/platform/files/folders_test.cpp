// Giving an installation to its user by descriptor, following no link;
// making its folders; finding users and groups.
#include "platform/files/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files/accounts.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs the folder and account calls on real files in a scratch directory and reads owners and
// modes back with lstat, so a link is judged as itself rather than by its target. GiveFolder and
// MakeFolder answer with an empty string on success and a message otherwise. The fixture builds a
// fresh tree and picks the receiving account before each of its tests.
struct stat StatOf(const char* path) {
  struct stat st {};
  EXPECT_EQ(lstat(path, &st), 0) << path;
  return st;
}

// Root gives to nobody; anyone else can only give to themselves, which
// still shows what is refused.
platform::Account Receiver() {
  std::string why;
  auto a = platform::FindAccount(geteuid() == 0 ? "nobody" : std::to_string(geteuid()), why);
  EXPECT_TRUE(a) << why;
  return *a;
}

class GiveFolderTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  platform::Account to = Receiver();

  void SetUp() override {
    fs::create_directories("bbs/tools");
    ScratchDir::Put("bbs/SCRAWL.DTA", "wall");
    ScratchDir::Put("bbs/tools/make_art.py", "art");
    ScratchDir::Put("outside", "not the installation's");
  }
};

TEST_F(GiveFolderTest, GivesTheFolderAndEachFileOnTheWay) {
  // Two names are given but four paths change owner: bbs itself and bbs/tools, which lies on the
  // way to make_art.py. The slash after bbs is accepted.
  ASSERT_EQ(platform::GiveFolder("bbs/", {"SCRAWL.DTA", "tools/make_art.py"}, to.uid, to.gid), "");
  for (const char* path : {"bbs", "bbs/SCRAWL.DTA", "bbs/tools", "bbs/tools/make_art.py"}) {
    EXPECT_EQ(StatOf(path).st_uid, to.uid) << path;
    EXPECT_EQ(StatOf(path).st_gid, to.gid) << path;
  }
}

TEST_F(GiveFolderTest, ALinkInThePlaceOfTheFolderOrAFileIsNeverFollowed) {
  const struct stat before = StatOf("outside");
  fs::create_directory_symlink("bbs", "linked");
  // bbs is still whole here, so the link named as the folder is the only reason to refuse.
  EXPECT_EQ(platform::GiveFolder("linked", {"SCRAWL.DTA"}, to.uid, to.gid),
            "linked: is a symbolic link, which is not followed");
  fs::remove("bbs/SCRAWL.DTA");
  fs::create_symlink("../outside", "bbs/SCRAWL.DTA");
  fs::remove_all("bbs/tools");
  // The target counts from bbs, so tools leads to the scratch directory itself and tools/outside
  // would reach the file beside bbs. The refusal names the link on the way, not the last part.
  fs::create_directory_symlink("..", "bbs/tools");
  EXPECT_EQ(platform::GiveFolder("bbs", {"SCRAWL.DTA"}, to.uid, to.gid),
            "bbs/SCRAWL.DTA: is a symbolic link, which is not followed");
  EXPECT_EQ(platform::GiveFolder("bbs", {"tools/outside"}, to.uid, to.gid),
            "bbs/tools: is a symbolic link, which is not followed");
  EXPECT_EQ(StatOf("outside").st_uid, before.st_uid);
  EXPECT_EQ(StatOf("outside").st_gid, before.st_gid);
  EXPECT_EQ(StatOf(".").st_uid, geteuid());
}

TEST(MakeFolder, MakesItClosedThenGivesItsModeOnlyWhenNew) {
  ScratchDir dir;
  bool made = false;
  ASSERT_EQ(platform::MakeFolder("ftn/msgs/", getuid(), getgid(), 02770, made), "");
  EXPECT_TRUE(made);
  // The exact mode has to survive the umask: under 022 a plain mkdir with 02770 would lose the
  // group's write bit.
  EXPECT_EQ(StatOf("ftn/msgs").st_mode & 07777, 02770u);
  chmod("ftn/msgs", 0755);
  ASSERT_EQ(platform::MakeFolder("ftn/msgs", getuid(), getgid(), 02770, made), "");
  // made was true from the first call, so the second must write false itself; the 0755 set in
  // between stays.
  EXPECT_FALSE(made);
  EXPECT_EQ(StatOf("ftn/msgs").st_mode & 07777, 0755u);
  ScratchDir::Put("file", "");
  EXPECT_NE(platform::MakeFolder("file/msgs", getuid(), getgid(), 02770, made), "");
}

TEST(MakeFolderOf, MakesOnlyTheLastMissingFolder) {
  ScratchDir dir;
  platform::MakeFolderOf("www/wall.html");
  EXPECT_TRUE(fs::is_directory("www"));
  platform::MakeFolderOf("WWW/wall.json");  // found in any case
  EXPECT_FALSE(fs::exists("WWW"));
  // Both pub and pub/data are missing, and making one folder would not be enough, so neither is
  // made.
  platform::MakeFolderOf("pub/data/wall.json");
  EXPECT_FALSE(fs::exists("pub"));
  platform::MakeFolderOf("wall.html");
}

TEST(FindAccount, UsersAndGroupsByNameOrNumber) {
  struct {
    const char* given;
    bool found;
    unsigned uid, gid;
    const char* why;
  } cases[] = {
      {"root", true, 0, 0, ""},
      {"0", true, 0, 0, ""},
      {"root:65534", true, 0, 65534, ""},
      {"root:4321", true, 0, 4321, ""},  // a group number with no name
      {"no-such-user-here", false, 0, 0, "no user \"no-such-user-here\" on this system"},
      {"root:no-such-group", false, 0, 0, "no group \"no-such-group\" on this system"},
      {"", false, 0, 0, "no user \"\" on this system"},
      {"root:", false, 0, 0, "no group \"\" on this system"},
  };
  for (const auto& c : cases) {
    std::string why;
    auto a = platform::FindAccount(c.given, why);
    ASSERT_EQ(a.has_value(), c.found) << c.given;
    EXPECT_EQ(why, c.why) << c.given;
    if (!a) continue;
    EXPECT_EQ(a->uid, c.uid) << c.given;
    EXPECT_EQ(a->gid, c.gid) << c.given;
    // Holds for "0" too: a number is turned back into the user's name.
    EXPECT_EQ(a->user, "root");
  }
}

}  // namespace
