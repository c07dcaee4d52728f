// A line with filters between the door and its transport.
#include "platform/lines/line_filter.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {

constexpr size_t kChunk = 4096;  // raw bytes taken from the transport at once
// Door bytes filtered and handed to the transport at once: a screen file
// starts moving after its first piece is filtered, the next piece is
// filtered while the caller's side takes the last, and the buffers stay
// small however large the file.
constexpr size_t kSendPiece = 65536;

}  // namespace

FilteredLine::FilteredLine(std::unique_ptr<Line> transport,
                           std::vector<std::unique_ptr<LineFilter>> filters)
    : transport_(std::move(transport)), filters_(std::move(filters)) {}

bool FilteredLine::Open() {
  in_.clear();
  head_ = 0;
  held_.clear();
  return transport_->Open();
}

void FilteredLine::Close() { transport_->Close(); }

// Sends bytes as filter number `filter` gives them (a filter's answer on
// the transport): through the filters below it, then on the transport.
void FilteredLine::SendBelow(size_t filter, std::string bytes) {
  for (size_t i = filter + 1; i < filters_.size() && !bytes.empty(); ++i) {
    std::string out;
    filters_[i]->Outgoing(bytes, out);
    bytes = std::move(out);
  }
  if (!bytes.empty()) transport_->Write(bytes);
}

// Once everything filtered has been read, takes what the transport holds
// and passes it up through the filters, answering where a filter answers.
void FilteredLine::Pull() {
  if (head_ < in_.size()) return;
  in_.clear();
  head_ = 0;
  char buf[kChunk];
  LineResult got = transport_->Read(buf);
  std::string raw(buf, got.count);
  for (size_t i = filters_.size(); i-- > 0 && !raw.empty();) {
    std::string up, reply;
    filters_[i]->Incoming(raw, up, reply);
    if (!reply.empty()) SendBelow(i, std::move(reply));
    raw = std::move(up);
  }
  in_ = std::move(raw);
}

size_t FilteredLine::Waiting() {
  Pull();
  return in_.size() - head_;
}

LineResult FilteredLine::Read(std::span<char> buffer) {
  Pull();
  size_t n = std::min(buffer.size(), in_.size() - head_);
  std::copy_n(in_.data() + head_, n, buffer.data());
  head_ += n;
  if (n == 0 && transport_->CarrierLost()) return {0, LineStatus::kLost};
  return {n, LineStatus::kOk};
}

void FilteredLine::Flush() {
  in_.clear();
  head_ = 0;
  transport_->Flush();
}

// Filters that change nothing are passed by, so bytes that no filter
// changes reach the transport without a copy. The two buffers take turns
// and keep their room from one piece to the next.
std::string_view FilteredLine::Filtered(std::string_view bytes) {
  for (size_t i = 0; i < filters_.size() && !bytes.empty(); ++i) {
    if (filters_[i]->PassesThrough()) continue;
    std::string& out = bytes.data() == sendA_.data() ? sendB_ : sendA_;
    out.clear();
    filters_[i]->Outgoing(bytes, out);
    bytes = out;
  }
  return bytes;
}

// Offers the transport the piece it had no room for.
LineStatus FilteredLine::PushHeld() {
  if (held_.empty()) return LineStatus::kOk;
  LineResult r = transport_->Write(held_);
  held_.erase(0, r.count);
  if (r.status == LineStatus::kLost) return r.status;
  return held_.empty() ? LineStatus::kOk : LineStatus::kFull;
}

// Bytes go through the filters a piece at a time (all at once while no
// filter changes them); a filtered piece the transport cannot take whole
// is held here until the loop has drained the transport's queue.
LineResult FilteredLine::Write(std::string_view bytes) {
  LineStatus first = PushHeld();
  if (first != LineStatus::kOk) return {0, first};
  size_t taken = 0;
  while (taken < bytes.size()) {
    std::string_view piece = bytes.substr(taken);
    bool filtering = std::any_of(filters_.begin(), filters_.end(),
                                 [](const auto& f) { return !f->PassesThrough(); });
    if (filtering) piece = piece.substr(0, kSendPiece);
    std::string_view out = Filtered(piece);
    LineResult r = transport_->Write(out);
    if (r.status == LineStatus::kLost) return {taken, r.status};
    if (!filtering) return r;  // the bytes themselves: the transport's count is ours
    taken += piece.size();
    if (r.count < out.size()) {
      held_.assign(out.substr(r.count));
      return {taken, LineStatus::kFull};
    }
  }
  return {taken, LineStatus::kOk};
}

void FilteredLine::Push() {
  PushHeld();
  transport_->Push();
}

void FilteredLine::DropQueued() {
  held_.clear();
  transport_->DropQueued();
}

void FilteredLine::Service(const WatchSet& found) {
  transport_->Service(found);
  PushHeld();
}

bool FilteredLine::SetUtf8(bool on) {
  bool done = false;
  for (auto& filter : filters_) done = filter->SetUtf8(on) || done;
  return done;
}

size_t FilteredLine::DroppedCharacters() const {
  size_t dropped = 0;
  for (const auto& filter : filters_) dropped += filter->DroppedCharacters();
  return dropped;
}

std::unique_ptr<Line> WithFilters(std::unique_ptr<Line> transport,
                                  std::vector<std::unique_ptr<LineFilter>> filters) {
  if (!transport || filters.empty()) return transport;
  return std::make_unique<FilteredLine>(std::move(transport), std::move(filters));
}

}  // namespace platform
