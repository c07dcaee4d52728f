// The caller's keys from two paths, the door's bytes by one.
#include "platform/lines/two_path_line.h"

namespace platform {

bool TwoPathLine::Open() {
  if (!line_->Open()) return false;
  keys_->Open();
  return true;
}

void TwoPathLine::Close() {
  keys_->Close();
  line_->Close();
}

void TwoPathLine::Flush() {
  line_->Flush();
  if (keys_->IsOpen()) keys_->Flush();
}

// The named line's bytes first, then the other path's; a lost named line
// is a lost caller, whatever the other path still holds.
LineResult TwoPathLine::Read(std::span<char> buffer) {
  LineResult got = line_->Read(buffer);
  if (got.status == LineStatus::kLost || !keys_->IsOpen() || got.count == buffer.size()) return got;
  LineResult more = keys_->Read(buffer.subspan(got.count));
  return {got.count + more.count, LineStatus::kOk};
}

size_t TwoPathLine::Waiting() {
  return line_->Waiting() + (keys_->IsOpen() ? keys_->Waiting() : 0);
}

void TwoPathLine::Watches(WatchSet& set) {
  line_->Watches(set);
  if (keys_->IsOpen()) keys_->Watches(set);
}

void TwoPathLine::Service(const WatchSet& found) {
  line_->Service(found);
  if (keys_->IsOpen()) keys_->Service(found);
}

}  // namespace platform
