// The inter-board wall's reading side over any bytes from the network: a
// JAM base whose headers, subfields, index and texts come from the input,
// scanned; each post read from it made safe. Nothing may crash or read out
// of bounds, and a safe line holds no control byte, no escape, no pipe
// colour code, and no more than 75 characters, all of them from the text
// (a tab or 0xFF read as a blank).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "doubles.h"
#include "ibol/jam.h"
#include "ibol/jam_io.h"
#include "ibol/post.h"

namespace {

using fuzzing::Check;
using fuzzing::WriteFile;

// Whether part is whole with bytes left out; a tab or 0xFF in whole may
// stand as the blank the cleaning reads it as.
bool IsSubsequence(std::string_view part, std::string_view whole) {
  size_t at = 0;
  for (char c : whole) {
    if (c == '\t' || c == '\xFF') c = ' ';
    if (at < part.size() && part[at] == c) ++at;
  }
  return at == part.size();
}

void CheckSafe(const std::string& text) {
  std::string line = ibol::SafeLine(text);
  Check(line.size() <= 75);
  Check(IsSubsequence(line, text));
  for (size_t i = 0; i < line.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    Check(c >= 0x20 && c != 0x7F);
    if (c == '|' && i + 2 < line.size()) {
      int n = (line[i + 1] - '0') * 10 + (line[i + 2] - '0');
      Check(!(line[i + 1] >= '0' && line[i + 1] <= '3' && line[i + 2] >= '0' &&
              line[i + 2] <= '9' && n <= 31));
    }
  }
}

// A base header that names message 1 first, then the input as headers.
std::string HeaderFile(const std::string& input) {
  std::string jhr("JAM\0", 4);
  for (uint32_t v : {0u, 0u, 0u, 0xFFFFFFFFu, 1u}) ibol::io::Put32(jhr, v);
  jhr.resize(1024, '\0');
  return jhr + input;
}

// Index records whose offsets come from the input, landing inside it.
std::string IndexFile(const std::string& input) {
  std::string jdx;
  for (size_t i = 0; i + 4 <= input.size() && i < 64; i += 4) {
    uint32_t v = ibol::io::Get32(input, i);
    ibol::io::Put32(jdx, 0);
    ibol::io::Put32(jdx, v % 7 == 0 ? 0xFFFFFFFFu : 1024 + v % (input.size() + 1));
  }
  return jdx;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::EnterScratchDir("ibolfuzz");
  std::string input(reinterpret_cast<const char*>(data), size);
  CheckSafe(input);
  WriteFile("fsx.jhr", HeaderFile(input));
  WriteFile("fsx.jdx", IndexFile(input));
  WriteFile("fsx.jdt", input);
  ibol::JamBase base("fsx", nullptr);
  try {
    ibol::JamBase::Range r = base.Numbers();
    base.ScanBackward(0, r.highest, [](const ibol::JamMessage& m) {
      if (std::optional<ibol::Post> p = ibol::ReadPost(m)) CheckSafe(p->text);
      return true;
    });
  } catch (const ibol::JamError&) {
  }
  return 0;
}
