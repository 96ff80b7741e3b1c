#include "terminal/colors.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <set>

namespace lw {
namespace {

TEST(Colors, PcColoursBecomeTheTerminalsNumbers) {
  struct Case {
    int pc;
    int terminal;
  };
  // PC order: black blue green cyan red magenta brown white, then the bright ones.
  const Case cases[] = {
      {0, COLOR_BLACK},     {1, COLOR_BLUE},         {2, COLOR_GREEN},       {3, COLOR_CYAN},
      {4, COLOR_RED},       {5, COLOR_MAGENTA},      {6, COLOR_YELLOW},      {7, COLOR_WHITE},
      {8, 8 + COLOR_BLACK}, {9, 8 + COLOR_BLUE},     {10, 8 + COLOR_GREEN},  {11, 8 + COLOR_CYAN},
      {12, 8 + COLOR_RED},  {13, 8 + COLOR_MAGENTA}, {14, 8 + COLOR_YELLOW}, {15, 8 + COLOR_WHITE},
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalColor(c.pc), c.terminal) << "PC colour " << c.pc;
}

TEST(Colors, AttributeLooksOnTerminalsWithSixteenEightAndNoColours) {
  struct Case {
    int attribute;
    int colors;
    CellLook look;
  };
  const Case cases[] = {
      // Light magenta on black: its own colour with 16, bold magenta with 8.
      {0x0D, 256, {COLOR_MAGENTA + 8, COLOR_BLACK, false, false, false}},
      {0x0D, 16, {COLOR_MAGENTA + 8, COLOR_BLACK, false, false, false}},
      {0x0D, 8, {COLOR_MAGENTA, COLOR_BLACK, true, false, false}},
      // Bright white on blue; blinking yellow on red (bit 7).
      {0x1F, 16, {COLOR_WHITE + 8, COLOR_BLUE, false, false, false}},
      {0xCE, 16, {COLOR_YELLOW + 8, COLOR_RED, false, true, false}},
      {0xCE, 8, {COLOR_YELLOW, COLOR_RED, true, true, false}},
      // Brown background is yellow, light grey on black stays plain.
      {0x67, 16, {COLOR_WHITE, COLOR_YELLOW, false, false, false}},
      {0x07, 8, {COLOR_WHITE, COLOR_BLACK, false, false, false}},
      // No colours: a background shows as reverse video.
      {0x1F, 0, {COLOR_WHITE, COLOR_BLUE, true, false, true}},
      {0x07, 0, {COLOR_WHITE, COLOR_BLACK, false, false, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LookOf(c.attribute, c.colors), c.look)
        << "attribute " << c.attribute << " with " << c.colors << " colours";
  }
}

TEST(Colors, EveryCombinationGetsItsOwnPairWhileTheyLast) {
  ColorPairs pairs(256);
  std::set<int> seen;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      ColorPairs::Slot slot = pairs.For(fg, bg);
      EXPECT_TRUE(slot.isNew);
      EXPECT_GE(slot.pair, 1);  // pair 0 is the terminal's default colours
      seen.insert(slot.pair);
    }
  }
  EXPECT_EQ(seen.size(), 128u);
  ColorPairs::Slot again = pairs.For(13, 0);
  EXPECT_FALSE(again.isNew);
  EXPECT_EQ(again.pair, pairs.For(13, 0).pair);
}

TEST(Colors, WhenPairsRunOutTheBackgroundStaysRight) {
  ColorPairs pairs(3);  // pairs 1 and 2 only
  ColorPairs::Slot whiteOnBlue = pairs.For(7, 4);
  ColorPairs::Slot greyOnBlack = pairs.For(7, 0);
  ColorPairs::Slot yellowOnBlue = pairs.For(11, 4);
  EXPECT_FALSE(yellowOnBlue.isNew);
  EXPECT_EQ(yellowOnBlue.pair, whiteOnBlue.pair);
  ColorPairs::Slot yellowOnBlack = pairs.For(11, 0);
  EXPECT_EQ(yellowOnBlack.pair, greyOnBlack.pair);
  // A background no pair has: some pair all the same, never pair 0's default colours.
  EXPECT_GE(pairs.For(7, 1).pair, 1);
}

}  // namespace
}  // namespace lw
