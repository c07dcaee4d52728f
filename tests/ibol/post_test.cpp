// The oneliner post: the message written, posts read back, and remote
// lines made safe.
#include "ibol/post.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  // CP437 letters go as they are, and say so.
  m = ibol::PostMessage("J\x94rg", "Test BBS",
                        "Gr\x81\xe1"
                        "e \xb0\xb1",
                        {21, 1, 100, 0}, 1, 1234);
  EXPECT_EQ(m.kludges, (std::vector<std::string>{"CHRS: CP437 2"}));
  EXPECT_EQ(ibol::ReadPost(m)->text,
            "Gr\x81\xe1"
            "e \xb0\xb1");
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

// A MSGID is a value of at most 80 printable characters; any other counts
// as none, and gives no address either.
TEST(ReadPost, AMsgidThatIsNoValueCountsAsNone) {
  struct Case {
    std::string msgid, kept;
  } cases[] = {
      {"  21:1/102 0000abcd ", "21:1/102 0000abcd"},
      {"21:1/102 " + std::string(71, 'f'), "21:1/102 " + std::string(71, 'f')},  // 80
      {"21:1/102 " + std::string(72, 'f'), ""},                                  // 81
      {"21:1/102 1\r\nserial ffffffff", ""},
      {"21:1/102 " + std::string(20000, '1'), ""},
      {"21:1/102 \x01"
       "1",
       ""},
      {"21:1/102 caf\xe9", ""},
  };
  for (const Case& c : cases) {
    ibol::JamMessage m = Message("Author: A\rSource: B\rOneliner: x\r");
    m.origin.clear();
    m.msgid = c.msgid;
    std::optional<ibol::Post> p = ibol::ReadPost(m);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->msgid, c.kept) << c.msgid.substr(0, 90);
    EXPECT_EQ(p->address.has_value(), !c.kept.empty());
  }
}

// Posts as six public oneliner programs write them, each in its own way,
// and the wall line each gives.
TEST(ReadPost, PeersPostsGiveTheirLines) {
  struct Case {
    const char* program;
    std::string text;
    std::vector<std::string> kludges;
    std::string line;
  } cases[] = {
      {"a C++ door for WWIV",
       "Author: Kim\r\nSource: WWIV Place\r\nOneliner: \x03"
       "3Hello\x03"
       "0 from the WWIV side\r\n",
       {},
       "Hello from the WWIV side"},
      {"a Synchronet module",
       "Author: Lee\r\nSource: |09Sync|15Place\r\nOneliner: \x01hHi \x01rthere,\r\n"
       "Oneliner: and more\r\n",
       {"CHRS: CP437 2"},
       "Hi there, and more"},
      {"a second Synchronet script",
       "InterBBS Oneliner\r\nFrom lee@dove to IBBS1LINE on 12/20/26\r\n\r\nAuthor: lee@dove\r\n"
       "\r\nSource: Dove Net\r\n\r\nOneliner: first part\r\n\r\nOneliner: second\tpart\r\n\r\n"
       " * Origin: Dove Net (21:1/104)\r\n",
       {},
       "first part second part"},
      {"a Lua script for a current host",
       "Author: Sam\rSource: The Hut\rOneliner: |12Red|CL alert|PA!\r",
       {"CHRS: CP437 2"},
       "Red alert!"},
      {"a JavaScript poster",
       "Author: Jo\rSource: Node BBS\rOneliner: line one\rOneliner: line two\r",
       {"CHRS: LATIN-1 2"},
       "line one line two"},
      {"a C BBS of its own",
       "Author: \xc3\x85sa\nSource: G\xc3\xb6teborg BBS\n\nOneliner: H\xc3\xa4lsningar fr\xc3\xa5n "
       "G\xc3\xb6teborg",
       {"CHRS: UTF-8 4"},
       "H\x84lsningar fr\x86n G\x94teborg"},
  };
  for (const Case& c : cases) {
    ibol::JamMessage m = Message(c.text);
    m.kludges = c.kludges;
    std::optional<ibol::Post> p = ibol::ReadPost(m);
    ASSERT_TRUE(p) << c.program;
    EXPECT_EQ(ibol::SafeLine(p->text), c.line) << c.program;
  }
}

