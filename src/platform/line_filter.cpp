// A line with filters between the door and its transport.
#include "platform/line_filter.h"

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
  return transport_->Open();
}

void FilteredLine::Close() { transport_->Close(); }

// The transport's carrier-loss event is this line's.
void FilteredLine::TakeEvent() {
  if (!transport_->carrierEvent) return;
  transport_->carrierEvent = false;
  carrierEvent = true;
}

// Sends bytes as filter number `filter` gives them: through the filters
// below it, then on the transport.
void FilteredLine::SendBelow(size_t filter, std::string bytes) {
  for (size_t i = filter + 1; i < filters_.size() && !bytes.empty(); ++i) {
    std::string out;
    filters_[i]->Outgoing(bytes, out);
    bytes = std::move(out);
  }
  if (!bytes.empty()) transport_->Send(bytes);
  TakeEvent();
}

// Once everything filtered has been read, takes what the transport holds
// and passes it up through the filters, answering where a filter answers.
void FilteredLine::Pull() {
  if (head_ < in_.size()) return;
  in_.clear();
  head_ = 0;
  std::string raw;
  while (raw.size() < kChunk && transport_->CharReady()) {
    raw += static_cast<char>(transport_->ReadChar());
  }
  TakeEvent();
  for (size_t i = filters_.size(); i-- > 0 && !raw.empty();) {
    std::string up, reply;
    filters_[i]->Incoming(raw, up, reply);
    if (!reply.empty()) SendBelow(i, std::move(reply));
    raw = std::move(up);
  }
  in_ = std::move(raw);
}

bool FilteredLine::CharReady() {
  Pull();
  return head_ < in_.size();
}

int FilteredLine::ReadChar() {
  Pull();
  if (head_ >= in_.size()) return 0;
  return static_cast<unsigned char>(in_[head_++]);
}

void FilteredLine::Flush() {
  in_.clear();
  head_ = 0;
  transport_->Flush();
}

// While no filter changes a byte, the bytes go to the transport as they
// are, in one send. Otherwise they go a piece at a time, until a piece does
// not all go (the carrier went, or the door was asked to end while the
// caller was not taking bytes): the pieces after it are dropped with it.
bool FilteredLine::Send(std::string_view bytes) {
  if (PassesThrough()) return SendPiece(bytes);
  while (!bytes.empty()) {
    std::string_view piece = bytes.substr(0, kSendPiece);
    bytes.remove_prefix(piece.size());
    if (!SendPiece(piece)) return false;
  }
  return true;
}

// Filters that change nothing are passed by, so bytes that no filter
// changes reach the transport without a copy. The two buffers take turns
// and keep their room from one piece to the next.
bool FilteredLine::SendPiece(std::string_view bytes) {
  for (size_t i = 0; i < filters_.size() && !bytes.empty(); ++i) {
    if (filters_[i]->PassesThrough()) continue;
    std::string& out = bytes.data() == sendA_.data() ? sendB_ : sendA_;
    out.clear();
    filters_[i]->Outgoing(bytes, out);
    bytes = out;
  }
  bool sent = bytes.empty() || transport_->Send(bytes);
  TakeEvent();
  return sent;
}

bool FilteredLine::PassesThrough() const {
  for (const auto& filter : filters_) {
    if (!filter->PassesThrough()) return false;
  }
  return true;
}

bool FilteredLine::SetUtf8(bool on) {
  bool done = false;
  for (auto& filter : filters_) done = filter->SetUtf8(on) || done;
  return done;
}

std::unique_ptr<Line> WithFilters(std::unique_ptr<Line> transport,
                                  std::vector<std::unique_ptr<LineFilter>> filters) {
  if (!transport || filters.empty()) return transport;
  return std::make_unique<FilteredLine>(std::move(transport), std::move(filters));
}

}  // namespace platform
