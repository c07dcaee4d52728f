// The oneliner post: the message written, posts read back, and remote
// lines made safe.
#include "ibol/post.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ibol::JamMessage Message(const std::string& text, const std::string& to = "IBBS1LINE") {
  ibol::JamMessage m;
  m.to = to;
  m.text = text;
  m.msgid = "21:1/101.0 2883c300";
  m.origin = "21:1/101";
  return m;
}

TEST(PostMessage, TheFormOtherBoardsRead) {
  ibol::JamMessage m =
      ibol::PostMessage("Pat Caller", "Test BBS", "Hi all", {21, 1, 100, 0}, 0x6b2883c3, 1234);
  EXPECT_EQ(m.attribute, ibol::kMsgLocal | ibol::kMsgTypeEcho);
  EXPECT_EQ(m.from, "Pat Caller");
  EXPECT_EQ(m.to, "IBBS1LINE");
  EXPECT_EQ(m.subject, "InterBBS Oneliner");
  EXPECT_EQ(m.origin, "21:1/100");
  EXPECT_EQ(m.msgid, "21:1/100 6b2883c3");
  EXPECT_EQ(m.dateWritten, 1234u);
  EXPECT_EQ(m.text,
            "Author: Pat Caller\rSource: Test BBS\rOneliner: Hi all\r--- Wall Scrawls 2.0\r"
            " * Origin: Test BBS (21:1/100)\r");
  // What this door writes, it reads back.
  std::optional<ibol::Post> p = ibol::ReadPost(m);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->text, "Hi all");
  EXPECT_EQ(p->address, (ibol::Address{21, 1, 100, 0}));
}

TEST(ReadPost, WhatCountsAsAPost) {
  struct Case {
    const char* text;
    const char* to;
    bool post;
    const char* line;
  } cases[] = {
      {"Author: A\rSource: B\rOneliner: hello\r--- x\r * Origin: B (21:1/101)\r", "IBBS1LINE", true,
       "hello"},
      {"author: A\nSOURCE:B\nOneliner:  two\nOneliner: parts\n", "ibbs1line", true, "two parts"},
      {"\x01PID: x\rAuthor: A\rSource: B\rOneliner: kludges skipped\r", "IBBS1LINE", true,
       "kludges skipped"},
      {"Source: B\rOneliner: no author\r", "IBBS1LINE", false, ""},
      {"Author: A\rOneliner: no source\r", "IBBS1LINE", false, ""},
      {"Author: A\rSource: B\r", "IBBS1LINE", false, ""},
      {"Author: A\rSource: B\rOneliner: hi\r", "All", false, ""},
  };
  for (const Case& c : cases) {
    std::optional<ibol::Post> p = ibol::ReadPost(Message(c.text, c.to));
    EXPECT_EQ(p.has_value(), c.post) << c.text;
    if (p) {
      EXPECT_EQ(p->text, c.line);
      EXPECT_EQ(p->author, "A");
      EXPECT_EQ(p->source, "B");
    }
  }
}

TEST(ReadPost, AddressFromTheMsgidWithoutAnOrigin) {
  ibol::JamMessage m = Message("Author: A\rSource: B\rOneliner: x\r");
  m.origin.clear();
  EXPECT_EQ(ibol::ReadPost(m)->address, (ibol::Address{21, 1, 101, 0}));
  m.msgid.clear();
  EXPECT_FALSE(ibol::ReadPost(m)->address.has_value());
}

TEST(SafeLine, RemoteTextCannotReachTheTerminal) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain words", "plain words"},
      {"\x1b[2J\x1b[1;31mred\x1b[0m", "red"},
      {"a\x1b[?25lb\x1b"
       "cc",
       "abc"},  // private CSI; ESC and one byte
      {"bell\x07 tab\t nul" + std::string(1, '\0') + "!", "bell tab nul!"},
      {"del\x7f end\x1b", "del end"},
      {"|12red |07grey |31x |32y", "red grey x |32y"},
      {"50|50 odds |", "50|50 odds |"},
      {"|1|123 and |\x01"
       "12x",
       "and x"},  // codes that removals join are removed too
      {"@HANGUP@ stays for the bulletins to defuse", "@HANGUP@ stays for the bulletins to defuse"},
      {"  trimmed  ", "trimmed"},
      {"\xb0\xb1\xb2 CP437 kept", "\xb0\xb1\xb2 CP437 kept"},
      {std::string(300, 'x'), std::string(75, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(ibol::SafeLine(c.in), c.out) << c.in;
}

}  // namespace
