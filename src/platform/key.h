#pragma once

namespace lw {

// A key as the PC keyboard gives it: a character code 0-255, or an extended key.
using Key = int;

inline constexpr Key kBackspace = 8;
inline constexpr Key kEnter = 13;
inline constexpr Key kEscape = 27;
// Extended keys sit above the character codes; the program tells only Left Arrow apart.
inline constexpr Key kLeftArrow = 0x14B;
inline constexpr Key kOtherKey = 0x100;

inline constexpr bool IsCharacter(Key key) {
  return key >= 0 && key <= 255;
}

}  // namespace lw
