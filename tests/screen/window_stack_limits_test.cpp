#include <gtest/gtest.h>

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

int64_t SavedCells(const WindowStack& w, int k) {
  auto i = static_cast<size_t>(k);
  int rows = w.shadow[i] == 1 || w.shadow[i] == 2 ? w.height[i] + 1 : w.height[i];
  int cols = w.shadow[i] == 1 || w.shadow[i] == 2 ? w.width[i] + 2 : w.width[i];
  return int64_t{rows} * cols;
}

// The levels still counted sit one after the other from cell 0, each with
// twice its cells plus one, and the top one ends inside the buffer.
void ExpectPackedStack(const WindowStack& w) {
  ASSERT_GE(w.windowCount, 1);
  ASSERT_LE(w.windowCount, 29);
  EXPECT_EQ(w.saveStart[1], 0);
  for (int k = 1; k <= w.windowCount; ++k) {
    auto i = static_cast<size_t>(k);
    EXPECT_EQ(w.saveStart[i + 1], w.saveStart[i] + 2 * SavedCells(w, k) + 1) << "level " << k;
  }
  EXPECT_LE(w.saveStart[static_cast<size_t>(w.windowCount)] + SavedCells(w, w.windowCount), 8001);
}

// The cells of `area` that do not hold what `expected` has there.
CellSet WrongIn(const Cells& expected, const Video& video, const CellSet& area) {
  CellSet wrong;
  for (auto cell : area) {
    if (video.At(cell.first, cell.second) !=
        expected[static_cast<size_t>(Video::IndexOf(cell.first, cell.second))]) {
      wrong.insert(cell);
    }
  }
  return wrong;
}

class WindowStackLimitsTest : public testing::Test {
 protected:
  test::VirtualHost host;
  Pc pc{host};
  WindowStack windows;
};

// A run that returns to the title screen a hundred times after errors leaves
// the title and options windows counted each time. The oldest are forgotten;
// the help window still opens and comes off cleanly, and the windows still
// remembered come off one by one, each putting back what it covered.
TEST_F(WindowStackLimitsTest, AHundredRestartsLeaveTheStackUsable) {
  std::vector<Cells> underneath;
  for (int i = 0; i < 100; ++i) {
    PaintPattern(pc.video, i);
    underneath.push_back(pc.video.cells());
    if (i % 2 == 0) {
      OpenWindow(pc, windows, 4, 10, 5, 60, 30, BoxFrame::kDouble, Shadow::kLowerLeft,
                 Animation::kExplode);
    } else {
      OpenWindow(pc, windows, 1, 20, 5, 40, 31, BoxFrame::kSingle, Shadow::kLowerLeft,
                 Animation::kExplode);
    }
    ExpectPackedStack(windows);
  }
  // 13 levels: 7 title saves of 372 cells and 6 options saves of 252 take
  // 7 * 745 + 6 * 505 = 8245 cells of reservation, the last one's own cells
  // ending inside the buffer; a fourteenth would not fit.
  EXPECT_EQ(windows.windowCount, 13);

  PaintPattern(pc.video, 500);
  Cells beforeHelp = pc.video.cells();
  OpenWindow(pc, windows, 1, 1, 19, 76, 79, BoxFrame::kSingle, Shadow::kLowerRight,
             Animation::kExplode);
  ExpectPackedStack(windows);
  EXPECT_EQ(windows.windowCount, 11);  // three more forgotten to make room for 1560 cells
  EXPECT_EQ(windows.top[11], 1);
  EXPECT_EQ(windows.width[11], 76);
  pc.console.Locate(3, 3);
  pc.console.PrintLine("Help text printed over the window");
  RemoveWindow(pc, windows);
  EXPECT_EQ(ChangedCells(beforeHelp, pc.video), CellSet{});

  // The ten still remembered are the last ten opened.
  ASSERT_EQ(windows.windowCount, 10);
  for (int i = 99; i >= 90; --i) {
    SCOPED_TRACE(i);
    RemoveWindow(pc, windows);
    // What the window covered comes back; elsewhere the screen stays as the
    // screens after it left it.
    CellSet area = i % 2 == 0 ? test::Rectangle(4, 8, 9, 69) : test::Rectangle(1, 18, 6, 59);
    EXPECT_EQ(WrongIn(underneath[static_cast<size_t>(i)], pc.video, area), CellSet{});
  }
  EXPECT_EQ(windows.windowCount, 0);
  RemoveWindow(pc, windows);
  EXPECT_EQ(test::TextAt(pc.video, pc.console.row() - 1, 1, 19), "NO WINDOW TO REMOVE");
}

