/*
 * Checks how the notice asking for a larger display is wrapped to the columns and rows at hand,
 * and when it gives way to a shorter text.
 */
#include "host/enlarge_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lw {
namespace {

using Lines = std::vector<std::string>;

TEST(EnlargeNotice, FitsTheDisplayItIsShownOnAndKeepsItsSizeWhole) {
  struct Case {
    const char* display;
    int cols;
    int rows;
    Lines lines;
  };
  // The full text with 80 x 24 is 53 characters, so 53 columns take it on one line and 52 do not.
  // Sizes are never split: at 20 columns "console window to 80" would just fit, yet 80 x 25 moves
  // down whole. At 30 x 1 even the short text with its "(now" part needs 32 columns, so that part
  // is dropped.
  const Case cases[] = {
      {"terminal", 80, 24, {"Please enlarge the terminal to 80 x 25 (now 80 x 24)."}},
      {"terminal", 53, 24, {"Please enlarge the terminal to 80 x 25 (now 53 x 24)."}},
      {"terminal", 52, 24, {"Please enlarge the terminal to 80 x 25", "(now 52 x 24)."}},
      {"terminal", 40, 10, {"Please enlarge the terminal to 80 x 25", "(now 40 x 10)."}},
      {"terminal", 20, 5, {"Please enlarge the", "terminal to 80 x 25", "(now 20 x 5)."}},
      {"console window",
       20,
       5,
       {"Please enlarge the", "console window to", "80 x 25", "(now 20 x 5)."}},
      // Too few rows for the whole text: the short one.
      {"terminal", 20, 2, {"Enlarge to 80 x 25", "(now 20 x 2)."}},
      {"terminal", 132, 1, {"Please enlarge the terminal to 80 x 25 (now 132 x 1)."}},
      {"terminal", 30, 1, {"Enlarge to 80 x 25"}},
      {"terminal", 8, 3, {"Enlarge", "to", "80 x 25"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.display) + " " + std::to_string(c.cols) + " x " +
                 std::to_string(c.rows));
    const Lines lines = EnlargeNotice(c.display, c.cols, c.rows);
    EXPECT_EQ(lines, c.lines);
    EXPECT_LE(lines.size(), static_cast<size_t>(c.rows));
    for (const std::string& line : lines) EXPECT_LE(line.size(), static_cast<size_t>(c.cols));
  }
}

}  // namespace
}  // namespace lw
