#include "terminal/frame_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace lw {
namespace {

// A closing line break adds no empty last entry, so 25 rows that each end in one count as 25.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// The top of the file-name box: blue lines around a yellow title.
Video BoxTop() {
  Video video;
  const int line[] = {213, 205, 181};
  // Row and column count from 1: the three codes fill columns 3 to 5 and the title 6 to 10, which
  // leaves 2 blanks before and 70 after.
  for (int i = 0; i < 3; ++i) video.Set(1, 3 + i, line[i], 0x09);
  const std::string title = " NAME";
  for (size_t i = 0; i < title.size(); ++i) {
    video.Set(1, 6 + static_cast<int>(i), title[i], 0x0E);
  }
  video.Set(2, 1, 17, 0x8C);  // blinking light red triangle
  return video;
}

TEST(FrameText, PlainTextIs25LinesOf80Characters) {
  std::vector<std::string> lines = Lines(FrameText(BoxTop(), {true, false, 16}));
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "  \u2552\u2550\u2561 NAME" + std::string(70, ' '));
  EXPECT_EQ(lines[1], "\u25c4" + std::string(79, ' '));
  EXPECT_EQ(lines[24], std::string(80, ' '));
}

TEST(FrameText, WithoutUtf8TheLookAlikesStandIn) {
  std::vector<std::string> lines = Lines(FrameText(BoxTop(), {false, false, 16}));
  EXPECT_EQ(lines[0].substr(0, 10), "  +=+ NAME");
  EXPECT_EQ(lines[1].substr(0, 1), "<");
}

TEST(FrameText, ColoursAreSetWhereTheyChangeAndResetAtEachLineEnd) {
  struct Case {
    int colors;
    std::string row1;
    std::string row2Start;
  };
  const std::string grey16 = "\x1b[0;37;40m";
  // The PC's colour bits run blue, green, red, but SGR's run red, green, blue: 0x09 is bright plus
  // blue, so 94, or with 8 colours 34 and bold (1).
  const Case cases[] = {
      {16,
       grey16 + "  \x1b[0;94;40m\u2552\u2550\u2561\x1b[0;93;40m NAME" + grey16 +
           std::string(70, ' ') + "\x1b[0m",
       "\x1b[0;91;40;5m\u25c4" + grey16},
      {8,
       grey16 + "  \x1b[0;34;40;1m\u2552\u2550\u2561\x1b[0;33;40;1m NAME" + grey16 +
           std::string(70, ' ') + "\x1b[0m",
       "\x1b[0;31;40;1;5m\u25c4" + grey16},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = Lines(FrameText(BoxTop(), {true, true, c.colors}));
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], c.row1) << c.colors << " colours";
    EXPECT_EQ(lines[1].substr(0, c.row2Start.size()), c.row2Start) << c.colors << " colours";
  }
}

// Printed on a terminal of 25 rows, 25 rows with a line break after each
// would push row 1 off the top.
TEST(LastScreenText, KeepsAll25RowsAndEndsBelowTheCursorRow) {
  const FrameStyle style{true, true, 16};
  std::string frame = FrameText(BoxTop(), style);
  std::string rows;
  // The last line break is dropped, so the cursor stays on row 25 and nothing scrolls.
  for (char c : frame.substr(0, frame.size() - 1))
    rows += c == '\n' ? std::string("\r\n") : std::string(1, c);
  struct Case {
    int cursorRow;
    std::string_view cursorUp;
    std::string end;
  };
  // The prompt belongs on the row below the cursor's: from row 25 up to row 17 takes 24 - 16 = 8
  // steps.
  const Case cases[] = {
      {16, "<up>", "\r<up><up><up><up><up><up><up><up>"},
      {1, "<up>", "\r" + Repeat("<up>", 23)},
      {24, "<up>", "\r"},
      {25, "<up>", "\r\n"},  // the prompt has no row but a new one
      {16, "", "\r\n"},      // no way up: the prompt after the screen
      {24, "", "\r"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LastScreenText(BoxTop(), style, c.cursorRow, c.cursorUp), rows + c.end)
        << "cursor on row " << c.cursorRow << ", up \"" << c.cursorUp << '"';
  }
}

}  // namespace
}  // namespace lw
