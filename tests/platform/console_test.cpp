/*
 * Checks the text console that draws into a Video: scrolling, wrapping at column 80, colours and
 * the text form of numbers.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include "support/screen_reader.h"

namespace lw {
namespace {

using test::RowText;

TEST(Console, EndingALineOnRow24Or25ScrollsRows1To24Only) {
  struct Case {
    int startRow;
    int cursorRowAfter;
  };
  // From either row the cursor ends on row 24, which the scroll has left blank, while row 25 stays
  // put.
  for (Case c : {Case{24, 24}, Case{25, 24}}) {
    SCOPED_TRACE(c.startRow);
    Video video;
    Console console(video);
    console.Locate(1, 1);
    console.Print("top");
    console.Locate(2, 1);
    console.Print("second");
    console.Locate(25, 1);
    console.Print("bottom");
    console.Locate(c.startRow, 1);
    // On row 25 this would overwrite the text that must survive the scroll.
    if (c.startRow == 24) console.Print("last");
    console.NewLine();
    EXPECT_EQ(console.row(), c.cursorRowAfter);
    EXPECT_EQ(console.col(), 1);
    EXPECT_EQ(RowText(video, 1).substr(0, 6), "second");
    EXPECT_EQ(RowText(video, 25).substr(0, 6), "bottom");
    if (c.startRow == 24) {
      EXPECT_EQ(RowText(video, 23).substr(0, 4), "last");
    }
    EXPECT_EQ(RowText(video, 24), std::string(80, ' '));
  }
}

TEST(Console, PrintWrapsPastColumn80AndEndsLineOnce) {
  Video video;
  Console console(video);
  console.Locate(3, 75);
  // Columns 75 to 80 take six characters and the other four wrap to row 4.
  console.Print("0123456789");
  EXPECT_EQ(RowText(video, 3).substr(74), "012345");
  EXPECT_EQ(RowText(video, 4).substr(0, 4), "6789");
  console.Locate(5, 71);
  console.Print("0123456789");  // exactly to column 80
  // After a row filled exactly, the wrap is still pending, so ending the line moves to row 6 and
  // not on to row 7.
  console.NewLine();
  EXPECT_EQ(console.row(), 6);
  console.Print("x");
  EXPECT_EQ(video.CharAt(6, 1), 'x');
}

TEST(Console, ColoursMakeTheAttributeAndClsUsesThem) {
  Video video;
  Console console(video);
  console.Color(28, 1);
  // 28 is 16 + 12: the 16 becomes the top bit 0x80, the 12 stays in the low four bits, and
  // background 1 adds 0x10.
  EXPECT_EQ(console.Attribute(), 0x80 | 0x10 | 12);
  console.Color(14);
  console.Cls();
  // Color(14) left background 1 alone, so the cleared cells hold 0x10 + 14.
  EXPECT_EQ(video.AttrAt(25, 80), 0x1E);
  EXPECT_EQ(console.row(), 1);
  EXPECT_EQ(console.col(), 1);
}

TEST(Console, NumberForm) {
  // The first place is for the sign, blank unless the number is negative, and a blank follows the
  // digits.
  EXPECT_EQ(NumberText(61), " 61 ");
  EXPECT_EQ(NumberText(0), " 0 ");
  EXPECT_EQ(NumberText(-3), "-3 ");
}

}  // namespace
}  // namespace lw
