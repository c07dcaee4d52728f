// Who owns what the door writes: files made anew take the model's owner,
// group and mode whatever the umask, replaced files keep their own; root
// follows a link only where its owner could reach the file; root's
// commands give root up for the installation's owner.
#include "platform/files/ownership.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/base/errors.h"
#include "platform/files/files.h"
#include "platform/files/folders.h"
#include "support/scratch_dir.h"

namespace {

constexpr unsigned kNobody = 65534;

struct Rights {
  unsigned uid, gid, mode;
  bool operator==(const Rights&) const = default;
};

Rights RightsOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return {st.st_uid, st.st_gid, static_cast<unsigned>(st.st_mode & 07777)};
}

// The model for the files made while it lives, as the door sets it.
struct Model {
  explicit Model(const std::string& name) { platform::SetNewFileModel(name); }
  ~Model() { platform::SetNewFileModel(""); }
};

class Ownership : public ::testing::Test {
 protected:
  void SetUp() override {
    ScratchDir::Put("SCRAWL.DTA", "wall");
    ASSERT_EQ(chmod("SCRAWL.DTA", 0660), 0);
    if (root) {
      ASSERT_EQ(chown("SCRAWL.DTA", kNobody, kNobody), 0);
    }
    mask_ = umask(077);  // a host's: files made would be 0600
  }
  void TearDown() override { umask(mask_); }
  const bool root = geteuid() == 0;
  // The owner a new file gets: the model's where the process may give it.
  const unsigned owner = root ? kNobody : geteuid();
  const unsigned group = root ? kNobody : getegid();
  ScratchDir dir;
  Model model{"SCRAWL.DTA"};
  mode_t mask_ = 0;
};

TEST_F(Ownership, NewFilesTakeTheModelsOwnerAndModeWhateverTheUmask) {
  platform::ReplaceFile("SCRAWL.SRC", "private");
  platform::StagedFile bulletin = platform::StageFile("BULL.BLT", "shown", 0644);
  platform::PutInPlace(bulletin);
  platform::AppendFile("SCRAWL.LOG", "line\n");
  platform::MakeFolderOf("www/wall.html");
  EXPECT_EQ(RightsOf("SCRAWL.SRC"), (Rights{owner, group, 0660}));
  EXPECT_EQ(RightsOf("BULL.BLT"), (Rights{owner, group, 0644}));
  EXPECT_EQ(RightsOf("SCRAWL.LOG"), (Rights{owner, group, 0660}));
  EXPECT_EQ(RightsOf("www"), (Rights{owner, group, 0755}));
  // Never a set-id or execute bit from the model.
  ASSERT_EQ(chmod("SCRAWL.DTA", 02775), 0);
  platform::ReplaceFile("SCRAWL.OUT", "spool");
  EXPECT_EQ(RightsOf("SCRAWL.OUT").mode, 0664u);
}

TEST_F(Ownership, AReplacedFileKeepsItsOwnAndNoModelMeansTheUmask) {
  ScratchDir::Put("BULLG.BLT", "old");
  ASSERT_EQ(chmod("BULLG.BLT", 0604), 0);
  if (root) {
    ASSERT_EQ(chown("BULLG.BLT", 1234, 5678), 0);
  }
  Rights had = RightsOf("BULLG.BLT");
  platform::StagedFile f = platform::StageFile("BULLG.BLT", "new", 0644);
  platform::PutInPlace(f);
  EXPECT_EQ(RightsOf("BULLG.BLT"), had);
  platform::SetNewFileModel("");
  platform::ReplaceFile("NEW.TXT", "x");
  EXPECT_EQ(RightsOf("NEW.TXT"), (Rights{geteuid(), getegid(), 0600}));
}

