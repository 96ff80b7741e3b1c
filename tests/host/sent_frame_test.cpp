/*
 * Checks the record of what was last sent to the display, which decides what has to be sent again.
 * Sent() stores a frame, Changed() and RowChanged() compare the current video with it, and
 * Invalidate() makes everything count as new. The cursor's row and its on or off state are
 * remembered in the same object.
 */
#include "host/sent_frame.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

TEST(SentFrame, OnlyTheCellsChangedSinceTheLastShowingAreNew) {
  SentFrame frame;
  Video video;
  // Nothing is on the display before the first showing.
  EXPECT_TRUE(frame.Changed(video, 0));
  EXPECT_TRUE(frame.RowChanged(video, 25));
  frame.Sent(video);
  EXPECT_FALSE(frame.Changed(video, 0));
  // The last cell of row 3 lies right before the first of row 4 in index order, so a row range off
  // by one would show in the checks below.
  video.Set(3, 80, 'X', 0x1E);
  EXPECT_TRUE(frame.Changed(video, Video::IndexOf(3, 80)));
  EXPECT_FALSE(frame.Changed(video, Video::IndexOf(4, 1)));
  EXPECT_TRUE(frame.RowChanged(video, 3));
  EXPECT_FALSE(frame.RowChanged(video, 2));
  EXPECT_FALSE(frame.RowChanged(video, 4));
  frame.Sent(video);
  EXPECT_EQ(frame.cells().At(3, 80), Video::MakeCell('X', 0x1E));
  EXPECT_FALSE(frame.RowChanged(video, 3));
  frame.Invalidate();
  // The video has not changed since it was sent; only the invalidation makes row 1 new.
  EXPECT_TRUE(frame.RowChanged(video, 1));
}

TEST(SentFrame, TheCursorIsPlacedOnTheScreenAndItsRowKept) {
  struct Case {
    int row, col;
    const char* printed;
    int placedRow, placedCol;
  };
  // A row printed full leaves the console at column 81: the cursor waits on
  // the row's last cell.
  for (Case c : {Case{1, 1, "", 1, 1}, Case{12, 80, "x", 12, 80}, Case{25, 79, "", 25, 79}}) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.col << " " << c.printed);
    SentFrame frame;
    Video video;
    Console console(video);
    console.Locate(c.row, c.col);
    for (const char* p = c.printed; *p != '\0'; ++p) console.PrintChar(*p);
    SentFrame::CursorPlace place = frame.PlaceCursor(console);
    EXPECT_EQ(place.row, c.placedRow);
    EXPECT_EQ(place.col, c.placedCol);
    EXPECT_EQ(frame.cursorRow(), c.placedRow);
  }
}

TEST(SentFrame, TheCursorIsSwitchedOnlyWhenItsStateChanges) {
  SentFrame frame;
  EXPECT_TRUE(frame.CursorSwitch(false));  // unknown at first
  EXPECT_FALSE(frame.CursorSwitch(false));
  EXPECT_TRUE(frame.CursorSwitch(true));
  EXPECT_FALSE(frame.CursorSwitch(true));
  // Records that the cursor went off without a call to CursorSwitch, so switching it on counts as
  // a change again.
  frame.CursorHidden();
  EXPECT_TRUE(frame.CursorSwitch(true));
}

}  // namespace
}  // namespace lw
