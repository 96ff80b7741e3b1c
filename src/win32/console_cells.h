#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <array>

#include "platform/video.h"

namespace lw {

using ConsoleRow = std::array<CHAR_INFO, Video::kCols>;

// One row (1-25) of the PC screen as console cells. The console's attribute
// bits are the PC's, so the attribute goes over as it stands; its top bit,
// blinking on the PC, is the bright background the PC shows with blinking off.
ConsoleRow RowCells(const Video& video, int row);

}  // namespace lw