// Run by root, a link is followed only where its owner is root or owns the
// file it leads to; else the read or write is refused naming the link, and
// the file stays as it was. A host's file (the drop file) is written
// through any.
TEST_F(Ownership, RootFollowsALinkOnlyWhereItsOwnerCouldReachTheFile) {
  if (!root) GTEST_SKIP() << "the rule is root's";
  struct Case {
    unsigned linkOwner, fileOwner;
    bool followed;
  } cases[] = {
      {0, kNobody, true}, {kNobody, kNobody, true}, {kNobody, 0, false}, {1234, kNobody, false}};
  for (const Case& c : cases) {
    ScratchDir::Put("target", "root's");
    ASSERT_EQ(chown("target", c.fileOwner, c.fileOwner), 0);
    std::filesystem::remove("BULL.BLT");
    ASSERT_EQ(symlink((dir.Path() / "target").c_str(), "BULL.BLT"), 0);
    ASSERT_EQ(lchown("BULL.BLT", c.linkOwner, c.linkOwner), 0);
    std::optional<platform::RunError> failed =
        platform::Trap(0, [] { platform::ReplaceFile("BULL.BLT", "bulletin"); });
    EXPECT_EQ(!failed, c.followed) << c.linkOwner << " " << c.fileOwner;
    std::optional<platform::RunError> unread =
        platform::Trap(0, [] { (void)platform::ReadOwnFile("BULL.BLT"); });
    EXPECT_EQ(!unread, c.followed);
    // Judged by a file of root's that a use reached instead (the link
    // changed between the look and the use), only root's own link passes.
    EXPECT_EQ(platform::LinkRefusal("BULL.BLT", 0).empty(), c.linkOwner == 0);
    EXPECT_EQ(ScratchDir::Get("target"), c.followed ? "bulletin" : "root's");
    if (failed) {
      EXPECT_EQ(failed->path, (dir.Path() / "BULL.BLT").string());
      EXPECT_NE(platform::Describe(*failed).find("symbolic link of user"), std::string::npos);
      EXPECT_NE(platform::Trap(0, [] { platform::AppendFile("BULL.BLT", "x"); }), std::nullopt);
      platform::ReplaceOrRewriteFile("BULL.BLT", "drop file");
      EXPECT_EQ(ScratchDir::Get("target"), "drop file");
    }
  }
  // A root's link on the way does not make a planted one behind it good.
  ScratchDir::Put("target", "root's");
  ASSERT_EQ(chown("target", 0, 0), 0);
  std::filesystem::remove("BULL.BLT");
  ASSERT_EQ(symlink("target", "planted"), 0);
  ASSERT_EQ(lchown("planted", kNobody, kNobody), 0);
  ASSERT_EQ(symlink("planted", "BULL.BLT"), 0);
  EXPECT_NE(platform::Trap(0, [] { platform::ReplaceFile("BULL.BLT", "x"); }), std::nullopt);
  EXPECT_EQ(ScratchDir::Get("target"), "root's");
}

// In a child, as root gives itself up for good: what it became, as an exit
// status (0 when all holds).
int BecomeIn(const std::string& name, const std::string& rootsFile) {
  pid_t pid = fork();
  if (pid == 0) {
    if (!platform::BecomeOwnerOf(name).empty()) _exit(1);
    gid_t groups[4];
    bool nobody = getuid() == kNobody && geteuid() == kNobody && getgid() == kNobody &&
                  getgroups(4, groups) == 1 && groups[0] == kNobody;
    if (!nobody) _exit(2);
    if (open(rootsFile.c_str(), O_RDONLY) >= 0) _exit(3);
    _exit(setuid(0) == 0 ? 4 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Ownership, RootBecomesTheOwnerOfTheWallForGood) {
  if (!root) {
    EXPECT_EQ(platform::BecomeOwnerOf("SCRAWL.DTA"), "");  // nothing to give up
    GTEST_SKIP() << "only root gives root up";
  }
  ScratchDir::Put("secret", "root's");
  ASSERT_EQ(chmod("secret", 0600), 0);
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  EXPECT_EQ(BecomeIn("scrawl.dta", (dir.Path() / "secret").string()), 0);
  std::string missing = platform::BecomeOwnerOf("NOSUCH.DTA");
  EXPECT_NE(missing.find((dir.Path() / "NOSUCH.DTA").string() + ": No such file"),
            std::string::npos)
      << missing;
  // A planted link to root's wall does not keep root.
  ASSERT_EQ(symlink("secret", "LINKED.DTA"), 0);
  ASSERT_EQ(lchown("LINKED.DTA", kNobody, kNobody), 0);
  EXPECT_NE(platform::BecomeOwnerOf("LINKED.DTA").find("symbolic link of user"), std::string::npos);
  // Root's own wall: root stays root.
  ASSERT_EQ(chown("SCRAWL.DTA", 0, 0), 0);
  EXPECT_EQ(platform::BecomeOwnerOf("SCRAWL.DTA"), "");
  EXPECT_EQ(geteuid(), 0u);
}

}  // namespace
