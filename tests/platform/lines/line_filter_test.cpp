// Filters at the line: bytes change on the way out and the way in, in the
// order of the filters; a sequence cut between two reads is held until the
// rest comes; answers go out through the filters below the one answering;
// and the transport's carrier loss is the filtered line's.
#include "platform/lines/line_filter.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fakes.h"

namespace {

// Doubles 0xFF going out and undoubles it coming in, as telnet does; a "?"
// from the caller is answered with "!" and not passed on.
struct Doubler : platform::LineFilter {
  std::string held;
  void Outgoing(std::string_view bytes, std::string& out) override {
    for (char c : bytes) {
      out += c;
      if (c == '\xff') out += c;
    }
  }
  void Incoming(std::string_view bytes, std::string& in, std::string& reply) override {
    std::string all = held + std::string(bytes);
    held.clear();
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == '?') {
        reply += '!';
      } else if (all[i] != '\xff') {
        in += all[i];
      } else if (i + 1 == all.size()) {
        held = "\xff";  // the rest of the pair comes later
      } else {
        in += all[++i];
      }
    }
  }
};

// Upper-cases what the door sends; answers a "#" from the caller with 0xFF.
struct Upper : platform::LineFilter {
  void Outgoing(std::string_view bytes, std::string& out) override {
    for (char c : bytes) out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  void Incoming(std::string_view bytes, std::string& in, std::string& reply) override {
    for (char c : bytes) {
      if (c == '#')
        reply += '\xff';
      else
        in += c;
    }
  }
};

struct FilterTest : ::testing::Test {
  fakes::FakeClock clock;
  fakes::FakeLine* transport = nullptr;
  std::unique_ptr<platform::Line> line;
  void SetUp() override {
    auto fake = std::make_unique<fakes::FakeLine>(clock);
    transport = fake.get();
    std::vector<std::unique_ptr<platform::LineFilter>> filters;
    filters.push_back(std::make_unique<Upper>());
    filters.push_back(std::make_unique<Doubler>());
    line = platform::WithFilters(std::move(fake), std::move(filters));
    ASSERT_TRUE(line->Open());
  }
  // Reads in small buffers, so that reads meet the filters' pieces anywhere.
  std::string ReadAll() {
    std::string got;
    char buf[3];
    for (platform::LineResult r; (r = line->Read(buf)).count > 0;) got.append(buf, r.count);
    return got;
  }
};

TEST_F(FilterTest, BytesPassEveryFilterInOrderBothWays) {
  EXPECT_EQ(line->Write("hi\xff").count, 3u);
  EXPECT_EQ(transport->sent, "HI\xff\xff");
  transport->Type("ab\xff\xff");
  transport->Type("c\xff");
  EXPECT_EQ(ReadAll(),
            "ab\xff"
            "c");
  transport->Type(
      "\xff"
      "d");  // the second half of the pair
  EXPECT_EQ(ReadAll(),
            "\xff"
            "d");
  EXPECT_EQ(line->Kind(), transport->Kind());
  EXPECT_EQ(line->Fd(), transport->Fd());
}

TEST_F(FilterTest, AnswersGoOutThroughTheFiltersBelowTheOneAnswering) {
  transport->Type("x?#y");
  EXPECT_EQ(ReadAll(), "xy");
  // "!" from the doubler goes straight out; 0xFF from the upper filter is
  // doubled on its way.
  EXPECT_EQ(transport->sent, "!\xff\xff");
}

TEST_F(FilterTest, TheTransportsCarrierLossIsTheLines) {
  transport->HangUpAt(clock.Millis());
  EXPECT_EQ(line->Write("gone").status, platform::LineStatus::kLost);
  EXPECT_TRUE(line->CarrierLost());
  char c;
  EXPECT_EQ(line->Read({&c, 1}).status, platform::LineStatus::kLost);
  line->Close();
  EXPECT_FALSE(line->IsOpen());
}

// A screen file is megabytes: it goes out a piece at a time, with nothing
// lost or repeated where the pieces meet, also when the caller holds output
// back and the queue fills; a hang-up in the middle stops it there.
TEST_F(FilterTest, ALongWriteGoesOutWholeInPiecesAndStopsAtAHangUp) {
  std::string file;
  for (int i = 0; i < 200000; ++i) file += static_cast<char>("ab\xff\r\n"[i % 5]);
  std::string want;
  for (char c : file) {
    want += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (c == '\xff') want += c;
  }
  int sends = 0;
  transport->onSend = [&](std::string_view) { ++sends; };
  platform::LineResult r = line->Write(file);
  EXPECT_EQ(r.count, file.size());
  EXPECT_EQ(r.status, platform::LineStatus::kOk);
  EXPECT_EQ(transport->sent, want);
  EXPECT_GT(sends, 1);

  // Held back: the queue takes what it has room for, the rest comes later.
  transport->sent.clear();
  transport->HoldUntil(clock.Millis() + 1000);
  std::string_view rest = file;
  r = line->Write(rest);
  EXPECT_EQ(r.status, platform::LineStatus::kFull);
  EXPECT_LT(r.count, file.size());
  EXPECT_EQ(transport->sent, "");
  EXPECT_GT(line->Queued(), 0u);
  while (!rest.empty()) {
    rest.remove_prefix(r.count);
    clock.Advance(1000);
    line->Service({});
    r = line->Write(rest);
  }
  line->Service({});
  EXPECT_EQ(line->Queued(), 0u);
  EXPECT_EQ(transport->sent, want);

  transport->sent.clear();
  transport->onSend = [&](std::string_view) { transport->HangUpAt(clock.Millis()); };
  r = line->Write(file);
  EXPECT_EQ(r.status, platform::LineStatus::kLost);
  EXPECT_LT(transport->sent.size(), want.size() / 2);
  EXPECT_EQ(transport->sent, want.substr(0, transport->sent.size()));
}

TEST(WithFilters, NoFiltersIsTheTransportItself) {
  fakes::FakeClock clock;
  auto fake = std::make_unique<fakes::FakeLine>(clock);
  platform::Line* raw = fake.get();
  EXPECT_EQ(platform::WithFilters(std::move(fake), {}).get(), raw);
}

}  // namespace
