#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <set>
#include <utility>

#include "platform/video.h"

namespace lw::test {

using Cells = std::array<uint16_t, Video::kCells>;
using CellSet = std::set<std::pair<int, int>>;  // (row, column)

// Every cell a different mix of character and attribute, the attributes all
// 1 to 7 on black, so that a window's attribute or a black shadow stands out
// and any cell that is changed or put back in the wrong place shows. `seed`
// gives each screen of a series its own look.
inline void PaintPattern(Video& video, int seed = 0) {
  for (int i = 0; i < Video::kCells; ++i) {
    int n = i + 7 * seed;
    video.Put(i, Video::MakeCell('!' + n % 89, 1 + (n / 89 + seed) % 7));
  }
}

// The cells that differ from `before`.
inline CellSet ChangedCells(const Cells& before, const Cells& after) {
  CellSet changed;
  for (int row = 1; row <= Video::kRows; ++row) {
    for (int col = 1; col <= Video::kCols; ++col) {
      auto i = static_cast<size_t>(Video::IndexOf(row, col));
      if (before[i] != after[i]) changed.insert({row, col});
    }
  }
  return changed;
}
inline CellSet ChangedCells(const Cells& before, const Video& after) {
  return ChangedCells(before, after.cells());
}

inline CellSet Rectangle(int top, int left, int bottom, int right) {
  CellSet cells;
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) cells.insert({row, col});
  }
  return cells;
}

inline CellSet Union(CellSet a, const CellSet& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// The smallest rectangle around every cell of one attribute; all zero when
// there is none.
struct Bounds {
  int top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const Bounds&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Bounds& b) {
  return out << "rows " << b.top << "-" << b.bottom << ", columns " << b.left << "-" << b.right;
}

inline Bounds BoundsOfAttr(const Video& video, int attr) {
  Bounds b;
  for (int row = 1; row <= Video::kRows; ++row) {
    for (int col = 1; col <= Video::kCols; ++col) {
      if (video.AttrAt(row, col) != attr) continue;
      if (b.top == 0) b = {row, col, row, col};
      b.left = std::min(b.left, col);
      b.right = std::max(b.right, col);
      b.bottom = row;
    }
  }
  return b;
}

}  // namespace lw::test
