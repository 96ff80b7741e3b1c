/*
 * Exercises opening and removing windows on a simulated text screen, judging the result cell by
 * cell. The fixture paints a pattern and then records the screen whenever the host is paced, so a
 * test can replay the growth of a window step by step. A test copies the cells before it calls
 * OpenWindow and compares later screens with that copy, which makes the order of the two calls
 * matter. The tests also read the bookkeeping in WindowStack, where level 1 is the first window
 * opened, and check that RemoveWindow brings back what was saved.
 */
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

using test::Bounds;
using test::BoundsOfAttr;
using test::Cells;
using test::CellSet;
using test::ChangedCells;
using test::PaintPattern;
using test::Rectangle;
using test::Union;

constexpr int kAttr = 30;  // yellow on blue: no cell of the pattern has it

// Each showing of the screen while a window opens: where the window's
// attribute is, and the screen itself.
struct Showing {
  Bounds box;
  Cells screen;
};

class OpenWindowTest : public testing::Test {
 protected:
  // The pattern is painted first and is not recorded, so `showings` starts empty and its first
  // entry belongs to the test's own calls. The callback copies the cells, because the same video
  // goes on changing afterwards.
  OpenWindowTest() {
    PaintPattern(pc.video);
    host.onPace = [this](const Video& video, std::chrono::nanoseconds) {
      showings.push_back({BoundsOfAttr(video, kAttr), video.cells()});
    };
  }

  // The box corners of style 1 sit at the corners of the attribute's bounds.
  static void ExpectFrameCorners(const Cells& screen, const Bounds& b) {
    // The low byte of a cell is its character; masking drops the attribute in the high byte.
    auto at = [&](int row, int col) {
      return screen[static_cast<size_t>(Video::IndexOf(row, col))] & 0xFF;
    };
    EXPECT_EQ(at(b.top, b.left), 218);
    EXPECT_EQ(at(b.top, b.right), 191);
    EXPECT_EQ(at(b.bottom, b.left), 192);
    EXPECT_EQ(at(b.bottom, b.right), 217);
  }

  test::VirtualHost host;
  // Declared after `host`, since members are built in this order and Pc is constructed from the
  // host.
  Pc pc{host};
  WindowStack windows;
  std::vector<Showing> showings;
};

TEST_F(OpenWindowTest, GrowsFromTheCentreInFiveStepsThenCastsALeftShadow) {
  Cells before = pc.video.cells();
  OpenWindow(pc, windows, 5, 20, 5, 40, kAttr, BoxFrame::kSingle, Shadow::kLowerLeft,
             Animation::kExplode);

  // Each step adds four columns on both sides and one row above and below, stopping at the final
  // edges. The left edge runs 36, 32, 28, 24, 20, while the rows are already complete at 5 to 9 in
  // the second step.
  const std::vector<Bounds> steps = {
      {6, 36, 8, 43}, {5, 32, 9, 47}, {5, 28, 9, 51}, {5, 24, 9, 55}, {5, 20, 9, 59}};
  // One showing more than the growth steps: the last one comes after the shadow is drawn. ASSERT
  // is needed because the loop indexes `showings`.
  ASSERT_EQ(showings.size(), steps.size() + 1);
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(showings[i].box, steps[i]);
    ExpectFrameCorners(showings[i].screen, steps[i]);
    // Each box covers the one before; nothing outside it has changed yet.
    EXPECT_EQ(ChangedCells(before, showings[i].screen),
              Rectangle(steps[i].top, steps[i].left, steps[i].bottom, steps[i].right));
  }

  // The shadow is the window moved down one row and left two columns, less what the window hides:
  // columns 18 and 19 beside rows 6 to 9, then 40 cells of row 10 from 18 to 57.
  CellSet shadow = Union(Rectangle(6, 18, 9, 19), Rectangle(10, 18, 10, 57));
  EXPECT_EQ(ChangedCells(before, pc.video), Union(Rectangle(5, 20, 9, 59), shadow));
  for (auto [row, col] : shadow) EXPECT_EQ(pc.video.At(row, col), Video::Blank(0));

  // Saved: rows 5 to 10, columns 18 to 59, row by row from cell 0.
  for (int i = 0; i < 6; ++i) {
    // The saved area is 5 + 1 rows by 40 + 2 columns, shadow included, hence 6 and 42. ASSERT
    // stops at the first wrong cell instead of reporting up to 252.
    for (int j = 0; j < 42; ++j) {
      ASSERT_EQ(windows.saveBuffer[static_cast<size_t>(i * 42 + j)],
                before[static_cast<size_t>(Video::IndexOf(5 + i, 18 + j))]);
    }
  }
  EXPECT_EQ(windows.windowCount, 1);
  EXPECT_EQ(windows.saveStart[1], 0);
  // Where a second window would start saving: 2 * 6 * 42 + 1 = 505.
  EXPECT_EQ(windows.saveStart[2], 505);
  EXPECT_EQ(windows.top[1], 5);
  EXPECT_EQ(windows.left[1], 20);
  EXPECT_EQ(windows.height[1], 5);
  EXPECT_EQ(windows.width[1], 40);
  EXPECT_EQ(windows.attr[1], kAttr);
  EXPECT_EQ(windows.shadow[1], 1);
}

