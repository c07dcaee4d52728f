// The wall for the board's web site: a page a browser shows and a JSON
// document for the board's own web code, both made from the wall's ten
// lines. Every character a caller or another board typed stays text.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace wall {

struct WebWall {
  std::array<std::string, 10> lines;    // as stored (CP437), oldest first
  std::array<std::string, 10> sources;  // another board's address; empty: this board's
  std::string board;                    // the board's name (CP437)
  int64_t updated = 0;                  // the last change, seconds since the epoch
};

// An HTML5 page of one file: UTF-8, its style inside, nothing fetched.
std::string WebPage(const WebWall& w);
// {"board", "updated", "lines": [{"text", "plain", "spans", "source"}]}.
std::string WebJson(const WebWall& w);

// Code page 437 bytes as UTF-8.
std::string Utf8Of(std::string_view cp437);
// Seconds since the epoch as UTC in ISO 8601: "2026-12-21T09:16:27Z".
std::string IsoUtc(int64_t seconds);

// The colour the wall screen starts line i (0 to 9) in.
int WallLineColor(size_t i);

}  // namespace wall
