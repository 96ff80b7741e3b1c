/*
 * Turns a row of the PC screen into console cells, and finds blinking cells by attribute alone, so
 * a blinking space counts too.
 */
#include "win32/console_cells.h"

#include <algorithm>

#include "platform/cp437.h"

namespace lw {

namespace {

bool Blinks(uint16_t cell) {
  return BlinksIn(Video::AttrOf(cell));
}

}  // namespace

ConsoleRow RowCells(const Video& video, int row, BlinkText blink) {
  ConsoleRow cells{};
  for (int col = 1; col <= Video::kCols; ++col) {
    CHAR_INFO& cell = cells[static_cast<unsigned>(col - 1)];
    int ch = video.CharAt(row, col);
    int attr = video.AttrAt(row, col);
    if (BlinksIn(attr)) {
      attr &= ~kBlinkBit;
      // The blink bit is already gone here, so the blank half keeps just the background colour.
      if (blink == BlinkText::kBlank) {
        ch = ' ';
        attr &= kBackgroundBits;
      }
    }
    cell.Char.UnicodeChar = static_cast<WCHAR>(Cp437ToUnicode()[static_cast<unsigned>(ch)]);
    cell.Attributes = static_cast<WORD>(attr);
  }
  return cells;
}

bool AnyBlinking(const Video& video) {
  return std::any_of(video.cells().begin(), video.cells().end(), Blinks);
}

bool RowBlinks(const Video& video, int row) {
  // Cells lie row after row, rows counted from 1: row 25 starts at 24 * 80 = 1920. A row outside
  // 1-25 would run outside the cells.
  auto first = video.cells().begin() + (row - 1) * Video::kCols;
  return std::any_of(first, first + Video::kCols, Blinks);
}

}  // namespace lw
