#pragma once

#include <string_view>

#include "platform/colors.h"
#include "platform/video.h"

namespace lw {

// Console output at the cursor in the current colours, as the PC's text
// console does it. Rows 1-24 scroll; row 25 never does.
class Console {
 public:
  explicit Console(Video& video) : video_(video) {}

  void Color(int foreground) { foreground_ = foreground & kForegroundNumberBits; }
  void Color(int foreground, int background) {
    foreground_ = foreground & kForegroundNumberBits;
    background_ = background & kBackgroundNumberBits;
  }
  void Background(int background) { background_ = background & kBackgroundNumberBits; }
  void Locate(int row, int col);
  void Print(std::string_view text);
  void PrintChar(int ch);
  void PrintLine(std::string_view text) {
    Print(text);
    NewLine();
  }
  void NewLine();
  // Numbers print as one blank (a minus sign when negative), the digits, one blank.
  void PrintNumber(long value);
  void Cls();
  // The 80 x 25 colour text mode: light grey on black, cleared, cursor home.
  void TextMode();

  int row() const { return row_; }
  // The column the next character goes to; 81 means the row is full and the
  // next character wraps.
  int col() const { return col_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  int Attribute() const;

  // Only the line editor shows the cursor, while it waits for typing.
  bool cursorVisible = false;

 private:
  void ScrollUp();

  Video& video_;
  int row_ = 1;
  int col_ = 1;
  int foreground_ = kLightGray;
  int background_ = kBlack;
};

// The number form of screens and files: " 61 ", "-3 ".
std::string NumberText(long value);

}  // namespace lw
