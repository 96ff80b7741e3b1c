/*
 * Draws boxes into a Video and compares the cells with tables written out by hand, character and
 * attribute together. Each test also takes the count of accesses at the end, which catches what
 * the cells cannot show: one drawn twice, or written again with the value it already had.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "screen/screen_fixture.h"
#include "screen/windows.h"

namespace lw {
namespace {

using test::Cells;
using test::ChangedCells;
using test::PaintPattern;
using test::Rectangle;

// A 3 by 3 box shows each of the eight frame characters once, around one blank.
TEST(DrawBox, FrameStylesAroundABlankInterior) {
  struct Case {
    int style;
    std::array<int, 9> grid;  // row by row
  };
  // Style 5 differs from style 2 in the top left corner alone. Styles outside 1 to 5 still draw
  // all nine cells, as blanks in the box's attribute.
  const std::vector<Case> cases = {
      {1, {218, 196, 191, 179, ' ', 179, 192, 196, 217}},
      {2, {201, 205, 187, 186, ' ', 186, 200, 205, 188}},
      {3, {214, 196, 183, 186, ' ', 186, 211, 196, 189}},
      {4, {213, 205, 184, 179, ' ', 179, 212, 205, 190}},
      {5, {17, 205, 187, 186, ' ', 186, 200, 205, 188}},
      {0, {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}},
      {6, {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}},
      {-1, {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Video video;
    PaintPattern(video);
    Cells before = video.cells();
    DrawBox(video, 10, 20, 3, 3, 0x1F, BoxFrame{c.style});
    EXPECT_EQ(ChangedCells(before, video), Rectangle(10, 20, 12, 22));
    for (int i = 0; i < 9; ++i) {
      // Index 5, for example, is row 11, column 22: the right edge.
      EXPECT_EQ(video.At(10 + i / 3, 20 + i % 3),
                Video::MakeCell(c.grid[static_cast<size_t>(i)], 0x1F))
          << "cell " << i;
    }
    EXPECT_EQ(video.TakeAccesses(), 9u);
  }
}

TEST(DrawBox, EdgesRunTheWholeLengthAndEveryCellIsDrawnOnce) {
  Video video;
  DrawBox(video, 4, 30, 4, 6, 0x2E, BoxFrame::kDouble);
  const int expected[4][6] = {{201, 205, 205, 205, 205, 187},
                              {186, ' ', ' ', ' ', ' ', 186},
                              {186, ' ', ' ', ' ', ' ', 186},
                              {200, 205, 205, 205, 205, 188}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 6; ++c)
      EXPECT_EQ(video.At(4 + r, 30 + c), Video::MakeCell(expected[r][c], 0x2E));
  }
  // 4 rows of 6, so the corners are not drawn a second time with the edges.
  EXPECT_EQ(video.TakeAccesses(), 24u);
}

TEST(DrawBox, NothingSmallerThanThreeByThree) {
  struct Size {
    int height, width;
  };
  // One side is too small while the other is large enough, so each must be checked separately.
  for (Size s : {Size{2, 10}, Size{10, 2}, Size{0, 0}, Size{-3, 8}, Size{8, -3}}) {
    SCOPED_TRACE(testing::Message() << s.height << "x" << s.width);
    // Style 0 draws blanks at full size, so it needs the same refusal.
    for (int style : {1, 0}) {
      Video video;
      PaintPattern(video);
      Cells before = video.cells();
      DrawBox(video, 5, 5, s.height, s.width, 0x1F, BoxFrame{style});
      EXPECT_EQ(video.cells(), before);
      EXPECT_EQ(video.TakeAccesses(), 0u);
    }
  }
}

}  // namespace
}  // namespace lw
