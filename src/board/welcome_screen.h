#pragma once

#include <string>
#include <string_view>

// The practice board's own welcome screen for callers with graphics, as a
// sysop draws one: a double frame of code page 437 box characters in the
// board's colours round its name, drawn from the caller's cursor down, left
// in the plain colours. It holds no question, and none of the words a log-on
// script waits for.
namespace lw::board {

inline constexpr std::string_view kPracticeBoardName = "Logwright Practice Board";

// The frame's place on the screen: the column of its left edge, and its
// width with the corners included.
struct WelcomeFrame {
  static constexpr int kLeft = 9;
  static constexpr int kWidth = 64;
};

std::string WelcomeScreen();

}  // namespace lw::board
