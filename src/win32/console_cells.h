#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <array>

#include "platform/colors.h"
#include "platform/video.h"

namespace lw {

using ConsoleRow = std::array<CHAR_INFO, Video::kCols>;

// Whether blinking text is shown or only its background, at the moment the
// cells are made.
enum class BlinkText { kShown, kBlank };

// One row (1-25) of the PC screen as console cells. The console's attribute
// bits are the PC's, except the top one: blinking on the PC, a bright
// background on the console, which has no blinking. A blinking cell therefore
// keeps its colours without that bit, and shows its character or, with
// `blink` blank, only its background.
ConsoleRow RowCells(const Video& video, int row, BlinkText blink);

// Whether any cell of `video` blinks.
bool AnyBlinking(const Video& video);
// Whether any cell of row `row` (1-25) blinks.
bool RowBlinks(const Video& video, int row);

}  // namespace lw
