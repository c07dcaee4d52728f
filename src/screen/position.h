// Rows and columns of the text screen, 1-based, as two types so that a row
// can never be passed where a column is wanted. They count and compare like
// numbers; Value() gives the number at the edges (text, indexes).
#pragma once

#include <compare>

namespace screen {

template <class Tag>
class Coordinate {
 public:
  constexpr Coordinate() = default;
  constexpr explicit Coordinate(int n) : n_(n) {}
  constexpr int Value() const { return n_; }

  friend constexpr auto operator<=>(Coordinate, Coordinate) = default;
  constexpr Coordinate& operator++() {
    ++n_;
    return *this;
  }
  constexpr Coordinate& operator--() {
    --n_;
    return *this;
  }
  constexpr Coordinate& operator+=(int d) {
    n_ += d;
    return *this;
  }
  constexpr Coordinate& operator-=(int d) {
    n_ -= d;
    return *this;
  }
  friend constexpr Coordinate operator+(Coordinate c, int d) { return c += d; }
  friend constexpr Coordinate operator-(Coordinate c, int d) { return c -= d; }
  // How far apart two rows (or two columns) are.
  friend constexpr int operator-(Coordinate a, Coordinate b) { return a.n_ - b.n_; }
  // For streams (test messages, logs); the number alone.
  template <class Out>
  friend Out& operator<<(Out& out, Coordinate c) {
    return out << c.n_;
  }

 private:
  int n_ = 0;
};

using Row = Coordinate<struct RowTag>;
using Col = Coordinate<struct ColTag>;

}  // namespace screen