// CHRS names the charset; the text is read as CP437, "?" for a character
// CP437 lacks, and as CP437 when the charset is unknown or not named.
TEST(ReadPost, TheCharsetOfTheChrsKludge) {
  struct Case {
    const char* chrs;
    std::string text, line;
  } cases[] = {
      {"CHRS: UTF-8 4", "\xc3\xa4\xe2\x96\x91\xe2\x82\xac\xc3\xb8|\xc3|\xed\xa0\x80|\xc2\xa0.",
       "\x84\xb0??|?|???| ."},  // ä ░ € ø, a cut and a surrogate, a no-break space
      {"CHRS: utf8 4", "\xc3\xa9t\xc3\xa9", "\x82t\x82"},
      {"CHRS: LATIN-1 2", "\xe4\xf8\x9b\xa0.", "\x84?? ."},  // ä ø, a C1 control
      {"CHRS: ISO-8859-1 2", "\xc5\xe5", "\x8f\x86"},
      {"CHRS: CP850 2", "\x84\x9b\xb5\xff.", "\x84?? ."},  // ä ø Á, a no-break space
      {"CHRS: IBMPC 2", "\x84\xb0\xff.", "\x84\xb0 ."},
      {"CHRS: CP437 2", "\x84\xb0", "\x84\xb0"},
      {"CHRS: CP866 2", "\x84\xb0", "\x84\xb0"},
      {nullptr, "\x84\xb0", "\x84\xb0"},
  };
  for (const Case& c : cases) {
    ibol::JamMessage m = Message("Author: A\rSource: B\rOneliner: " + c.text + "\r");
    if (c.chrs) m.kludges = {"TZUTC: 0100", c.chrs};
    std::optional<ibol::Post> p = ibol::ReadPost(m);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->text, c.line) << (c.chrs ? c.chrs : "none");
  }
  // The cut at 75 counts characters, never half of one.
  ibol::JamMessage m = Message("Author: A\rSource: B\rOneliner: ");
  for (int i = 0; i < 80; ++i) m.text += "\xc3\xa4";
  m.kludges = {"CHRS: UTF-8 4"};
  EXPECT_EQ(ibol::SafeLine(ibol::ReadPost(m)->text), std::string(75, '\x84'));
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
      {"bell\x07 tab\tnul" + std::string(1, '\0') + "!", "bell tab nul!"},  // a tab is a blank
      {"del\x7f end\x1b", "del end"},
      {"|12red |07grey |31x |32y", "red grey x |32y"},
      {"50|50 odds |", "50|50 odds |"},
      {"|1|123 and |\x07"
       "12x",
       "and x"},  // codes that removals join are removed too
      {"@HANGUP@ stays for the bulletins to defuse", "@HANGUP@ stays for the bulletins to defuse"},
      {"  trimmed  ", "trimmed"},
      {"\xb0\xb1\xb2 CP437 kept", "\xb0\xb1\xb2 CP437 kept"},
      {std::string(300, 'x'), std::string(75, 'x')},
      // Whole codes, not their residue.
      {"\x01hbold\x01n \x01rred\x01", "bold red"},
      {"\x03"
       "3heart\x03"
       "0 \x03x",
       "heart x"},
      {"|CLclear|PA pause|DE delay|CR line |cl |XY", "clear pause delay line |cl |XY"},
      {"a\x1b]0;window title\x07"
       "b",
       "ab"},
      {"a\x1b]8;;http://x\x1b\\link\x1b]8;;\x1b\\b", "alinkb"},
      {"a\x1bPq#0;2;0;0;0\x1b\\b\x1b_apc\x1b\\c\x1b^pm\x07"
       "d",
       "abcd"},
      {"kept\x1b]0;unterminated to the end", "kept"},
      {"\xff no-break\xffspace", "no-break space"},
      // Nothing left: an empty line, for the wall to refuse.
      {"|07|12|15", ""},
      {"\x1b[1;33m\x1b[0m \t \x01n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ibol::SafeLine(c.in), c.out) << c.in;
}

}  // namespace
