// The practice board's welcome screen as a caller's ANSI screen draws it.
#include "board/welcome_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "ansi/emulator.h"
#include "platform/colors.h"
#include "support/worked_example.h"

namespace lw::board {
namespace {

constexpr int kFrameAttr = kLightBlue;  // on black
constexpr int kNameAttr = kLightGreen;
constexpr int kWordsAttr = kLightCyan;

std::string TextAt(const Video& video, int row, int col, size_t length) {
  std::string text;
  for (size_t i = 0; i < length; ++i)
    text += static_cast<char>(video.CharAt(row, col + static_cast<int>(i)));
  return text;
}

TEST(WelcomeScreen, DrawsADoubleFrameInColourRoundTheBoardsName) {
  Video video;
  ansi::Emulator screen(video);
  screen.Feed(WelcomeScreen());

  // Top 2, name 3, divider 4, words 5, bottom 6; columns 9 to 72.
  struct Edge {
    int row;
    int left, fill, right;  // code page 437
  };
  const Edge edges[] = {{2, 0xC9, 0xCD, 0xBB},
                        {3, 0xBA, ' ', 0xBA},
                        {4, 0xCC, 0xCD, 0xB9},
                        {5, 0xBA, ' ', 0xBA},
                        {6, 0xC8, 0xCD, 0xBC}};
  for (const Edge& edge : edges) {
    SCOPED_TRACE("row " + std::to_string(edge.row));
    EXPECT_EQ(video.CharAt(edge.row, 9), edge.left);
    EXPECT_EQ(video.CharAt(edge.row, 72), edge.right);
    EXPECT_EQ(video.AttrAt(edge.row, 9), kFrameAttr);
    EXPECT_EQ(video.AttrAt(edge.row, 72), kFrameAttr);
    if (edge.fill == 0xCD) {
      for (int col = 10; col <= 71; ++col) {
        EXPECT_EQ(video.CharAt(edge.row, col), 0xCD) << col;
        EXPECT_EQ(video.AttrAt(edge.row, col), kFrameAttr) << col;
      }
    }
    // Nothing beside the frame.
    for (int col : {1, 8, 73, 80}) EXPECT_EQ(video.CharAt(edge.row, col), ' ') << col;
  }
  // The name centred in the heading's colour, the words in the notices'.
  const std::string name = "Welcome to the Logwright Practice Board";
  EXPECT_EQ(TextAt(video, 3, 10, 62), std::string(11, ' ') + name + std::string(12, ' '));
  for (int col = 10; col <= 71; ++col) EXPECT_EQ(video.AttrAt(3, col), kNameAttr) << col;
  const std::string words = "A board of the PCBoard family, kept for practice calls";
  EXPECT_EQ(TextAt(video, 5, 14, words.size()), words);
  EXPECT_EQ(video.AttrAt(5, 14), kWordsAttr);
  EXPECT_EQ(video.AttrAt(5, 71), kWordsAttr);

  // The rows round it untouched; the cursor below it, in the plain colours.
  for (int row : {1, 7}) EXPECT_EQ(TextAt(video, row, 1, 80), std::string(80, ' '));
  EXPECT_EQ(screen.CursorRow(), 7);
  EXPECT_EQ(screen.CursorCol(), 1);
  EXPECT_EQ(screen.Attribute(), kLightGray);
}

// What the screen shows of it matches none of the log-on script's waits,
// which would be met there too early, and asks nothing.
TEST(WelcomeScreen, HoldsNoTextALogOnScriptWaitsFor) {
  ansi::ShownText shown;
  const std::string text = shown.Feed(WelcomeScreen());
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(text.find('?'), std::string::npos);
  for (const std::string& line : test::WorkedExampleLines()) {
    if (line.rfind("waitfor \"", 0) != 0) continue;
    const std::string awaited = line.substr(9, line.size() - 10);
    EXPECT_EQ(text.find(awaited), std::string::npos) << awaited;
  }
}

}  // namespace
}  // namespace lw::board