TEST_F(WindowStackLimitsTest, NoMoreThanTwentyNineLevelsAreCounted) {
  std::vector<Cells> underneath;
  for (int i = 0; i < 40; ++i) {
    PaintPattern(pc.video, i);
    underneath.push_back(pc.video.cells());
    OpenWindow(pc, windows, 10, 10, 3, 3, 30, BoxFrame::kSingle, Shadow::kNone,
               Animation::kExplode);
    EXPECT_EQ(windows.windowCount, std::min(i + 1, 29));
    ExpectPackedStack(windows);
  }
  for (int i = 39; i >= 11; --i) {
    SCOPED_TRACE(i);
    RemoveWindow(pc, windows);
    EXPECT_EQ(
        WrongIn(underneath[static_cast<size_t>(i)], pc.video, test::Rectangle(10, 10, 12, 12)),
        CellSet{});
  }
  EXPECT_EQ(windows.windowCount, 0);
}

// Windows no screen opens: far larger than the screen, of no height with the
// animation, of negative sizes. Each must open and come off without touching
// anything outside the stack and put the screen back.
TEST_F(WindowStackLimitsTest, OddSizesOpenAndComeOffSafely) {
  struct Case {
    int top, left, height, width, shadow, explode;
  };
  const std::vector<Case> cases = {
      {1, 1, 3, 3000, 0, 0},   // saves 9000 cells: more than the buffer holds
      {1, 1, 300, 300, 1, 1},  // grows far past the page
      {10, 10, 0, 20, 1, 1},   // no rows: the column step cannot come from the height
      {10, 10, 1, 20, 1, 1},  {10, 10, -3, 20, 1, 1}, {10, 10, 5, -4, 2, 1}, {10, 10, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << "x" << c.width << " shadow " << c.shadow);
    windows = WindowStack{};
    OpenWindow(pc, windows, 5, 20, 5, 40, 31, BoxFrame::kSingle, Shadow::kLowerLeft,
               Animation::kExplode);
    PaintPattern(pc.video, 3);
    Cells before = pc.video.cells();
    OpenWindow(pc, windows, c.top, c.left, c.height, c.width, 30, BoxFrame::kSingle,
               Shadow{c.shadow}, Animation{c.explode});
    EXPECT_GE(windows.windowCount, 1);
    EXPECT_LE(windows.windowCount, 2);
    RemoveWindow(pc, windows);
    EXPECT_EQ(ChangedCells(before, pc.video), CellSet{});
    // The stack still works after it.
    OpenWindow(pc, windows, 5, 20, 5, 40, 31, BoxFrame::kSingle, Shadow::kLowerLeft,
               Animation::kExplode);
    ExpectPackedStack(windows);
    RemoveWindow(pc, windows);
    EXPECT_EQ(ChangedCells(before, pc.video), CellSet{});
  }
}

TEST_F(WindowStackLimitsTest, AWindowOfNoHeightGrowsFourColumnsAStep) {
  OpenWindow(pc, windows, 10, 10, 0, 20, 30, BoxFrame::kSingle, Shadow::kLowerLeft,
             Animation::kExplode);
  // Columns 20 to 10 and 20 to 30 in steps of four: three steps, then the shadow.
  EXPECT_EQ(host.Events(test::VirtualHost::Event::kPace).size(), 4u);
  EXPECT_EQ(windows.windowCount, 1);
  EXPECT_EQ(windows.saveStart[2], 2 * 1 * 22 + 1);
}

}  // namespace
}  // namespace lw
