/*
 * Writes characters into the video cells at a cursor that moves on with each one. Wrapping is put
 * off: a character in column 80 leaves the column at 81, and only the next character calls
 * NewLine, which may scroll. A row that is exactly full therefore scrolls nothing until more text
 * comes.
 */
#include "platform/console.h"

#include <string>

namespace lw {

std::string NumberText(long value) {
  std::string text = value < 0 ? "-" : " ";
  // Negating as unsigned keeps the smallest long, which has no positive counterpart, from
  // overflowing.
  unsigned long magnitude =
      value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  text += std::to_string(magnitude);
  text += ' ';
  return text;
}

int Console::Attribute() const {
  int attr = (foreground_ & kForegroundBits) | (background_ << kBackgroundShift);
  // Blinking yellow (30) on blue (1) is 14 + 16 = 0x1E, and with the blink bit 0x9E.
  if (foreground_ >= kBlinking) attr |= kBlinkBit;
  return attr;
}

void Console::Locate(int row, int col) {
  row_ = row < 1 ? 1 : (row > Video::kRows ? Video::kRows : row);
  col_ = col < 1 ? 1 : (col > Video::kCols ? Video::kCols : col);
}

void Console::PrintChar(int ch) {
  if (col_ > Video::kCols) NewLine();
  video_.Set(row_, col_, ch, Attribute());
  ++col_;
}

void Console::Print(std::string_view text) {
  for (char c : text) PrintChar(static_cast<unsigned char>(c));
}

void Console::PrintNumber(long value) {
  Print(NumberText(value));
}

void Console::ScrollUp() {
  auto& cells = video_.cells();
  // Indexes rise so that each cell is read before it is overwritten; row 24 moves to row 23, and
  // row 25 is not touched.
  for (int index = 0; index < (Video::kRows - 2) * Video::kCols; ++index) {
    cells[static_cast<unsigned>(index)] = cells[static_cast<unsigned>(index + Video::kCols)];
  }
  for (int col = 1; col <= Video::kCols; ++col) video_.Set(Video::kRows - 1, col, ' ', Attribute());
}

void Console::NewLine() {
  col_ = 1;
  if (row_ < Video::kRows - 1) {
    ++row_;
    return;
  }
  // Ending a line on row 24 or 25 scrolls rows 1-24 and leaves the cursor on row 24.
  ScrollUp();
  row_ = Video::kRows - 1;
}

void Console::Cls() {
  video_.cells().fill(Video::Blank(Attribute()));
  row_ = 1;
  col_ = 1;
}

void Console::TextMode() {
  foreground_ = kLightGray;
  background_ = kBlack;
  cursorVisible = false;
  Cls();
}

}  // namespace lw
