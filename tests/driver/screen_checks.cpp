/*
 * Checks the parts of the title screen that stay the same on each pass, so that several driver
 * tests can share them. It reads a Video without changing it, going from the bottom line to the
 * frame, the title inside it and the credit row.
 */
#include "driver/screen_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/product.h"
#include "screen/window_text.h"
#include "support/screen_reader.h"

namespace lw::test {

void ExpectTitleScreen(const Video& video) {
  const std::string rule(6, '\xC4');
  // 4 + 6 + 56 + 6 + 8 = 80, which puts the outer ends of the two rules in columns 5 and 72.
  EXPECT_EQ(RowText(video, 25), "    " + rule +
                                    "  COMM PROGRAM: TELIX 2.12   BBS SUPPORT: PCBOARD 12.1  " +
                                    rule + std::string(8, ' '));
  EXPECT_EQ(video.AttrAt(25, 5), 10);
  EXPECT_EQ(video.AttrAt(25, 72), 10);

  // The double frame from row 4 to 8, columns 10 to 69, yellow on blue.
  const int attr = ColorAttr(14, 1);
  EXPECT_EQ(video.CharAt(4, 10), 0xC9);
  EXPECT_EQ(video.CharAt(4, 69), 0xBB);
  EXPECT_EQ(video.CharAt(8, 10), 0xC8);
  EXPECT_EQ(video.CharAt(8, 69), 0xBC);
  for (int col = 11; col <= 68; ++col) EXPECT_EQ(video.CharAt(4, col), 0xCD) << "column " << col;
  for (int row = 4; row <= 8; ++row) {
    for (int col = 10; col <= 69; ++col) {
      EXPECT_EQ(video.AttrAt(row, col), attr) << "row " << row << " column " << col;
    }
  }
  std::string titleRow = TextAt(video, 6, 11, 58);
  size_t title = titleRow.find("LOGWRIGHT (ZELV) VERSION 3.00");
  // A fatal failure returns from this helper only: the checks below are skipped but the calling
  // test carries on.
  ASSERT_NE(title, std::string::npos) << ScreenDump(video);
  // Centred: the blanks either side differ by at most one.
  size_t right = titleRow.size() - title - 29;
  // The 29-character title leaves 29 of the 58 inner cells, an odd number, so the best split is 14
  // and 15. The larger side comes first in the subtraction because size_t would wrap below zero.
  EXPECT_LE(title > right ? title - right : right - title, 1u);

  EXPECT_EQ(TextAt(video, 11, 1, 33), std::string(29, ' ') + "by: ");
  EXPECT_EQ(video.AttrAt(11, 30), 7);
  const std::string author = product::kAuthorName;
  EXPECT_EQ(TextAt(video, 11, 34, static_cast<int>(author.size())), author);
  EXPECT_EQ(video.AttrAt(11, 34), 10);
}

}  // namespace lw::test
