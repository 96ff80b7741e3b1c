/*
 * Checks the routines that put text into the topmost window, and the attribute arithmetic they
 * share with the rest of the screen code. A window is opened first, without animation or shadow,
 * and the screen is copied only then, so that a comparison shows nothing but what the text routine
 * wrote. Positions are worked out from the window's entry in WindowStack, and the text takes the
 * attribute the window was opened with. With an empty stack the routines must leave the screen
 * alone.
 */
#include "screen/window_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc.h"
#include "screen/screen_fixture.h"
#include "screen/windows.h"
#include "support/screen_reader.h"
#include "support/virtual_host.h"

namespace lw {
namespace {

using test::Cells;
using test::CellSet;
using test::ChangedCells;
using test::PaintPattern;
using test::Rectangle;
using test::TextAt;

static_assert(ColorAttr(14, 1) == 30, "usable where a constant is needed");

TEST(ColorAttr, ForegroundBackgroundAndBlink) {
  struct Case {
    int foreground, background, attr;
  };
  // The attribute is background * 16 + foreground, and a foreground of 16 or more moves its extra
  // 16 to the blink bit, worth 128. So 17 on 1 gives 1 + 16 + 128 = 145, and 31 on 7 gives 15 +
  // 112 + 128 = 255.
  const std::vector<Case> cases = {{14, 1, 30}, {15, 1, 31}, {15, 4, 79},  {14, 4, 78},
                                   {15, 5, 95}, {1, 2, 33},  {1, 3, 49},   {17, 1, 145},
                                   {0, 0, 0},   {7, 0, 7},   {31, 7, 255}, {16, 0, 128}};
  for (const Case& c : cases) {
    EXPECT_EQ(ColorAttr(c.foreground, c.background), c.attr)
        << c.foreground << " on " << c.background;
  }
}

class WindowTextTest : public testing::Test {
 protected:
  WindowTextTest() { PaintPattern(pc.video); }

  // Call this after any repainting: `before` is taken once the window is on the screen and serves
  // as the reference for the text alone.
  void Open(int top, int left, int height, int width) {
    OpenWindow(pc, windows, top, left, height, width, kAttr, BoxFrame::kSingle, Shadow::kNone,
               Animation::kNone);
    before = pc.video.cells();
  }

