// The command's own options: which arguments are options, their output and
// exit status, and --init's copy that never overwrites.
#include "wall/commands/options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "platform/files/accounts.h"
#include "support/scratch_dir.h"
#include "wall/commands/init_host.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::optional<int> status;
  std::string out, err;
};

wall::InitRequest Into(const char* dir) {
  wall::InitRequest r;
  r.dir = dir;
  return r;
}

Outcome RunWith(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  Outcome o;
  o.status = wall::RunOptions(args, out, err);
  o.out = out.str();
  o.err = err.str();
  return o;
}

TEST(RunOptions, DoorCommandLinesRunAVisit) {
  for (auto args : std::vector<std::vector<std::string>>{
           {},
           {"SCRAWL.CFG"},
           {"SCRAWL.CFG", "/5"},
           {"LOCAL"},
           {"c:\\pcb\\scrawl.cfg", "%IRQ%"},
           {"SCRAWL.CFG", "-3"},  // only the first argument is an option
           {"SCRAWL.CFG", "--help"}}) {
    Outcome o = RunWith(args);
    EXPECT_FALSE(o.status.has_value()) << (args.empty() ? "" : args[0]);
    EXPECT_EQ(o.out + o.err, "");
  }
}

TEST(RunOptions, Options) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;  // a text the standard output holds, or "" for none
    const char* err;  // the same for standard error
  } cases[] = {
      {{"--help"}, 0, "usage: scrawl CONFIG [DROPFILE] [/IRQ]\n", ""},
      {{"-h"}, 0, "scrawl --init DIR", ""},
      {{"--version"}, 0, "Wall Scrawls 2.0\n", ""},
      {{"--bogus"}, 2, "", "scrawl: unknown option --bogus\nusage: scrawl"},
      {{"--init"}, 2, "", "--init takes one DIR, then the options below\nusage:"},
      {{"--init", "a", "b"}, 2, "", "usage:"},
      {{"--init", "a", "--user"}, 2, "", "scrawl: --user takes a value\nusage:"},
      {{"--init", "a", "--ibol-jam", "b"}, 2, "", "--ibol-jam and --ibol-address go together"},
      {{"--init", "a", "--ibol-jam", "b", "--ibol-address", "21:1"},
       2,
       "",
       "\"21:1\" is not an FTN address"},
      {{"--init", "a", "--tosser", "ftn"}, 2, "", "--tosser goes with --ibol-jam"},

  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    Outcome o = RunWith(c.args);
    ASSERT_TRUE(o.status.has_value());
    EXPECT_EQ(*o.status, c.status);
    if (*c.out)
      EXPECT_NE(o.out.find(c.out), std::string::npos) << o.out;
    else
      EXPECT_EQ(o.out, "");
    if (*c.err)
      EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    else
      EXPECT_EQ(o.err, "");
  }
}

TEST(FindSample, InstalledTreeFirstThenSourceTree) {
  ScratchDir dir;
  fs::create_directories("usr/bin");
  EXPECT_TRUE(wall::FindSample(dir.Path() / "usr/bin/scrawl").empty());
  fs::create_directories("sample");
  ScratchDir::Put("sample/SCRAWL.CFG", "x");
  fs::create_directories("usr/sample");
  ScratchDir::Put("usr/sample/SCRAWL.CFG", "x");
  EXPECT_EQ(wall::FindSample(dir.Path() / "usr/bin/scrawl"), dir.Path() / "usr/sample");
  fs::create_directories("usr/share/scrawl/sample");
  ScratchDir::Put("usr/share/scrawl/sample/SCRAWL.CFG", "x");
  EXPECT_EQ(wall::FindSample(dir.Path() / "usr/bin/scrawl"),
            dir.Path() / "usr/share/scrawl/sample");
}

