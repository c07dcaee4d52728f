// What the store reads back, made of fuzz input: the input cut in two is
// a hand-over and a journal. A hand-over the store would take (parsed, and
// fit for the wall) round-trips through its text and leaves only lines a
// caller could have typed, with sources that keep SCRAWL.SRC one line
// each. A journal, rolled forward with only the entry "A" known, renames
// and removes nothing but A and its temporary files, whatever it says.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "doubles.h"
#include "platform/base/errors.h"
#include "platform/files/file_set.h"
#include "wall/store/store.h"
#include "wall/store/store_files.h"

namespace {

using fuzzing::Check;
namespace fs = std::filesystem;

void TakeHandOver(const std::string& text) {
  std::optional<wall::Change> c = wall::ParseChange(text);
  if (!c || !wall::ChangeFault(*c).empty()) return;
  std::optional<wall::Change> again = wall::ParseChange(wall::ChangeText(*c));
  Check(again && wall::ChangeText(*again) == wall::ChangeText(*c));
  wall::WallState st;
  st.sources.fill(wall::kLocalSource);
  wall::ApplyChange(st, *c);
  for (const std::string& line : st.lines) {
    Check(line.size() <= 79);
    for (char ch : line) Check(static_cast<unsigned char>(ch) >= 0x20);
  }
  std::string sources = wall::SourcesText(st);
  Check(std::count(sources.begin(), sources.end(), '\n') == 10);
}

void Put(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

void FinishJournal(const std::string& text) {
  fs::create_directory("set");
  fs::create_directory("outside");
  Put("set/A", "a");
  Put("set/.A.abcdef", "new a");
  Put("set/B", "b");
  Put("set/.B.abcdef", "new b");
  Put("outside/keep", "keep");
  Put("set/SCRAWL.JNL", text);
  const std::string a = fs::absolute("set/A").string();
  try {
    platform::RollForward("set/SCRAWL.JNL", [&](const std::string& entry) {
      return entry == "A" ? std::optional<platform::EntryPath>({a}) : std::nullopt;
    });
  } catch (const platform::RunError&) {
  }
  Check(fs::exists("set/B") && fs::exists("set/.B.abcdef") && fs::exists("outside/keep"));
  Check(fs::exists("set/A"));
  fs::remove_all("set");
  fs::remove_all("outside");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzzing::EnterScratchDir("store");
  fuzzing::CutInput in = fuzzing::CutOf(data, size);
  TakeHandOver(std::string(in.bytes.substr(0, in.split)));
  FinishJournal(std::string(in.bytes.substr(in.split)));
  return 0;
}