TEST_F(OpenWindowTest, TheHelpWindowTakesTenStepsOfFourColumnsAndARightShadow) {
  Cells before = pc.video.cells();
  OpenWindow(pc, windows, 1, 1, 19, 76, kAttr, BoxFrame::kSingle, Shadow::kLowerRight,
             Animation::kExplode);

  // The left edge goes down by four from 35 to 3 and would next reach -1, so the tenth step stops
  // at column 1; the right edge likewise stops at 76 instead of 78. The rows are complete one step
  // earlier.
  const std::vector<Bounds> steps = {
      {9, 35, 11, 42}, {8, 31, 12, 46}, {7, 27, 13, 50}, {6, 23, 14, 54}, {5, 19, 15, 58},
      {4, 15, 16, 62}, {3, 11, 17, 66}, {2, 7, 18, 70},  {1, 3, 19, 74},  {1, 1, 19, 76}};
  ASSERT_EQ(showings.size(), steps.size() + 1);
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(showings[i].box, steps[i]);
    ExpectFrameCorners(showings[i].screen, steps[i]);
    EXPECT_EQ(ChangedCells(before, showings[i].screen),
              Rectangle(steps[i].top, steps[i].left, steps[i].bottom, steps[i].right));
  }
  // Mirrored to the right: columns 77 and 78 from row 2 down, then 76 cells of row 20 starting two
  // columns in from the left edge.
  CellSet shadow = Union(Rectangle(2, 77, 19, 78), Rectangle(20, 3, 20, 78));
  EXPECT_EQ(ChangedCells(before, pc.video), Union(Rectangle(1, 1, 19, 76), shadow));
  for (auto [row, col] : shadow) EXPECT_EQ(pc.video.At(row, col), Video::Blank(0));
  EXPECT_EQ(windows.saveStart[2], 2 * 20 * 78 + 1);
}

TEST_F(OpenWindowTest, WithoutExplodeTheBoxIsDrawnAtOnce) {
  OpenWindow(pc, windows, 5, 20, 5, 40, kAttr, BoxFrame::kSingle, Shadow::kLowerLeft,
             Animation::kNone);
  // The finished box is one showing, the shadow the other.
  ASSERT_EQ(showings.size(), 2u);
  EXPECT_EQ(showings[0].box, (Bounds{5, 20, 9, 59}));
  ExpectFrameCorners(showings[0].screen, showings[0].box);
}

