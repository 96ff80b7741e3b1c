#pragma once

#include <array>
#include <cstdint>

#include "platform/colors.h"

namespace lw {

// The colour text page: 80 x 25 cells, row-major, each a 16-bit word with the
// code page 437 character in the low byte and the attribute in the high byte.
class Video {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  static constexpr int kCells = kRows * kCols;

  Video() { cells_.fill(Blank(kLightGray)); }

  // A cell's two bytes: the character low, the attribute high.
  static constexpr int kByte = 0xFF;
  static constexpr int kAttrShift = 8;

  static constexpr uint16_t MakeCell(int ch, int attr) {
    return static_cast<uint16_t>((ch & kByte) | ((attr & kByte) << kAttrShift));
  }
  static constexpr int CharOf(uint16_t cell) { return cell & kByte; }
  static constexpr int AttrOf(uint16_t cell) { return cell >> kAttrShift; }
  static constexpr uint16_t Blank(int attr) { return MakeCell(' ', attr); }
  static constexpr int IndexOf(int row, int col) { return (row - 1) * kCols + (col - 1); }
  static constexpr bool OnPage(int index) { return index >= 0 && index < kCells; }

  // Cells outside the page are dropped on write and read as 0: on the PC they
  // were unseen video memory, here they would be someone else's memory.
  void Put(int index, uint16_t cell) {
    if (OnPage(index)) cells_[static_cast<unsigned>(index)] = cell;
  }
  uint16_t Get(int index) const { return OnPage(index) ? cells_[static_cast<unsigned>(index)] : 0; }

  uint16_t At(int row, int col) const { return Get(IndexOf(row, col)); }
  int CharAt(int row, int col) const { return CharOf(At(row, col)); }
  int AttrAt(int row, int col) const { return AttrOf(At(row, col)); }
  void Set(int row, int col, int ch, int attr) { Put(IndexOf(row, col), MakeCell(ch, attr)); }

  const std::array<uint16_t, kCells>& cells() const { return cells_; }
  std::array<uint16_t, kCells>& cells() { return cells_; }

  // Every direct cell access waits for one horizontal retrace; the count is
  // turned into time at the next showing of the screen.
  void CountAccess() { ++pendingAccesses_; }
  uint64_t TakeAccesses() {
    uint64_t n = pendingAccesses_;
    pendingAccesses_ = 0;
    return n;
  }
  uint64_t PendingAccesses() const { return pendingAccesses_; }

 private:
  std::array<uint16_t, kCells> cells_{};
  uint64_t pendingAccesses_ = 0;
};

}  // namespace lw