TEST(InitInstallation, CopiesTheWholeSampleAndSaysWhatNext) {
  ScratchDir dir;
  std::ostringstream out, err;
  ASSERT_EQ(wall::InitInstallation(ScratchDir::SampleDir(), Into("new/bbs"), out, err), 0)
      << err.str();
  EXPECT_EQ(err.str(), "");
  for (const char* f :
       {"SCRAWL.CFG", "SCRAWL.DTA", "MAIN.ANS", "GOODBYE.ASC", "README.txt", "tools/make_art.py"})
    EXPECT_EQ(ScratchDir::Get(fs::path("new/bbs") / f),
              ScratchDir::Get(ScratchDir::SampleDir() / f))
        << f;
  EXPECT_NE(out.str().find("cd new/bbs && scrawl LOCAL"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("new/bbs/SCRAWL.CFG"), std::string::npos);
  EXPECT_NE(out.str().find("scrawl SCRAWL.CFG DROPFILE\n"), std::string::npos);
}

// What the sysop reads in a terminal: no line of the usage, the help or
// the next steps (for a short folder name) is wider than 80 columns.
TEST(RunOptions, EveryLineFitsEightyColumns) {
  ScratchDir dir;
  std::ostringstream steps, err;
  ASSERT_EQ(wall::InitInstallation(ScratchDir::SampleDir(), Into("bbs"), steps, err), 0);
  for (const std::string& text : {RunWith({"--help"}).out, RunWith({"--bogus"}).err, steps.str()}) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  }
}

TEST(InitInstallation, RefusesWhenAnyFileIsThereInAnyCase) {
  for (const char* existing : {"SCRAWL.DTA", "scrawl.dta", "Tools/Make_Art.py"}) {
    SCOPED_TRACE(existing);
    ScratchDir dir;
    fs::create_directories(fs::path(existing).parent_path().empty()
                               ? fs::path(".")
                               : fs::path(existing).parent_path());
    ScratchDir::Put(existing, "my own wall\r\n");
    std::ostringstream out, err;
    EXPECT_EQ(wall::InitInstallation(ScratchDir::SampleDir(), Into("."), out, err), 1);
    EXPECT_NE(err.str().find(existing), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("nothing copied"), std::string::npos);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(ScratchDir::Get(existing), "my own wall\r\n");
    EXPECT_FALSE(ScratchDir::Has("SCRAWL.CFG"));
  }
}

TEST(InitInstallation, ADirectoryThatCannotBeMadeIsAnError) {
  ScratchDir dir;
  ScratchDir::Put("file", "");
  std::ostringstream out, err;
  EXPECT_EQ(wall::InitInstallation(ScratchDir::SampleDir(), Into("file/sub"), out, err), 1);
  EXPECT_NE(err.str().find("cannot write file/sub/"), std::string::npos) << err.str();
}

}  // namespace