  static constexpr int kAttr = 31;
  test::VirtualHost host;
  Pc pc{host};
  WindowStack windows;
  Cells before{};
};

TEST_F(WindowTextTest, CenterInWindowCentresOnePastTheRightFrame) {
  struct Case {
    int top, left, height, width, rowOffset;
    std::string text;
    int row, firstColumn;
  };
  // The middle is taken between the left frame and the column after the right frame, then half the
  // text length is subtracted, both in whole numbers. For the first case (15 + 55) / 2 = 35, less
  // 11 / 2 = 5, gives 30. In the last, (20 + 61) / 2 = 40 less 3 gives 37.
  const std::vector<Case> cases = {
      {21, 15, 3, 40, 1, "Quitting...", 22, 30},
      {4, 10, 5, 60, 2, std::string(51, '*'), 6, 15},
      {4, 10, 5, 60, 0, "On the frame", 4, 34},
      {2, 20, 5, 41, 3, "ABCDEF", 5, 37},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    windows = WindowStack{};
    PaintPattern(pc.video);
    Open(c.top, c.left, c.height, c.width);
    CenterInWindow(pc, windows, c.rowOffset, c.text);
    int last = c.firstColumn + static_cast<int>(c.text.size()) - 1;
    EXPECT_EQ(TextAt(pc.video, c.row, c.firstColumn, static_cast<int>(c.text.size())), c.text);
    EXPECT_EQ(ChangedCells(before, pc.video), Rectangle(c.row, c.firstColumn, c.row, last));
    EXPECT_EQ(pc.video.AttrAt(c.row, c.firstColumn), kAttr);
  }
}

// A window at (2, 20), 5 rows by 40 columns: frame columns 20 and 59.
TEST_F(WindowTextTest, WindowTitlePlacements) {
  struct Case {
    int placement;
    int row, firstColumn;  // row 0: nothing written
  };
  // Left titles start two columns after the corner, at 22. Centred ones start at (20 + 59) / 2 - 3
  // = 36, and right ones end two columns before the corner, at 57. Placements 1 to 3 use the top
  // row 2 and 4 to 6 the bottom row 2 + 5 - 1 = 6; the values outside 1 to 6 must write nothing.
  const std::vector<Case> cases = {{1, 2, 22}, {2, 2, 36}, {3, 2, 52}, {4, 6, 22},
                                   {5, 6, 36}, {6, 6, 52}, {7, 0, 0},  {0, 0, 0}};
  Open(2, 20, 5, 40);
  Cells opened = before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    // Wipes the previous title by writing the cells directly, so the window stays counted in the
    // stack and need not be opened again.
    pc.video.cells() = opened;
    WindowTitle(pc, windows, TitlePlace{c.placement}, "ABCDEF");
    if (c.row == 0) {
      EXPECT_EQ(ChangedCells(opened, pc.video), CellSet{});
      continue;
    }
    EXPECT_EQ(TextAt(pc.video, c.row, c.firstColumn, 6), "ABCDEF");
    EXPECT_EQ(ChangedCells(opened, pc.video),
              Rectangle(c.row, c.firstColumn, c.row, c.firstColumn + 5));
    EXPECT_EQ(pc.video.AttrAt(c.row, c.firstColumn), kAttr);
  }
  // The right-hand title leaves one frame cell before the corner.
  pc.video.cells() = opened;
  WindowTitle(pc, windows, TitlePlace::kTopRight, "ABCDEF");
  EXPECT_EQ(pc.video.CharAt(2, 58), 196);
  EXPECT_EQ(pc.video.CharAt(2, 59), 191);
}

// Centred titles use the right frame column: for an odd width they start
// where CenterInWindow starts.
TEST_F(WindowTextTest, CentredTitleInAnOddWidthMatchesCenterInWindow) {
  Open(2, 20, 5, 41);
  WindowTitle(pc, windows, TitlePlace::kBottomCentre, "ABCDEF");
  EXPECT_EQ(TextAt(pc.video, 6, 37, 6), "ABCDEF");
}

TEST_F(WindowTextTest, PrintInWindowCountsFromTheFrameCorner) {
  Open(5, 20, 6, 30);
  // Offset 0 would be the frame itself: row 5 + 2 = 7, column 20 + 3 = 23.
  PrintInWindow(pc, windows, 2, 3, "text");
  EXPECT_EQ(TextAt(pc.video, 7, 23, 4), "text");
  EXPECT_EQ(ChangedCells(before, pc.video), Rectangle(7, 23, 7, 26));
  EXPECT_EQ(pc.video.AttrAt(7, 23), kAttr);
}

TEST_F(WindowTextTest, ClearWindowBlanksOnlyTheInterior) {
  struct Size {
    int height, width;
  };
  // A 3x3 window is the smallest with an interior, a single cell at (6, 21), where the X and the Y
  // below fall on the same spot.
  for (Size s : {Size{3, 3}, Size{6, 30}}) {
    SCOPED_TRACE(testing::Message() << s.height << "x" << s.width);
    windows = WindowStack{};
    PaintPattern(pc.video);
    Open(5, 20, s.height, s.width);
    PrintInWindow(pc, windows, 1, 1, "X");
    // The last interior cell, next to the bottom right corner. Attribute 7 differs from the
    // window's, so clearing has to restore the colour as well as the blank.
    pc.video.Set(5 + s.height - 2, 20 + s.width - 2, 'Y', 7);  // as console output leaves it
    ClearWindow(pc, windows);
    EXPECT_EQ(ChangedCells(before, pc.video), CellSet{});
  }
}

TEST_F(WindowTextTest, WithNoWindowOpenNothingIsWritten) {
  Cells bare = pc.video.cells();
  CenterInWindow(pc, windows, 1, "centred");
  WindowTitle(pc, windows, TitlePlace::kTopLeft, "title");
  PrintInWindow(pc, windows, 1, 1, "text");
  ClearWindow(pc, windows);
  EXPECT_EQ(pc.video.cells(), bare);
  EXPECT_EQ(pc.video.PendingAccesses(), 0u);
}

}  // namespace
}  // namespace lw
