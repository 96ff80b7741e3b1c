/*
 * Feeds raw key bytes to a keyboard in front of a board that is already up, and checks the echo it
 * gives back and the finished lines it hands on.
 */
#include "call/board_keyboard.h"

#include <gtest/gtest.h>

#include "board/board.h"

namespace lw::call {
namespace {

struct Typed {
  std::string echo;
  std::vector<std::string> lines;
};

// An unfinished line stays in the keyboard, so a later call can end it.
Typed Type(BoardKeyboard& keyboard, const board::Board& board, std::string_view keys) {
  Typed typed;
  typed.echo = keyboard.Take(keys, board, typed.lines);
  return typed;
}

TEST(BoardKeyboard, BackspaceAndDeleteRubOutWhatWasTypedAndNoMore) {
  const board::Board board{board::Traits{}, board::Board::Call::kAlreadyUp};
  struct Case {
    std::string keys;
    std::string echo;
    std::vector<std::string> lines;
  };
  // A rub-out echoes as back, blank, back. The literal before C is split because C would otherwise
  // be read as another hex digit of the escape.
  const Case cases[] = {
      {"JOHM\bN\r", "JOHM\b \bN\r\n", {"JOHN\r"}},
      {"AB\x7f\x7f" "C\r\n", "AB\b \b\b \bC\r\n", {"C\r"}},
      // Nothing to rub out: Backspace at the start of the line does nothing.
      {"\b\bY\r", "Y\r\n", {"Y\r"}},
      {"A\b\b\r", "A\b \b\r\n", {"\r"}},
      // Split between reads, CR LF is one Enter, a lone LF another.
      {"N\r\n\n", "N\r\n\r\n", {"N\r", "\r"}},
  };
  for (const Case& c : cases) {
    BoardKeyboard keyboard;
    const Typed typed = Type(keyboard, board, c.keys);
    EXPECT_EQ(typed.echo, c.echo) << c.keys;
    EXPECT_EQ(typed.lines, c.lines) << c.keys;
  }
}

TEST(BoardKeyboard, ALineNeverEndedStopsGrowingAtTheLongestLine) {
  const board::Board board{board::Traits{}, board::Board::Call::kAlreadyUp};
  BoardKeyboard keyboard;
  const Typed flood = Type(keyboard, board, std::string(10'000, 'x'));
  EXPECT_EQ(flood.echo.size(), BoardKeyboard::kLongestLine);
  const Typed ended = Type(keyboard, board, "\r");
  ASSERT_EQ(ended.lines.size(), 1u);
  // The one byte more is the Enter, which is still taken when the line is full.
  EXPECT_EQ(ended.lines[0].size(), BoardKeyboard::kLongestLine + 1);
}

}  // namespace
}  // namespace lw::call
