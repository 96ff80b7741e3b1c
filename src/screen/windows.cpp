#include "screen/windows.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <span>
#include <string_view>

#include "screen/primitives.h"

namespace lw {

namespace {

constexpr int64_t kBufferCells = WindowStack::kLastCell + 1;

constexpr int kShadowAttr = kBlack;
// The shadow: a band two columns wide beside the window and one row below it.
constexpr int kShadowColumns = 2;
constexpr int kShadowRows = 1;
// The explode animation widens a box by at most this many columns a step.
constexpr int kMostColumnsAStep = 4;
// A box needs a frame on each side and room inside.
constexpr int kSmallestBox = 3;

// Corners and edges in the order a box is drawn: top left, top edge, top
// right, left edge, right edge, bottom left, bottom edge, bottom right.
using FrameChars = std::array<unsigned char, 8>;
constexpr std::array<FrameChars, 5> kFrames{{
    {218, 196, 191, 179, 179, 192, 196, 217},  // single line
    {201, 205, 187, 186, 186, 200, 205, 188},  // double line
    {214, 196, 183, 186, 186, 211, 196, 189},  // double sides, single top and bottom
    {213, 205, 184, 179, 179, 212, 205, 190},  // single sides, double top and bottom
    {17, 205, 187, 186, 186, 200, 205, 188},   // double line, a triangle in the corner
}};

// The area a window saves: the window itself and its shadow.
struct SavedArea {
  int top;
  int left;
  int rows;
  int cols;
  // QSAVE always works its first row, so even a window of no rows saves one.
  int64_t Cells() const { return int64_t{std::max(rows, 1)} * std::max(cols, 0); }
};

SavedArea AreaOf(int top, int left, int height, int width, Shadow shadow) {
  switch (shadow) {
    case Shadow::kLowerLeft:
      return {top, left - kShadowColumns, height + kShadowRows, width + kShadowColumns};
    case Shadow::kLowerRight:
      return {top, left, height + kShadowRows, width + kShadowColumns};
    default:
      return {top, left, height, width};
  }
}

SavedArea AreaOfLevel(const WindowStack& windows, int level) {
  auto k = static_cast<size_t>(level);
  return AreaOf(windows.top[k], windows.left[k], windows.height[k], windows.width[k],
                static_cast<Shadow>(windows.shadow[k]));
}

// Each save reserves twice its cells plus one; the second half is never used.
int32_t NextStart(int32_t start, int64_t cells) {
  int64_t next = int64_t{start} + 2 * cells + 1;
  return static_cast<int32_t>(std::min<int64_t>(next, std::numeric_limits<int32_t>::max()));
}

// Where a level's cells lie in the save buffer, cut to the buffer.
struct Room {
  size_t start;
  size_t count;
};

Room RoomOf(const WindowStack& windows, int level, int64_t cells) {
  int64_t start =
      std::clamp<int64_t>(windows.saveStart[static_cast<size_t>(level)], 0, kBufferCells);
  int64_t count = std::clamp<int64_t>(cells, 0, kBufferCells - start);
  return {static_cast<size_t>(start), static_cast<size_t>(count)};
}

bool Fits(const WindowStack& windows, int level, int64_t cells) {
  return level <= WindowStack::kDeepestLevel &&
         windows.saveStart[static_cast<size_t>(level)] + cells <= kBufferCells;
}

void MoveLevelDown(WindowStack& windows, size_t to) {
  size_t from = to + 1;
  windows.top[to] = windows.top[from];
  windows.height[to] = windows.height[from];
  windows.left[to] = windows.left[from];
  windows.width[to] = windows.width[from];
  windows.attr[to] = windows.attr[from];
  windows.shadow[to] = windows.shadow[from];
}

// Level 1 goes; every level above moves down one, its saved cells with it, so
// that level 1 saves from cell 0 again and each save follows the one below.
void ForgetOldestLevel(WindowStack& windows) {
  int count = windows.windowCount;
  if (count >= 2) {
    Room second = RoomOf(windows, 2, 0);
    Room last = RoomOf(windows, count, AreaOfLevel(windows, count).Cells());
    size_t end = std::max(second.start, last.start + last.count);
    auto buffer = windows.saveBuffer.begin();
    std::copy(buffer + static_cast<ptrdiff_t>(second.start), buffer + static_cast<ptrdiff_t>(end),
              buffer);
  }
  windows.saveStart[1] = 0;
  for (int level = 1; level < count; ++level) {
    auto k = static_cast<size_t>(level);
    MoveLevelDown(windows, k);
    windows.saveStart[k + 1] = NextStart(windows.saveStart[k], AreaOfLevel(windows, level).Cells());
  }
  windows.windowCount = count - 1;
}

// A wide window grows sideways faster, at most four columns a step. A window
// of no rows is as wide as a window gets.
int ColumnStep(int height, int width) {
  if (height <= 0) return kMostColumnsAStep;
  return std::clamp(width / height + 1, 1, kMostColumnsAStep);
}

// The box grows from its centre, one row at each end and a column step at
// each side per step, and every step is shown.
void Explode(Pc& pc, int top, int left, int height, int width, int attr, BoxFrame frameStyle) {
  int rowTop = top + height / 2;
  int rowEnd = top + height - height / 2;
  int colLeft = left + width / 2;
  int colEnd = left + width - width / 2;
  int step = ColumnStep(height, width);
  for (;;) {
    bool grew = false;
    if (top < rowTop) {
      --rowTop;
      grew = true;
    }
    if (top + height > rowEnd) {
      ++rowEnd;
      grew = true;
    }
    if (left < colLeft) {
      colLeft = std::max(colLeft - step, left);
      grew = true;
    }
    if (left + width > colEnd) {
      colEnd = std::min(colEnd + step, left + width);
      grew = true;
    }
    DrawBox(pc.video, rowTop, colLeft, rowEnd - rowTop, colEnd - colLeft, attr, frameStyle);
    pc.Pace();
    bool whole =
        rowTop == top && rowEnd == top + height && colLeft == left && colEnd == left + width;
    // A box of negative size never reaches its target; stop once it stops growing.
    if (whole || !grew) return;
  }
}

// The shadow is black blanks (black on black); a window with no rows or columns casts none,
// since it would fall outside the saved area.
void DrawShadow(Video& video, int top, int left, int height, int width, Shadow shadow) {
  if (height < 1 || width < 1) return;
  if (shadow == Shadow::kLowerLeft) {
    QFILL(video, top + 1, left - kShadowColumns, height - 1, kShadowColumns, ' ', kShadowAttr);
    QFILL(video, top + height, left - kShadowColumns, kShadowRows, width, ' ', kShadowAttr);
  } else if (shadow == Shadow::kLowerRight) {
    QFILL(video, top + 1, left + width, height - 1, kShadowColumns, ' ', kShadowAttr);
    QFILL(video, top + height, left + kShadowColumns, kShadowRows, width, ' ', kShadowAttr);
  }
}

void PutCorner(Video& video, int row, int col, unsigned char corner, int attr) {
  char ch = static_cast<char>(corner);
  QPRINT(video, row, col, std::string_view(&ch, 1), attr);
}

}  // namespace

void OpenWindow(Pc& pc, WindowStack& windows, int top, int left, int height, int width, int attr,
                BoxFrame frameStyle, Shadow shadow, Animation animation) {
  // The record keeps 16-bit numbers; work with what it will hold, so that the
  // area put back is the area saved.
  top = static_cast<int16_t>(top);
  left = static_cast<int16_t>(left);
  height = static_cast<int16_t>(height);
  width = static_cast<int16_t>(width);
  attr = static_cast<int16_t>(attr);
  shadow = static_cast<Shadow>(static_cast<int16_t>(shadow));
  windows.windowCount = std::clamp(windows.windowCount, 0, WindowStack::kDeepestLevel);

  SavedArea area = AreaOf(top, left, height, width, shadow);
  int64_t cells = area.Cells();
  while (windows.windowCount > 0 && !Fits(windows, windows.windowCount + 1, cells)) {
    ForgetOldestLevel(windows);
  }

  int level = ++windows.windowCount;
  auto k = static_cast<size_t>(level);
  windows.saveStart[k + 1] = NextStart(windows.saveStart[k], cells);
  windows.top[k] = static_cast<int16_t>(top);
  windows.left[k] = static_cast<int16_t>(left);
  windows.height[k] = static_cast<int16_t>(height);
  windows.width[k] = static_cast<int16_t>(width);
  windows.attr[k] = static_cast<int16_t>(attr);
  windows.shadow[k] = static_cast<int16_t>(shadow);

  // A save too big for the whole buffer (only a window far off the screen
  // needs one) keeps what fits.
  Room room = RoomOf(windows, level, cells);
  QSAVE(pc.video, area.top, area.left, area.rows, area.cols,
        std::span(windows.saveBuffer).subspan(room.start, room.count));

  if (animation == Animation::kExplode) {
    Explode(pc, top, left, height, width, attr, frameStyle);
  } else {
    DrawBox(pc.video, top, left, height, width, attr, frameStyle);
    pc.Pace();
  }
  DrawShadow(pc.video, top, left, height, width, shadow);
  pc.Pace();
}

void RemoveWindow(Pc& pc, WindowStack& windows) {
  if (windows.windowCount <= 0) {
    pc.console.PrintLine("NO WINDOW TO REMOVE");
    return;
  }
  int level = std::min(windows.windowCount, WindowStack::kDeepestLevel);
  SavedArea area = AreaOfLevel(windows, level);
  Room room = RoomOf(windows, level, area.Cells());
  QREST(pc.video, area.top, area.left, area.rows, area.cols,
        std::span<const uint16_t>(windows.saveBuffer).subspan(room.start, room.count));
  windows.windowCount = level - 1;
  pc.Pace();
}

void DrawBox(Video& video, int top, int left, int height, int width, int attr,
             BoxFrame frameStyle) {
  if (height < kSmallestBox || width < kSmallestBox) return;
  // The styles are numbered from 1, in the order of kFrames.
  int style = static_cast<int>(frameStyle);
  if (style < 1 || style > static_cast<int>(kFrames.size())) {
    QFILL(video, top, left, height, width, ' ', attr);
    return;
  }
  const FrameChars& frame = kFrames[static_cast<size_t>(style - 1)];
  int bottom = top + height - 1;
  int right = left + width - 1;
  PutCorner(video, top, left, frame[0], attr);
  QFILL(video, top, left + 1, 1, width - 2, frame[1], attr);
  PutCorner(video, top, right, frame[2], attr);
  QFILL(video, top + 1, left, height - 2, 1, frame[3], attr);
  QFILL(video, top + 1, right, height - 2, 1, frame[4], attr);
  PutCorner(video, bottom, left, frame[5], attr);
  QFILL(video, bottom, left + 1, 1, width - 2, frame[6], attr);
  PutCorner(video, bottom, right, frame[7], attr);
  QFILL(video, top + 1, left + 1, height - 2, width - 2, ' ', attr);
}

}  // namespace lw
