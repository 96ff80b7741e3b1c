#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/video.h"

// The six direct video primitives. They write straight into screen memory,
// never move the cursor or change the console colour, allocate nothing, and
// count one retrace wait for every cell they touch. Cells off the page are
// dropped.
namespace lw {

void QPRINT(Video& video, int row, int col, std::string_view text, int attr);
void QPRINTC(Video& video, int row, int leftColumn, int rightColumn, std::string_view text,
             int attr);
void QFILL(Video& video, int row, int col, int rows, int cols, int ch, int attr);
void QATTR(Video& video, int row, int col, int rows, int cols, int attr);
void QSAVE(Video& video, int row, int col, int rows, int cols, std::span<uint16_t> buffer);
void QREST(Video& video, int row, int col, int rows, int cols, std::span<const uint16_t> buffer);

}  // namespace lw
