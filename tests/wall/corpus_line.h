// The line factory of the recorded visits: the fake line itself for a COM
// port or standard I/O, and for a DOOR32.SYS socket the fake line as the
// socket under the filters the door's own factory puts on one (the charset
// filter, then telnet unless the host decoded it), so that the caller's
// bytes are the ones a socket would carry.
#pragma once

#include <memory>
#include <vector>

#include "platform/lines/line_factory.h"
#include "platform/lines/line_filter.h"
#include "platform/lines/telnet.h"
#include "platform/lines/utf8_filter.h"
#include "support/fakes.h"

namespace corpus {

// Another owner's line, used through this one: every call passes on.
class BorrowedLine : public platform::Line {
 public:
  explicit BorrowedLine(platform::Line& line) : line_(line) {}
  bool Open() override { return line_.Open(); }
  void Close() override { line_.Close(); }
  bool IsOpen() const override { return line_.IsOpen(); }
  void Flush() override { line_.Flush(); }
  platform::LineResult Read(std::span<char> buffer) override { return line_.Read(buffer); }
  size_t Waiting() override { return line_.Waiting(); }
  platform::LineResult Write(std::string_view bytes) override { return line_.Write(bytes); }
  size_t Queued() const override { return line_.Queued(); }
  void DropQueued() override { line_.DropQueued(); }
  bool CarrierLost() override { return line_.CarrierLost(); }
  void Linger() override { line_.Linger(); }
  int Fd() const override { return line_.Fd(); }
  void Watches(platform::WatchSet& set) override { line_.Watches(set); }
  void Service(const platform::WatchSet& found) override { line_.Service(found); }
  platform::TimePoint NextCheck() const override { return line_.NextCheck(); }
  platform::LineKind Kind() const override { return line_.Kind(); }
  bool SetUtf8(bool on) override { return line_.SetUtf8(on); }
  size_t DroppedCharacters() const override { return line_.DroppedCharacters(); }

 private:
  platform::Line& line_;
};

struct LineFactory : fakes::FakeLineFactory {
  explicit LineFactory(fakes::FakeLine& l) : fake(&l) { line = fake; }
  fakes::FakeLine* fake;
  std::unique_ptr<platform::Line> socket;
  platform::Line* Build(const platform::LinePlace& place) override {
    FakeLineFactory::Build(place);
    if (place.via != platform::LinePlace::Via::kDescriptor) return line;
    fake->kind = platform::LineKind::kSocket;
    std::vector<std::unique_ptr<platform::LineFilter>> filters;
    filters.push_back(std::make_unique<platform::Utf8Filter>());
    if (place.telnet) filters.push_back(std::make_unique<platform::TelnetFilter>());
    socket = platform::WithFilters(std::make_unique<BorrowedLine>(*fake), std::move(filters));
    return socket.get();
  }
};

}  // namespace corpus
