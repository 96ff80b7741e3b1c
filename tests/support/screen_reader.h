#pragma once

#include <string>

#include "platform/video.h"

namespace lw::test {

// A row as its code page 437 bytes, trailing blanks kept (80 characters).
std::string RowText(const Video& video, int row);
// Columns `col` to `col + length - 1` of a row.
std::string TextAt(const Video& video, int row, int col, int length);
// The whole screen, rows joined by newlines, trailing blanks trimmed: for
// failure messages.
std::string ScreenDump(const Video& video);

}  // namespace lw::test
