// Filters change bytes on their way between the door and the transport
// that carries them: telnet commands and 0xFF doubling on a socket, CP437
// to UTF-8 and back for a UTF-8 caller. They sit at the line, below
// everything that counts columns or rows, so the rest of the door sees the
// caller's bytes as CP437 only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loop/line.h"

namespace platform {

class LineFilter {
 public:
  virtual ~LineFilter() = default;
  // Bytes the door sends, appended to out as the transport should carry
  // them.
  virtual void Outgoing(std::string_view bytes, std::string& out) = 0;
  // Bytes the transport delivered, appended to in as the door should read
  // them. A filter may hold back an unfinished sequence until the rest
  // comes, and may answer on the transport (a telnet negotiation) through
  // reply, which goes out through the filters below it.
  virtual void Incoming(std::string_view bytes, std::string& in, std::string& reply) = 0;
  // Turns CP437 <-> UTF-8 translation on or off; false from a filter that
  // does not translate charsets.
  virtual bool SetUtf8(bool on) {
    (void)on;
    return false;
  }
  // True while the filter changes no byte either way, so that the line
  // passes bytes by it without copying them (a screen file is megabytes).
  virtual bool PassesThrough() const { return false; }
  // Whole characters from the transport the filter could not hand on.
  virtual size_t DroppedCharacters() const { return 0; }
};

// A line whose bytes pass through filters: the first filter is nearest the
// door, the last nearest the transport. Everything else (opening, the
// carrier, the descriptor to wait on, the kind) is the transport's.
class FilteredLine : public Line {
 public:
  FilteredLine(std::unique_ptr<Line> transport, std::vector<std::unique_ptr<LineFilter>> filters);

  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return transport_->IsOpen(); }
  void Flush() override;
  LineResult Read(std::span<char> buffer) override;
  size_t Waiting() override;
  LineResult Write(std::string_view bytes) override;
  size_t Queued() const override { return transport_->Queued() + held_.size(); }
  void Push() override;
  void DropQueued() override;
  bool CarrierLost() override { return transport_->CarrierLost(); }
  void Linger() override { transport_->Linger(); }
  int Fd() const override { return transport_->Fd(); }
  void Watches(WatchSet& set) override { transport_->Watches(set); }
  void Service(const WatchSet& found) override;
  TimePoint NextCheck() const override { return transport_->NextCheck(); }
  LineKind Kind() const override { return transport_->Kind(); }
  bool SetUtf8(bool on) override;
  size_t DroppedCharacters() const override;

 private:
  void Pull();
  std::string_view Filtered(std::string_view bytes);
  LineStatus PushHeld();
  void SendBelow(size_t filter, std::string bytes);

  std::unique_ptr<Line> transport_;
  std::vector<std::unique_ptr<LineFilter>> filters_;
  std::string in_;  // filtered bytes not yet read
  size_t head_ = 0;
  std::string sendA_, sendB_;  // a piece on its way out, between filters
  std::string held_;           // a filtered piece the transport had no room for yet
};

// The transport itself when there are no filters, else the transport
// wrapped in them.
std::unique_ptr<Line> WithFilters(std::unique_ptr<Line> transport,
                                  std::vector<std::unique_ptr<LineFilter>> filters);

}  // namespace platform
