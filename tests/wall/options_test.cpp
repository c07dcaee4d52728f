// The command's own options: which arguments are options, their output and
// exit status, and --init's copy that never overwrites.
#include "wall/options.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::optional<int> status;
  std::string out, err;
};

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
      {{"--init"}, 2, "", "--init takes one DIR\nusage:"},
      {{"--init", "a", "b"}, 2, "", "usage:"},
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
  ASSERT_EQ(wall::InitInstallation(ScratchDir::SampleDir(), "new/bbs", out, err), 0) << err.str();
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
  ASSERT_EQ(wall::InitInstallation(ScratchDir::SampleDir(), "bbs", steps, err), 0);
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
    EXPECT_EQ(wall::InitInstallation(ScratchDir::SampleDir(), ".", out, err), 1);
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
  EXPECT_EQ(wall::InitInstallation(ScratchDir::SampleDir(), "file/sub", out, err), 1);
  EXPECT_NE(err.str().find("cannot write file/sub/"), std::string::npos) << err.str();
}

}  // namespace
