// A caller whose keys come by two paths: the line a host named (a socket)
// and the door's standard input, a pseudo-terminal that the host's relay
// also feeds from the same socket. Each key arrives by one path or the
// other, so both are read as the caller's; everything the door sends goes
// by the named line only, which carries the hang-up as well.
#pragma once

#include <memory>

#include "platform/loop/line.h"

namespace platform {

class TwoPathLine : public Line {
 public:
  TwoPathLine(std::unique_ptr<Line> line, std::unique_ptr<Line> keys)
      : line_(std::move(line)), keys_(std::move(keys)) {}

  // The named line must open; the second path is read when it opens too.
  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return line_->IsOpen(); }
  void Flush() override;
  LineResult Read(std::span<char> buffer) override;
  size_t Waiting() override;
  LineResult Write(std::string_view bytes) override { return line_->Write(bytes); }
  size_t Queued() const override { return line_->Queued(); }
  void Push() override { line_->Push(); }
  void DropQueued() override { line_->DropQueued(); }
  bool CarrierLost() override { return line_->CarrierLost(); }
  void Linger() override { line_->Linger(); }
  int Fd() const override { return line_->Fd(); }
  void Watches(WatchSet& set) override;
  void Service(const WatchSet& found) override;
  TimePoint NextCheck() const override { return line_->NextCheck(); }
  LineKind Kind() const override { return line_->Kind(); }
  bool SetUtf8(bool on) override { return line_->SetUtf8(on); }

 private:
  std::unique_ptr<Line> line_;
  std::unique_ptr<Line> keys_;
};

}  // namespace platform
