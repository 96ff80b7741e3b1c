#pragma once

#include <string>

#include "platform/video.h"

namespace lw {

struct FrameStyle {
  bool utf8 = true;     // characters as Unicode (UTF-8), else as ASCII look-alikes
  bool escapes = true;  // colours as SGR sequences
  int colors = 16;      // the terminal's colour count, as for LookOf
};

// The 80 x 25 screen as text: 25 lines of 80 characters, each ending in '\n'.
// With escapes, each line starts by setting its first cell's colours, sets
// them again wherever the attribute changes and ends by resetting them, so
// nothing bleeds past the 80th column.
std::string FrameText(const Video& video, const FrameStyle& style);

}  // namespace lw
