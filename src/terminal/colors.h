#pragma once

#include <array>

namespace lw {

inline constexpr int kAnsiBlack = 0;
inline constexpr int kAnsiWhite = 7;

// The terminal's number (ANSI order, as curses counts) for a PC colour 0-15.
// The PC counts blue, green, red from bit 0 up, ANSI red, green, blue: swapping
// bits 0 and 2 turns PC 1 blue into ANSI 4, PC 4 red into ANSI 1 and PC 6
// brown into ANSI 3 yellow. Bit 3 (bright) stays where it is.
constexpr int TerminalColor(int pcColor) {
  return (pcColor & 0b1010) | ((pcColor & 1) << 2) | ((pcColor >> 2) & 1);
}

// The terminal colour counts that change how a cell looks.
inline constexpr int kEightColors = 8;
inline constexpr int kSixteenColors = 16;

// How one PC attribute byte looks on a terminal with `colors` colours.
struct CellLook {
  int foreground = kAnsiWhite;  // terminal colour numbers; unused when colors < 8
  int background = kAnsiBlack;
  bool bold = false;
  bool blink = false;
  bool reverse = false;  // a terminal without colours shows a background by reversing
  bool operator==(const CellLook&) const = default;
};

// 16 colours or more: bright foregrounds are colours 8-15. Eight: bright is
// bold. None: bright is bold and any background but black is reverse video.
CellLook LookOf(int attribute, int colors);

// Curses colour pairs handed out as the screen first needs them, so that a
// terminal with few pairs still gets every combination the program uses.
class ColorPairs {
 public:
  // `available` is the terminal's COLOR_PAIRS; pair 0 is curses' own.
  explicit ColorPairs(int available = 0) : available_(available) {}

  struct Slot {
    int pair = 0;
    bool isNew = false;  // the caller must init_pair it
  };
  // The pair for a foreground (0-15) on a background (0-7), terminal numbers.
  // When every pair is taken, a pair on the same background stands in, so the
  // areas of colour stay right.
  Slot For(int foreground, int background);

 private:
  int available_;
  int next_ = 1;
  std::array<std::array<int, kSixteenColors>, kEightColors>
      pairs_{};  // [background][foreground], 0 = none yet
};

}  // namespace lw