namespace {

// The user these tests run as: giving a folder to oneself needs no root.
std::string Me() {
  std::string why;
  return platform::FindAccount(std::to_string(getuid()), why)->user;
}

TEST(ReadInitArguments, TakesTheOptionsInAnyOrder) {
  std::string why;
  auto r = wall::ReadInitArguments({"bbs", "--ibol-address", "21:1/100", "--tosser", "ftn:bbs",
                                    "--ibol-jam", "ftn/fsx_dat", "--user", "bbs"},
                                   why);
  ASSERT_TRUE(r) << why;
  EXPECT_EQ(r->dir, "bbs");
  EXPECT_EQ(r->user, "bbs");
  EXPECT_EQ(r->tosser, "ftn:bbs");
  EXPECT_EQ(r->ibolJam, "ftn/fsx_dat");
  EXPECT_EQ(r->ibolAddress, "21:1/100");
}

// The inter-board settings: SCRAWL.INI written, the tosser's area line
// with the base's full path, the base's folder made (closed to others,
// set-group-ID), the folder and everything copied given to the user.
TEST(InitInstallation, MakesTheInstallationReadyForItsHost) {
  ScratchDir dir;
  wall::InitRequest r = Into("bbs");
  r.user = Me();
  r.ibolJam = "ftn/fsx_dat";
  r.ibolAddress = "21:1/100";
  std::ostringstream out, err;
  ASSERT_EQ(wall::InitInstallation(ScratchDir::SampleDir(), r, out, err), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  const std::string full = (dir.Path() / "bbs").string();
  EXPECT_EQ(ScratchDir::Get("bbs/SCRAWL.INI")
                    .find("ibol_jam = ftn/fsx_dat\r\n"
                          "ibol_address = 21:1/100\r\n") != std::string::npos,
            true);
  const std::string text = out.str();
  EXPECT_NE(text.find("  AREA \"FSX_DAT\" 21:1/100.0 JAM \"" + full + "/ftn/fsx_dat\"\n"),
            std::string::npos)
      << text;
  struct stat st {};
  ASSERT_EQ(stat("bbs/ftn", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 02770u);
  EXPECT_NE(text.find("Gave " + full + " to " + Me()), std::string::npos) << text;
  // The schedule's drop-in and the log rotation, with this folder and user.
  const std::string unit = "scrawl-sync@" + wall::EscapedPath(full);
  EXPECT_NE(text.find("systemctl edit '" + unit + ".service'\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  User=" + Me() + "\n"), std::string::npos);
  EXPECT_NE(text.find("systemctl enable --now '" + unit + ".timer'\n"), std::string::npos);
  EXPECT_NE(text.find("\"" + full + "/LINTEL.ERR\""), std::string::npos) << text;
  EXPECT_NE(text.find("    su " + Me() + " "), std::string::npos) << text;
  for (const char* placeholder : {"@DIR@", "@USER@", "@GROUP@"})
    EXPECT_EQ(text.find(placeholder), std::string::npos) << text;
}

TEST(InitInstallation, AnUnknownUserStopsItBeforeAnyCopy) {
  ScratchDir dir;
  wall::InitRequest r = Into("bbs");
  r.user = "no-such-user-here";
  std::ostringstream out, err;
  EXPECT_EQ(wall::InitInstallation(ScratchDir::SampleDir(), r, out, err), 1);
  EXPECT_EQ(err.str(),
            "scrawl: --init: no user \"no-such-user-here\" on this system; nothing copied\n");
  EXPECT_FALSE(ScratchDir::Has("bbs"));
}

TEST(InitInstallation, ASettingsFileThereAlreadyStopsTheInterBoardSetUp) {
  ScratchDir dir;
  std::filesystem::create_directory("bbs");
  ScratchDir::Put("bbs/scrawl.ini", "web_page = wall.html\n");
  wall::InitRequest r = Into("bbs");
  r.ibolJam = "/srv/ftn/fsx_dat";
  r.ibolAddress = "21:1/100";
  std::ostringstream out, err;
  EXPECT_EQ(wall::InitInstallation(ScratchDir::SampleDir(), r, out, err), 1);
  EXPECT_NE(err.str().find("SCRAWL.INI is there already; nothing copied"), std::string::npos)
      << err.str();
  EXPECT_FALSE(ScratchDir::Has("bbs/SCRAWL.CFG"));
  EXPECT_EQ(ScratchDir::Get("bbs/scrawl.ini"), "web_page = wall.html\n");
}

TEST(EscapedPath, AsSystemdEscapeWritesIt) {
  struct {
    const char* path;
    const char* instance;
  } cases[] = {{"/srv/bbs/doors/scrawl", "srv-bbs-doors-scrawl"},
               {"/srv//bbs/", "srv-bbs"},
               {"/", "-"},
               {"/srv/my bbs/node-1/.door", "srv-my\\x20bbs-node\\x2d1-.door"},
               {"/.hidden/x_y:z", "\\x2ehidden-x_y:z"}};
  for (const auto& c : cases) EXPECT_EQ(wall::EscapedPath(c.path), c.instance) << c.path;
}

}  // namespace
