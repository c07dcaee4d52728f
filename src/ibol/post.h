// The InterBBS oneliner post: an echomail message to "IBBS1LINE" with the
// subject "InterBBS Oneliner" whose body names the author and the board
// and carries the line:
//   Author: <name> CR  Source: <board> CR  Oneliner: <text> CR ...
// then the tear line and the origin line. A long line may come as several
// "Oneliner:" lines, joined here with a blank.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ibol/ftn.h"
#include "ibol/jam.h"

namespace ibol {

extern const char* const kRecipient;  // "IBBS1LINE"
extern const char* const kSubject;    // "InterBBS Oneliner"

struct Post {
  std::string author, source, text;  // as CP437
  std::string msgid;                 // "<address> <serial>", or empty when none or unusable
  std::optional<Address> address;    // the posting board, when known
};

// The message that posts text as author from this board. The text, names
// and board are used as given (CP437 bytes); serial makes the MSGID.
JamMessage PostMessage(const std::string& author, const std::string& source,
                       const std::string& text, const Address& board, uint32_t serial,
                       uint32_t now);

// The post a message carries, or nothing when it is not an oneliner post
// (another recipient, or no Author or no Source line). The text is read in
// the charset of the message's CHRS kludge. A MSGID of more than 80
// characters, or with any but printable ASCII, counts as none. The address
// is the OADDRESS, else the MSGID's.
std::optional<Post> ReadPost(const JamMessage& message);

// A line from another board (CP437) made safe for the wall: a tab is a
// blank; control bytes go, and so do whole codes: escape sequences (a
// string such as OSC with its payload), ^A attribute codes with their
// character, ^C heart codes with their digit, pipe colour codes (|00 to
// |31) and display codes (|CL |PA |DE |CR); 0xFF is not kept; blanks
// trimmed, cut to maxLength characters. May be empty.
std::string SafeLine(std::string_view text, size_t maxLength = 75);

}  // namespace ibol
