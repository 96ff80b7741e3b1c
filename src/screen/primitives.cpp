#include "screen/primitives.h"

namespace lw {

namespace {

// The rectangle routines step from row to row by a fixed 160 bytes, the row
// of an 80-column mode, whatever the mode reports.
constexpr int64_t kRowStep = 80;

// Positions are worked out wide: a wild row or column must land off the page,
// never wrap round into it.
int64_t CellIndex(int64_t row, int64_t col) {
  return (row - 1) * Video::kCols + (col - 1);
}

bool OnPage(int64_t index) {
  return index >= 0 && index < Video::kCells;
}

// One cell access, each behind its own retrace wait. Off the page the write
// goes nowhere and a read gives 0.
void Write(Video& video, int64_t index, uint16_t cell) {
  video.CountAccess();
  if (OnPage(index)) video.Put(static_cast<int>(index), cell);
}

uint16_t Read(Video& video, int64_t index) {
  video.CountAccess();
  return OnPage(index) ? video.Get(static_cast<int>(index)) : 0;
}

void WriteText(Video& video, int64_t first, std::string_view text, int attr) {
  int64_t index = first;
  for (char ch : text) Write(video, index++, Video::MakeCell(static_cast<unsigned char>(ch), attr));
}

// The row count is looked at only after a row is done, so the first row is
// always worked; a row of no columns touches nothing.
template <typename CellAction>
void ForEachCell(int row, int col, int rows, int cols, CellAction action) {
  int64_t rowStart = CellIndex(row, col);
  int64_t element = 0;
  int64_t rowsLeft = rows;
  do {
    for (int64_t j = 0; j < cols; ++j) {
      if (!action(rowStart + j, element++)) return;
    }
    rowStart += kRowStep;
  } while (--rowsLeft > 0);
}

}  // namespace

void QPRINT(Video& video, int row, int col, std::string_view text, int attr) {
  if (text.empty()) return;
  WriteText(video, CellIndex(row, col), text, attr);
}

void QPRINTC(Video& video, int row, int leftColumn, int rightColumn, std::string_view text,
             int attr) {
  if (text.empty()) return;
  int64_t length = static_cast<int64_t>(text.size());
  int64_t startColumn = (int64_t{leftColumn} + rightColumn) / 2 - length / 2;
  WriteText(video, CellIndex(row, startColumn), text, attr);
}

void QFILL(Video& video, int row, int col, int rows, int cols, int ch, int attr) {
  uint16_t cell = Video::MakeCell(ch, attr);
  ForEachCell(row, col, rows, cols, [&](int64_t index, int64_t) {
    Write(video, index, cell);
    return true;
  });
}

void QATTR(Video& video, int row, int col, int rows, int cols, int attr) {
  ForEachCell(row, col, rows, cols, [&](int64_t index, int64_t) {
    video.CountAccess();
    if (OnPage(index)) {
      int at = static_cast<int>(index);
      video.Put(at, Video::MakeCell(video.Get(at), attr));
    }
    return true;
  });
}

void QSAVE(Video& video, int row, int col, int rows, int cols, std::span<uint16_t> buffer) {
  ForEachCell(row, col, rows, cols, [&](int64_t index, int64_t element) {
    if (element >= static_cast<int64_t>(buffer.size())) return false;
    buffer[static_cast<size_t>(element)] = Read(video, index);
    return true;
  });
}

void QREST(Video& video, int row, int col, int rows, int cols, std::span<const uint16_t> buffer) {
  ForEachCell(row, col, rows, cols, [&](int64_t index, int64_t element) {
    if (element >= static_cast<int64_t>(buffer.size())) return false;
    Write(video, index, buffer[static_cast<size_t>(element)]);
    return true;
  });
}

}  // namespace lw
