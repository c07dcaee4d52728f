// The JAM base: the bytes an append writes, reading back, last-read
// records, the lock shared with other programs, and an append that fails
// leaving the base as it was.
#include "ibol/jam.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ibol/ftn.h"
#include "ibol/jam_io.h"
#include "platform/files/files.h"
#include "support/device_node.h"
#include "support/held_lock.h"
#include "support/scratch_dir.h"

namespace {

using ibol::io::Get16;
using ibol::io::Get32;

ibol::JamMessage Sample(const std::string& text, const std::string& from = "Pat") {
  ibol::JamMessage m;
  m.attribute = ibol::kMsgLocal | ibol::kMsgTypeEcho;
  m.dateWritten = 1000;
  m.from = from;
  m.to = "IBBS1LINE";
  m.subject = "InterBBS Oneliner";
  m.origin = "21:1/100";
  m.msgid = "21:1/100 00000001";
  m.text = text;
  return m;
}

// The newest-first numbers and texts a scan visits.
std::vector<std::string> Scan(const ibol::JamBase& base, uint32_t after, uint32_t upTo) {
  std::vector<std::string> seen;
  base.ScanBackward(after, upTo, [&](const ibol::JamMessage& m) {
    seen.push_back(std::to_string(m.number) + ":" + m.text);
    return true;
  });
  return seen;
}

std::string AllFiles() {
  return ScratchDir::Get("fsx.jhr") + "|" + ScratchDir::Get("fsx.jdt") + "|" +
         ScratchDir::Get("fsx.jdx") + "|" + ScratchDir::Get("fsx.jlr");
}

TEST(JamBase, AppendMakesTheBaseAndWritesWhatTheFormatDefines) {
  ScratchDir dir;
  ibol::JamBase base("fsx", nullptr);
  EXPECT_FALSE(base.Numbers().exists);
  EXPECT_EQ(base.Append(Sample("Author: Pat\r"), 777), 1u);
  for (const char* f : {"fsx.jhr", "fsx.jdt", "fsx.jdx", "fsx.jlr"})
    EXPECT_TRUE(ScratchDir::Has(f));

  std::string jhr = ScratchDir::Get("fsx.jhr");
  ASSERT_GT(jhr.size(), 1024u + 76u);
  EXPECT_EQ(jhr.substr(0, 4), std::string("JAM\0", 4));
  EXPECT_EQ(Get32(jhr, 4), 777u);  // created
  EXPECT_EQ(Get32(jhr, 8), 1u);    // modification counter
  EXPECT_EQ(Get32(jhr, 12), 1u);   // active messages
  EXPECT_EQ(Get32(jhr, 20), 1u);   // first number
  std::string h = jhr.substr(1024);
  EXPECT_EQ(h.substr(0, 4), std::string("JAM\0", 4));
  EXPECT_EQ(Get16(h, 4), 1u);  // revision
  EXPECT_EQ(Get32(h, 8), h.size() - 76);
  EXPECT_EQ(Get32(h, 16), ibol::JamCrc("21:1/100 00000001"));
  EXPECT_EQ(Get32(h, 36), 1000u);        // written
  EXPECT_EQ(Get32(h, 44), 0u);           // not processed: the tosser exports it
  EXPECT_EQ(Get32(h, 48), 1u);           // number
  EXPECT_EQ(Get32(h, 52), 0x01000001u);  // local, echomail
  EXPECT_EQ(Get32(h, 60), 0u);           // text offset
  EXPECT_EQ(Get32(h, 64), 12u);          // text length
  EXPECT_EQ(ScratchDir::Get("fsx.jdt"), "Author: Pat\r");
  std::string jdx = ScratchDir::Get("fsx.jdx");
  ASSERT_EQ(jdx.size(), 8u);
  EXPECT_EQ(Get32(jdx, 0), ibol::JamCrc("ibbs1line"));
  EXPECT_EQ(Get32(jdx, 4), 1024u);
  // The subfields: id, reserved, length, data.
  std::string sub = h.substr(76);
  std::vector<std::pair<int, std::string>> fields;
  for (size_t p = 0; p + 8 <= sub.size(); p += 8 + Get32(sub, p + 4))
    fields.emplace_back(Get16(sub, p), sub.substr(p + 8, Get32(sub, p + 4)));
  EXPECT_EQ(fields, (std::vector<std::pair<int, std::string>>{{0, "21:1/100"},
                                                              {2, "Pat"},
                                                              {3, "IBBS1LINE"},
                                                              {6, "InterBBS Oneliner"},
                                                              {4, "21:1/100 00000001"}}));
}

TEST(JamBase, ScanReadsNewestFirstWithinItsRange) {
  ScratchDir dir;
  ibol::JamBase base("fsx", nullptr);
  for (const char* t : {"one", "two", "three", "four"}) base.Append(Sample(t), 1);
  ibol::JamBase::Range r = base.Numbers();
  EXPECT_TRUE(r.exists);
  EXPECT_EQ(r.first, 1u);
  EXPECT_EQ(r.highest, 4u);
  EXPECT_EQ(Scan(base, 0, 4), (std::vector<std::string>{"4:four", "3:three", "2:two", "1:one"}));
  EXPECT_EQ(Scan(base, 2, 3), (std::vector<std::string>{"3:three"}));
  EXPECT_TRUE(Scan(base, 4, 4).empty());
  EXPECT_TRUE(Scan(base, 9, 4).empty());
  // A stop after the first visit.
  int visits = 0;
  base.ScanBackward(0, 4, [&](const ibol::JamMessage&) { return ++visits < 1; });
  EXPECT_EQ(visits, 1);
  // Fields come back as written.
  base.ScanBackward(3, 4, [](const ibol::JamMessage& m) {
    EXPECT_EQ(m.from, "Pat");
    EXPECT_EQ(m.origin, "21:1/100");
    EXPECT_EQ(m.msgid, "21:1/100 00000001");
    EXPECT_EQ(m.attribute, 0x01000001u);
    return true;
  });
}

TEST(JamBase, DeletedAndMissingMessagesAreSkipped) {
  ScratchDir dir;
  ibol::JamBase base("fsx", nullptr);
  for (const char* t : {"one", "two", "three"}) base.Append(Sample(t), 1);
  // Message 2 deleted (attribute), message 3's index entry cleared.
  std::string jhr = ScratchDir::Get("fsx.jhr");
  std::string jdx = ScratchDir::Get("fsx.jdx");
  uint32_t second = Get32(jdx, 12);
  jhr[second + 55] = static_cast<char>(0x80);
  jdx.replace(16, 8, std::string(8, '\xff'));
  ScratchDir::Put("fsx.jhr", jhr);
  ScratchDir::Put("fsx.jdx", jdx);
  EXPECT_EQ(Scan(base, 0, 3), (std::vector<std::string>{"1:one"}));
}

// A message the index or its header points wrong: skipped and counted,
// the others read.
TEST(JamBase, BrokenMessagesAreSkippedAndCounted) {
  struct Case {
    const char* name;
    size_t at;  // into the second message's header, or the index entry with kIndex
    uint32_t value;
  } cases[] = {
      {"header past the end of .jhr", 1000, 0x7FFFFFF0u},
      {"header inside the base's header", 1000, 0},
      {"no header signature", 0, 0x58585858u},
      {"subfields past the header", 8, 0xFFFFFFF0u},
      {"a subfield past the subfields", 76 + 4, 0x1000u},
      {"text past the end of .jdt", 60, 0x10000u},
      {"text longer than any post", 64, ibol::JamBase::kMaxText + 1},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    ibol::JamBase base("fsx", nullptr);
    for (const char* t : {"one", "two", "three"}) base.Append(Sample(t), 1);
    std::string jhr = ScratchDir::Get("fsx.jhr");
    std::string jdx = ScratchDir::Get("fsx.jdx");
    std::string v;
    ibol::io::Put32(v, c.value);
    if (c.at == 1000) {
      jdx.replace(12, 4, v);
    } else {
      jhr.replace(Get32(jdx, 12) + c.at, 4, v);
    }
    ScratchDir::Put("fsx.jhr", jhr);
    ScratchDir::Put("fsx.jdx", jdx);
    std::vector<std::string> seen;
    uint32_t broken = base.ScanBackward(0, 3, [&](const ibol::JamMessage& m) {
      seen.push_back(m.text);
      return true;
    });
    EXPECT_EQ(broken, 1u) << c.name;
    EXPECT_EQ(seen, (std::vector<std::string>{"three", "one"})) << c.name;
  }
}

// Anything but a regular file at any of the four files is refused before
// any open, named with what it is: a FIFO or a device would block an open
// or a read for good, and a dangling link would have its target made (a
// new .jhr over the old texts, a new .jdx that drops the old messages).
TEST(JamBase, OnlyRegularFilesAreUsedAndNothingIsMadeThroughALink) {
  struct Kind {
    const char* name;
    const char* says;
  } kinds[] = {
      {"FIFO", "is a FIFO, not a file"},
      {"device", "is a device, not a file"},
      {"directory", "is a directory, not a file"},
      {"dangling link", "is a dangling symbolic link"},
  };
  for (const char* ext : {".jhr", ".jdt", ".jdx", ".jlr"}) {
    for (const Kind& k : kinds) {
      SCOPED_TRACE(std::string(ext) + " " + k.name);
      ScratchDir dir;
      ibol::JamBase base("fsx", nullptr);
      base.Append(Sample("one"), 1);
      std::string file = std::string("fsx") + ext;
      ASSERT_EQ(unlink(file.c_str()), 0);
      std::string kind = k.name;
      if (kind == "FIFO") {
        ASSERT_EQ(mkfifo(file.c_str(), 0666), 0);
      } else if (kind == "device" && !MakeDevice(file)) {
        continue;  // only root makes a device
      } else if (kind == "directory") {
        ASSERT_EQ(mkdir(file.c_str(), 0777), 0);
      } else if (kind == "dangling link") {
        ASSERT_EQ(symlink("gone", file.c_str()), 0);
      }
      // The files left as they were (only regular ones are read here).
      auto regular = [] {
        std::string all;
        for (const char* f : {"fsx.jhr", "fsx.jdt", "fsx.jdx", "fsx.jlr"})
          all += (std::filesystem::is_regular_file(f) ? ScratchDir::Get(f) : "-") + "|";
        return all;
      };
      std::string before = regular();
      auto refused = [&](const std::function<void()>& use) {
        try {
          use();
          ADD_FAILURE() << "no error";
        } catch (const ibol::JamError& e) {
          EXPECT_NE(std::string(e.what()).find(file + ": " + k.says), std::string::npos)
              << e.what();
          EXPECT_EQ(e.code, platform::kNotAFile);
        }
      };
      refused([&] { base.Append(Sample("two"), 1); });
      refused([&] { base.Numbers(); });
      refused([&] { Scan(base, 0, 1); });
      refused([&] { base.SetLastRead("Wall Scrawls", 1); });
      EXPECT_FALSE(ScratchDir::Has("gone"));
      EXPECT_EQ(regular(), before);
    }
  }
}

// A link to a base's file elsewhere is the sysop's to make: followed.
TEST(JamBase, ALinkToAFileIsFollowed) {
  ScratchDir dir;
  ibol::JamBase("real", nullptr).Append(Sample("one"), 1);
  for (const char* ext : {".jhr", ".jdt", ".jdx", ".jlr"})
    ASSERT_EQ(symlink((std::string("real") + ext).c_str(), (std::string("fsx") + ext).c_str()), 0);
  ibol::JamBase base("fsx", nullptr);
  EXPECT_EQ(base.Append(Sample("two"), 1), 2u);
  EXPECT_EQ(Scan(ibol::JamBase("real", nullptr), 0, 2),
            (std::vector<std::string>{"2:two", "1:one"}));
}

// Two texts that share bytes (a length run into the next message, an
// offset inside another's text) would join two posts in one line: both
// messages are broken, whichever header is wrong. The neighbour just
// outside the scan counts too.
TEST(JamBase, MessagesWhoseTextsOverlapAreBroken) {
  struct Case {
    const char* name;
    int message;  // 1 to 3: whose header is changed
    size_t at;    // 60 the text's offset, 64 its length
    uint32_t value;
    uint32_t after;  // the scan's start
    std::vector<std::string> seen;
    uint32_t broken;
  } cases[] = {
      {"a length run into the next text", 1, 64, 6, 0, {"3:three"}, 2},
      {"an offset inside another text", 2, 60, 1, 0, {"3:three"}, 2},
      {"the same text twice", 3, 60, 3, 0, {"1:one"}, 2},
      {"into the text of the message before the scan", 1, 64, 4, 1, {"3:three"}, 1},
      {"up to the next text, not into it", 1, 64, 3, 0, {"3:three", "2:two", "1:one"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    ibol::JamBase base("fsx", nullptr);
    for (const char* t : {"one", "two", "three"}) base.Append(Sample(t), 1);
    std::string jhr = ScratchDir::Get("fsx.jhr");
    std::string jdx = ScratchDir::Get("fsx.jdx");
    std::string v;
    ibol::io::Put32(v, c.value);
    jhr.replace(Get32(jdx, (c.message - 1) * 8 + 4) + c.at, 4, v);
    ScratchDir::Put("fsx.jhr", jhr);
    std::vector<std::string> seen;
    uint32_t broken = base.ScanBackward(c.after, 3, [&](const ibol::JamMessage& m) {
      seen.push_back(std::to_string(m.number) + ":" + m.text);
      return true;
    });
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(broken, c.broken);
  }
}

TEST(JamBase, LastReadRecordsOfTheirOwn) {
  ScratchDir dir;
  ibol::JamBase base("fsx", nullptr);
  base.Append(Sample("x"), 1);
  std::string other(16, '\x11');  // another reader's record stays as it is
  ScratchDir::Put("fsx.jlr", other);
  EXPECT_EQ(base.LastRead("Wall Scrawls"), 0u);
  base.SetLastRead("Wall Scrawls", 5);
  base.SetLastRead("Wall Scrawls", 7);  // the same record again
  base.SetLastRead("Another Door", 3);
  std::string jlr = ScratchDir::Get("fsx.jlr");
  ASSERT_EQ(jlr.size(), 48u);
  EXPECT_EQ(jlr.substr(0, 16), other);
  EXPECT_EQ(Get32(jlr, 16), ibol::JamCrc("wall scrawls"));
  EXPECT_EQ(Get32(jlr, 24), 7u);
  EXPECT_EQ(Get32(jlr, 28), 7u);
  EXPECT_EQ(base.LastRead("Wall Scrawls"), 7u);
  EXPECT_EQ(base.LastRead("Another Door"), 3u);
}

TEST(JamBase, FilesFoundWhateverTheirCase) {
  ScratchDir dir;
  ibol::JamBase("FSX", nullptr).Append(Sample("x"), 1);
  EXPECT_TRUE(ScratchDir::Has("FSX.jhr"));
  EXPECT_EQ(ibol::JamBase("fsx", nullptr).Numbers().highest, 1u);
}

TEST(JamBase, BrokenBasesAreRefusedUntouched) {
  struct Case {
    const char* name;
    std::string jhr;  // empty: no .jhr
    std::string jdx;
  } cases[] = {
      {"texts without headers", "", "12345678"},
      {"not JAM", std::string(1024, 'x'), ""},
      {"short header", "JAM", ""},
      {"half an index record", "", "1234"},
  };
  for (Case c : cases) {
    ScratchDir dir;
    if (c.name == std::string("half an index record")) {
      ibol::JamBase("fsx", nullptr).Append(Sample("x"), 1);
      ScratchDir::Put("fsx.jdx", ScratchDir::Get("fsx.jdx") + c.jdx);
    } else {
      if (!c.jhr.empty()) ScratchDir::Put("fsx.jhr", c.jhr);
      if (!c.jdx.empty()) ScratchDir::Put("fsx.jdx", c.jdx);
    }
    std::string before = AllFiles();
    EXPECT_THROW(ibol::JamBase("fsx", nullptr).Append(Sample("y"), 1), ibol::JamError) << c.name;
    EXPECT_EQ(AllFiles(), before) << c.name;
  }
}

// A disk that fills up half-way through an append: the file-size limit
// makes the header's write fail after the text's went through.
TEST(JamBase, AFailedAppendLeavesTheBaseAsItWas) {
  ScratchDir dir;
  ibol::JamBase base("fsx", nullptr);
  base.Append(Sample("first"), 1);
  std::string before = AllFiles();
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = ScratchDir::Get("fsx.jhr").size() + 10;
  setrlimit(RLIMIT_FSIZE, &small);
  EXPECT_THROW(base.Append(Sample("second"), 1), ibol::JamError);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(AllFiles(), before);
  EXPECT_EQ(base.Append(Sample("second"), 1), 2u);  // and it still works
}

TEST(JamBase, WaitsForTheTosserAndGivesUpWhenToldTo) {
  ScratchDir dir;
  ibol::JamBase("fsx", nullptr).Append(Sample("first"), 1);
  std::string before = AllFiles();
  HeldLock tosser("fsx.jhr", 1);
  ASSERT_TRUE(tosser.held);
  int tries = 0;
  ibol::JamBase impatient("fsx", [&] { return ++tries < 3; });
  EXPECT_THROW(impatient.Append(Sample("second"), 1), ibol::JamError);
  EXPECT_THROW(impatient.SetLastRead("Wall Scrawls", 1), ibol::JamError);
  EXPECT_EQ(AllFiles(), before);
  // Once the tosser lets go, the next try goes through.
  ibol::JamBase patient("fsx", [&] {
    tosser.Release();
    return true;
  });
  EXPECT_EQ(patient.Append(Sample("second"), 1), 2u);
}

}  // namespace
