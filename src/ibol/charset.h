// The charsets other boards write their posts in, as their CHRS kludge
// names them ("CHRS: UTF-8 4"), and their texts read as CP437, the
// wall's own charset.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ibol {

enum class Charset { kCp437, kUtf8, kLatin1, kCp850 };

// The charset of a message's kludge lines: UTF-8, LATIN-1 (ISO-8859-1),
// CP850, or CP437 (IBMPC) for those, for any other and for none.
Charset CharsetOf(const std::vector<std::string>& kludges);

// The text as CP437, one byte a character: a character CP437 lacks, and a
// byte that is no character of the charset, becomes "?". A no-break space
// becomes a blank, so 0xFF is never in the result.
std::string ToCp437(std::string_view text, Charset charset);

}  // namespace ibol
