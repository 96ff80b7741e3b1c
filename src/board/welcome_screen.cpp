/*
 * Draws the practice board's greeting as one string of indented, coloured lines. Rule makes the
 * horizontal edges and Framed the text rows, each complete with its indent and line end.
 * WelcomeScreen stacks them from top to bottom, and their equal width keeps the sides aligned.
 */
#include "board/welcome_screen.h"

#include "board/board_texts.h"

namespace lw::board {

namespace {

// Code page 437's double-line box characters.
constexpr char kTopLeft = '\xC9';
constexpr char kTopRight = '\xBB';
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';
constexpr char kAcross = '\xCD';
constexpr char kDown = '\xBA';
constexpr char kLeftJoin = '\xCC';
constexpr char kRightJoin = '\xB9';

constexpr size_t kInside = WelcomeFrame::kWidth - 2;
constexpr std::string_view kWords = "A board of the PCBoard family, kept for practice calls";

// Columns count from 1: eight spaces put the left edge in column 9.
std::string Indent() {
  return std::string(static_cast<size_t>(WelcomeFrame::kLeft - 1), ' ');
}

// A rule across the frame, from one edge character to the other.
std::string Rule(char left, char right) {
  std::string rule = Indent();
  rule += texts::colours::kFrame;
  rule += left;
  rule += std::string(kInside, kAcross);
  rule += right;
  return rule + "\r\n";
}

// A line inside the frame, its text centred in its colour.
std::string Framed(std::string_view colour, std::string_view text) {
  // An odd space goes to the right: 39 characters in 62 leave 23, so 11 before and 12 after. Text
  // longer than kInside would wrap these unsigned sizes.
  const size_t before = (kInside - text.size()) / 2;
  const size_t after = kInside - text.size() - before;
  std::string line = Indent();
  line += texts::colours::kFrame;
  line += kDown;
  line += colour;
  line += std::string(before, ' ');
  line += text;
  line += std::string(after, ' ');
  line += texts::colours::kFrame;
  line += kDown;
  return line + "\r\n";
}

}  // namespace

std::string WelcomeScreen() {
  static_assert(kWords.size() <= kInside && kPracticeBoardName.size() + 11 <= kInside);
  std::string screen = "\r\n";
  screen += Rule(kTopLeft, kTopRight);
  screen += Framed(texts::colours::kHeading, "Welcome to the " + std::string(kPracticeBoardName));
  screen += Rule(kLeftJoin, kRightJoin);
  screen += Framed(texts::colours::kNotice, kWords);
  screen += Rule(kBottomLeft, kBottomRight);
  // Without this, text sent next would keep the frame's colour.
  screen += texts::colours::kPlain;
  return screen;
}

}  // namespace lw::board
