/*
 * Pins down the routines that write, fill, recolour, save and restore cells directly on a Video.
 * They treat the page as one run of cells, so a column past 80 falls into the next row, and cells
 * outside the page are skipped but still counted as accesses. Nothing is paced here: the tests
 * read the count with TakeAccesses, which also resets it, so each reading covers the calls since
 * the last one. The painted pattern makes a stray write visible.
 */
#include "screen/primitives.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/screen_fixture.h"
#include "support/screen_reader.h"

namespace lw {
namespace {

using test::Cells;
using test::CellSet;
using test::ChangedCells;
using test::PaintPattern;
using test::Rectangle;
using test::TextAt;

TEST(Qprintc, StartsAtTheMiddleColumnLessHalfTheLength) {
  struct Case {
    std::string text;
    int firstColumn;
    int lastColumn;
  };
  // The middle of 20 and 60 is 40. 11 / 2 = 5 gives column 35 and 12 / 2 = 6 gives column 34, so
  // both texts end at 45.
  for (const Case& c : {Case{"Hello world", 35, 45}, Case{"Hello worlds", 34, 45}}) {
    SCOPED_TRACE(c.text);
    Video video;
    Cells before = video.cells();
    QPRINTC(video, 7, 20, 60, c.text, 30);
    EXPECT_EQ(TextAt(video, 7, c.firstColumn, static_cast<int>(c.text.size())), c.text);
    EXPECT_EQ(ChangedCells(before, video), Rectangle(7, c.firstColumn, 7, c.lastColumn));
    EXPECT_EQ(video.AttrAt(7, c.firstColumn), 30);
    EXPECT_EQ(video.TakeAccesses(), c.text.size());
  }
}

TEST(Qprint, WritesCharactersAndAttributeOneAccessPerCell) {
  Video video;
  PaintPattern(video);
  Cells before = video.cells();
  QPRINT(video, 3, 10, "abc", 0x1E);
  EXPECT_EQ(ChangedCells(before, video), Rectangle(3, 10, 3, 12));
  for (int col = 10; col <= 12; ++col) EXPECT_EQ(video.AttrAt(3, col), 0x1E);
  EXPECT_EQ(TextAt(video, 3, 10, 3), "abc");
  EXPECT_EQ(video.TakeAccesses(), 3u);
}

TEST(Qprint, TextPastColumn80GoesOnInTheNextRow) {
  Video video;
  PaintPattern(video);
  Cells before = video.cells();
  QPRINT(video, 5, 75, "0123456789", 30);
  // Columns 75 to 80 take six characters; the other four start row 6 at column 1.
  EXPECT_EQ(TextAt(video, 5, 75, 6), "012345");
  EXPECT_EQ(TextAt(video, 6, 1, 4), "6789");
  EXPECT_EQ(ChangedCells(before, video),
            test::Union(Rectangle(5, 75, 5, 80), Rectangle(6, 1, 6, 4)));
}

TEST(Qprint, EmptyTextDoesNothingAtAll) {
  Video video;
  PaintPattern(video);
  Cells before = video.cells();
  QPRINT(video, 5, 5, "", 30);
  QPRINTC(video, 5, 1, 80, "", 30);
  EXPECT_EQ(video.cells(), before);
  EXPECT_EQ(video.TakeAccesses(), 0u);
}

TEST(Qprint, CellsOffThePageAreDroppedButStillWaitedFor) {
  Video video;
  PaintPattern(video);
  Cells before = video.cells();
  QPRINT(video, 25, 78, "ABCDE", 30);     // last two cells run off the bottom
  QPRINT(video, 0, 79, "xyz", 30);        // first two cells lie above the top
  QPRINTC(video, -40, 1, 80, "far", 30);  // wholly off the page
  EXPECT_EQ(TextAt(video, 25, 78, 3), "ABC");
  EXPECT_EQ(video.CharAt(1, 1), 'z');
  EXPECT_EQ(ChangedCells(before, video),
            test::Union(Rectangle(25, 78, 25, 80), Rectangle(1, 1, 1, 1)));
  // 5 + 3 + 3 characters, of which only four land on the page.
  EXPECT_EQ(video.TakeAccesses(), 11u);
}

// The rectangle routines work the first row whatever the row count says; a
// row of no columns touches nothing.
TEST(Qfill, TouchesExactlyItsRectangle) {
  struct Case {
    int row, col, rows, cols;
    CellSet cells;
    size_t accesses;  // off-page cells are waited for too
  };
  // Cells and accesses part only in the last case: 4 rows of 2 are 8 accesses, but rows 24 and 25
  // hold just 4 of those cells.
  const std::vector<Case> cases = {
      {2, 79, 3, 2, Rectangle(2, 79, 4, 80), 6},
      {1, 1, 1, 2, Rectangle(1, 1, 1, 2), 2},
      {10, 10, 0, 3, Rectangle(10, 10, 10, 12), 3},
      {10, 10, -5, 3, Rectangle(10, 10, 10, 12), 3},
      {10, 10, 2, 0, {}, 0},
      {10, 10, 2, -1, {}, 0},
      {24, 5, 4, 2, Rectangle(24, 5, 25, 6), 8},  // rows 26 and 27 fall off the page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.col << " " << c.rows << "x" << c.cols);
    Video video;
    PaintPattern(video);
    Cells before = video.cells();
    QFILL(video, c.row, c.col, c.rows, c.cols, 0xB0, 0x4F);
    EXPECT_EQ(ChangedCells(before, video), c.cells);
    for (auto [row, col] : c.cells) EXPECT_EQ(video.At(row, col), Video::MakeCell(0xB0, 0x4F));
    EXPECT_EQ(video.TakeAccesses(), c.accesses);
  }
}

TEST(Qattr, ChangesAttributesAndLeavesCharacters) {
  Video video;
  PaintPattern(video);
  Cells before = video.cells();
  QATTR(video, 3, 70, 2, 15, 0x70);  // runs past column 80 into the next row's first cells
  // 15 columns from 70 reach 84, which is columns 1 to 4 of the row below. The second row starts
  // at column 70 again, not where the first one stopped.
  CellSet expected = test::Union(test::Union(Rectangle(3, 70, 3, 80), Rectangle(4, 1, 4, 4)),
                                 test::Union(Rectangle(4, 70, 4, 80), Rectangle(5, 1, 5, 4)));
  EXPECT_EQ(ChangedCells(before, video), expected);
  for (auto [row, col] : expected) {
    int i = Video::IndexOf(row, col);
    EXPECT_EQ(video.CharAt(row, col), before[static_cast<size_t>(i)] & 0xFF);
    EXPECT_EQ(video.AttrAt(row, col), 0x70);
  }
  EXPECT_EQ(video.TakeAccesses(), 30u);
}

TEST(QsaveQrest, SaveRowByRowAndPutBackExactly) {
  Video video;
  PaintPattern(video);
  Cells before = video.cells();
  std::array<uint16_t, 12> buffer{};
  QSAVE(video, 5, 10, 3, 4, buffer);
  EXPECT_EQ(video.TakeAccesses(), 12u);
  EXPECT_EQ(video.cells(), before);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(buffer[static_cast<size_t>(i * 4 + j)], video.At(5 + i, 10 + j));
  }
  // Covers the saved 3 by 4 area with a margin of one row and two columns, so a restore that is
  // misplaced or too large shows.
  QFILL(video, 4, 8, 5, 8, 'X', 0x4F);
  // Drops the fill's 40 accesses so that the next reading counts QREST alone.
  video.TakeAccesses();
  QREST(video, 5, 10, 3, 4, buffer);
  EXPECT_EQ(video.TakeAccesses(), 12u);
  EXPECT_EQ(ChangedCells(before, video), [&] {
    CellSet frame = Rectangle(4, 8, 8, 15);
    for (auto cell : Rectangle(5, 10, 7, 13)) frame.erase(cell);
    return frame;
  }());
}

// A buffer shorter than the rectangle ends the copy where it ends (a vector,
// so that the address sanitizer sees any step past it).
TEST(QsaveQrest, ShortBufferStopsTheCopy) {
  Video video;
  PaintPattern(video);
  Cells before = video.cells();
  std::vector<uint16_t> buffer(5, 0);
  QSAVE(video, 2, 2, 3, 3, buffer);
  // Cells the buffer has no place for are not waited for, unlike cells off the page.
  EXPECT_EQ(video.TakeAccesses(), 5u);
  // Row 2 takes the first three places, so buffer[3] comes from row 3, column 2.
  EXPECT_EQ(buffer[3], video.At(3, 2));
  EXPECT_EQ(buffer[4], video.At(3, 3));

  QREST(video, 10, 10, 3, 3, buffer);
  EXPECT_EQ(video.TakeAccesses(), 5u);
  EXPECT_EQ(ChangedCells(before, video),
            test::Union(Rectangle(10, 10, 10, 12), Rectangle(11, 10, 11, 11)));
  EXPECT_EQ(video.At(11, 11), before[static_cast<size_t>(Video::IndexOf(3, 3))]);
}

TEST(QsaveQrest, CellsBelowThePageSaveAsZeroAndRestoreNowhere) {
  Video video;
  PaintPattern(video);
  Cells before = video.cells();
  std::array<uint16_t, 6> buffer;
  // Filled with ones so that a skipped element shows: buffer[4] and buffer[5] belong to row 26,
  // below the page, and must be written as zero.
  buffer.fill(0xFFFF);
  QSAVE(video, 24, 1, 3, 2, buffer);
  EXPECT_EQ(buffer[4], 0);
  EXPECT_EQ(buffer[5], 0);
  // Blanks rows 24 and 25 so that the comparison below depends on QREST writing those four cells
  // back.
  QFILL(video, 24, 1, 2, 2, ' ', 0);
  QREST(video, 24, 1, 3, 2, buffer);
  EXPECT_EQ(video.cells(), before);
  EXPECT_EQ(video.TakeAccesses(), 6u + 4u + 6u);
}

}  // namespace
}  // namespace lw