// The cells that neither the window nor its shadow covers keep what was
// there, and removing the window puts back every cell, whatever was printed
// inside it since.
TEST_F(OpenWindowTest, RemovingPutsBackEveryCellOfTheSavedArea) {
  struct Case {
    int shadow;
    CellSet untouched;  // inside the saved area, never painted
    CellSet covered;    // window and shadow
  };
  // With a shadow the saved area has 6 * 42 = 252 cells. The window covers 200 and the shadow 8 +
  // 40, which leaves the four cells listed as untouched, two at each of two opposite corners.
  const std::vector<Case> cases = {
      {1, Union(Rectangle(5, 18, 5, 19), Rectangle(10, 58, 10, 59)),
       Union(Rectangle(5, 20, 9, 59), Union(Rectangle(6, 18, 9, 19), Rectangle(10, 18, 10, 57)))},
      {2, Union(Rectangle(5, 60, 5, 61), Rectangle(10, 20, 10, 21)),
       Union(Rectangle(5, 20, 9, 59), Union(Rectangle(6, 60, 9, 61), Rectangle(10, 22, 10, 61)))},
      {0, {}, Rectangle(5, 20, 9, 59)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shadow);
    // The Pc is shared by the cases, so the stack is emptied and the pattern seeded differently; a
    // cell left over from the previous case would then show up.
    windows = WindowStack{};
    PaintPattern(pc.video, c.shadow);
    Cells before = pc.video.cells();
    OpenWindow(pc, windows, 5, 20, 5, 40, kAttr, BoxFrame::kDouble, Shadow{c.shadow},
               Animation::kExplode);
    EXPECT_EQ(ChangedCells(before, pc.video), c.covered);
    for (auto [row, col] : c.untouched) {
      EXPECT_EQ(pc.video.At(row, col), before[static_cast<size_t>(Video::IndexOf(row, col))]);
    }
    // The text has to stay within the saved area, because RemoveWindow puts back nothing else. The
    // second line is 38 characters from column 22 and ends on the right frame at column 59, which
    // is also the last saved column when there is no shadow.
    pc.console.Locate(7, 22);
    pc.console.Color(15, 1);
    pc.console.Print("Printed inside the window");
    pc.console.Locate(8, 22);
    pc.console.Print("and over its frame and out past it ...");

    RemoveWindow(pc, windows);
    EXPECT_EQ(windows.windowCount, 0);
    EXPECT_EQ(ChangedCells(before, pc.video), CellSet{});
  }
}

TEST_F(OpenWindowTest, TwoWindowsComeOffInTwoSteps) {
  Cells bare = pc.video.cells();
  OpenWindow(pc, windows, 5, 20, 5, 40, kAttr, BoxFrame::kSingle, Shadow::kLowerLeft,
             Animation::kExplode);
  Cells withFirst = pc.video.cells();
  OpenWindow(pc, windows, 8, 30, 10, 30, 79, BoxFrame::kDouble, Shadow::kLowerLeft,
             Animation::kExplode);  // overlaps the first and its shadow
  EXPECT_EQ(windows.windowCount, 2);
  EXPECT_EQ(windows.saveStart[2], 505);
  // The second window saves 11 rows by 32 columns, so a third would start at 505 + 705 = 1210.
  EXPECT_EQ(windows.saveStart[3], 505 + 2 * 11 * 32 + 1);

  RemoveWindow(pc, windows);
  EXPECT_EQ(windows.windowCount, 1);
  // The first window must come back complete, including the part of its shadow that the second one
  // covered.
  EXPECT_EQ(ChangedCells(withFirst, pc.video), CellSet{});
  RemoveWindow(pc, windows);
  EXPECT_EQ(windows.windowCount, 0);
  EXPECT_EQ(ChangedCells(bare, pc.video), CellSet{});
}

TEST_F(OpenWindowTest, RemovingWithNoWindowOnlyPrintsTheMessage) {
  pc.console.Locate(12, 30);
  pc.console.Color(14, 4);
  Cells before = pc.video.cells();
  // Plausible old values, so that a removal which trusted them instead of the count, or altered
  // them, would be noticed.
  windows.saveStart[1] = 0;
  windows.saveStart[2] = 505;  // as left by a window opened and removed before
  WindowStack untouched = windows;
  RemoveWindow(pc, windows);

  EXPECT_EQ(test::TextAt(pc.video, 12, 30, 19), "NO WINDOW TO REMOVE");
  EXPECT_EQ(pc.video.AttrAt(12, 48), pc.console.Attribute());
  EXPECT_EQ(ChangedCells(before, pc.video), Rectangle(12, 30, 12, 48));
  EXPECT_EQ(pc.console.row(), 13);
  EXPECT_EQ(pc.console.col(), 1);
  EXPECT_EQ(windows.windowCount, 0);
  EXPECT_EQ(windows.saveStart, untouched.saveStart);
  // The message goes out without any video access left to wait for, and the empty `showings` below
  // confirms that no pace took place.
  EXPECT_EQ(pc.video.PendingAccesses(), 0u);
  EXPECT_TRUE(showings.empty());
}

}  // namespace
}  // namespace lw
