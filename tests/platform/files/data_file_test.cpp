// The data file: what each call gives back, and its record lock against
// another process.
#include "platform/files/data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/held_lock.h"
#include "support/scratch_dir.h"

namespace {

using platform::DataFile;

TEST(DataFile, OpensOnlyRegularFiles) {
  ScratchDir dir;
  DataFile f;
  EXPECT_EQ(f.Open("missing", false, false), ENOENT);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_FALSE(DataFile::Exists("missing"));
  ASSERT_EQ(mkfifo("fifo", 0666), 0);
  EXPECT_EQ(f.Open("fifo", true, true), DataFile::kNotRegular);  // and does not wait
  EXPECT_EQ(f.NotAFile(), "is a FIFO, not a file");
  ASSERT_EQ(mkdir("dir", 0777), 0);
  EXPECT_EQ(f.Open("dir", false, false), DataFile::kNotRegular);
  EXPECT_EQ(f.NotAFile(), "is a directory, not a file");
  EXPECT_EQ(f.Open("new", true, true), 0);
  EXPECT_TRUE(f.IsOpen());
  EXPECT_TRUE(DataFile::Exists("new"));
}

// A dangling link is refused, never followed to make its target; a link to
// a file is followed.
TEST(DataFile, MakesNothingThroughALink) {
  ScratchDir dir;
  ASSERT_EQ(symlink("target", "link"), 0);
  DataFile f;
  EXPECT_EQ(f.Open("link", true, true), DataFile::kNotRegular);
  EXPECT_EQ(f.NotAFile(), "is a dangling symbolic link");
  EXPECT_FALSE(ScratchDir::Has("target"));
  ScratchDir::Put("target", "data");
  ASSERT_EQ(f.Open("link", true, true), 0);
  std::string got;
  EXPECT_EQ(f.ReadAt(0, 4, got), 0);
  EXPECT_EQ(got, "data");
}

TEST(DataFile, PositionedReadsAndWrites) {
  ScratchDir dir;
  DataFile f;
  ASSERT_EQ(f.Open("data", true, true), 0);
  EXPECT_EQ(f.WriteAt(4, "tail"), 0);
  EXPECT_EQ(f.WriteAt(0, "head"), 0);
  uint64_t size = 0;
  EXPECT_EQ(f.Size(size), 0);
  EXPECT_EQ(size, 8u);
  std::string got;
  EXPECT_EQ(f.ReadAt(2, 100, got), 0);
  EXPECT_EQ(got, "adtail");  // fewer at the end of the file
  EXPECT_EQ(f.Truncate(3), 0);
  EXPECT_EQ(f.ReadAt(0, 8, got), 0);
  EXPECT_EQ(got, "hea");

  DataFile readOnly;
  ASSERT_EQ(readOnly.Open("data", false, false), 0);
  EXPECT_EQ(readOnly.WriteAt(0, "x"), EBADF);
}

TEST(DataFile, LocksAByteRangeWithoutWaiting) {
  ScratchDir dir;
  ScratchDir::Put("base", "0123456789");
  HeldLock other("base", 1);  // the first byte, from another process
  ASSERT_TRUE(other.held);
  DataFile f;
  ASSERT_EQ(f.Open("base", true, false), 0);
  EXPECT_EQ(f.TryLock(0, 1), EAGAIN);
  EXPECT_EQ(f.TryLock(5, 1), 0);  // another byte is free
  other.Release();
  EXPECT_EQ(f.TryLock(0, 1), 0);
}

}  // namespace
