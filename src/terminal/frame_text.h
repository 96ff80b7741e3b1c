#pragma once

#include <string>
#include <string_view>

#include "platform/video.h"
#include "terminal/colors.h"

namespace lw {

struct FrameStyle {
  bool utf8 = true;             // characters as Unicode (UTF-8), else as ASCII look-alikes
  bool escapes = true;          // colours as SGR sequences
  int colors = kSixteenColors;  // the terminal's colour count, as for LookOf
};

// The 80 x 25 screen as text: 25 lines of 80 characters, each ending in '\n'.
// With escapes, each line starts by setting its first cell's colours, sets
// them again wherever the attribute changes and ends by resetting them, so
// nothing bleeds past the 80th column.
std::string FrameText(const Video& video, const FrameStyle& style);

// The screen as the program's last output on the terminal: the rows of
// FrameText with CR LF between them but none after the last, so that a
// terminal of 25 rows keeps all of them, then back up with `cursorUp` (the
// terminal's move one row up) to the start of the row below `cursorRow`,
// where the prompt came back under a DOS program's last output. A cursor on
// row 25 has the screen move up one row for it. Without `cursorUp` the
// prompt comes after the screen.
std::string LastScreenText(const Video& video, const FrameStyle& style, int cursorRow,
                           std::string_view cursorUp);

}  // namespace lw
