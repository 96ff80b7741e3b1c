#include "win32/console_cells.h"

#include "platform/cp437.h"

namespace lw {

ConsoleRow RowCells(const Video& video, int row) {
  ConsoleRow cells{};
  for (int col = 1; col <= Video::kCols; ++col) {
    CHAR_INFO& cell = cells[static_cast<unsigned>(col - 1)];
    cell.Char.UnicodeChar =
        static_cast<WCHAR>(Cp437ToUnicode()[static_cast<unsigned>(video.CharAt(row, col))]);
    cell.Attributes = static_cast<WORD>(video.AttrAt(row, col));
  }
  return cells;
}

}  // namespace lw
