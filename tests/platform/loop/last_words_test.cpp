// The door's last words: failure lines on standard error, written, held
// for the sysop's terminal or left out for the caller's line; and the last
// screen as text.
#include "platform/loop/last_words.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

using screen::Col;
using screen::Row;

namespace {

// Standard error redirected into a pipe for the test's lifetime.
class StderrPipe {
 public:
  StderrPipe() {
    EXPECT_EQ(pipe(fds_), 0);
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    saved_ = dup(2);
    dup2(fds_[1], 2);
  }
  ~StderrPipe() {
    dup2(saved_, 2);
    close(saved_);
    close(fds_[0]);
    close(fds_[1]);
    platform::SetStderrUse(platform::StderrUse::kWrite);
  }
  std::string Read() {
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(fds_[0], buf, sizeof buf)) > 0;)
      out.append(buf, static_cast<size_t>(n));
    return out;
  }
  int WriteEnd() const { return fds_[1]; }

 private:
  int fds_[2] = {-1, -1};
  int saved_ = -1;
};

TEST(LastWords, StderrLinesAreWrittenHeldOrLeftOut) {
  StderrPipe err;
  platform::NoteOnStderr("at once");
  EXPECT_EQ(err.Read(), "at once\n");

  platform::SetStderrUse(platform::StderrUse::kHold);
  platform::NoteOnStderr("held one");
  platform::NoteOnStderr("held two");
  EXPECT_EQ(err.Read(), "");
  platform::FlushHeldStderr();
  EXPECT_EQ(err.Read(), "held one\nheld two\n");
  platform::FlushHeldStderr();  // once only
  EXPECT_EQ(err.Read(), "");

  platform::SetStderrUse(platform::StderrUse::kNever);
  platform::NoteOnStderr("never");
  platform::FlushHeldStderr();
  EXPECT_EQ(err.Read(), "");

  // Standard error that is the caller's line itself.
  platform::SetStderrUse(platform::StderrUse::kWrite);
  platform::NoteOnStderr("to the caller", err.WriteEnd());
  EXPECT_EQ(err.Read(), "");
}

TEST(LastWords, ScreenTextEndsAtItsLastShownRow) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  screen::Screen blank;
  platform::LeaveScreenText(fds[1], blank);  // nothing shown, nothing written
  screen::Screen screen;
  screen.Locate(Row(3), Col(5));
  screen.Print("Returning you to DOS");
  screen.Locate(Row(1), Col(1));
  screen.Print("\xC9\xCD");  // box corners, as the sysop saw them
  platform::LeaveScreenText(fds[1], screen);
  close(fds[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  EXPECT_EQ(out, "\u2554\u2550\n\n    Returning you to DOS\n");
}

}  // namespace
