#pragma once

#include <iterator>

namespace lw {

// A key as the PC keyboard gives it: a character code 0-255, or an extended
// key: 0x100 plus the key's scan code, as the BIOS gave it with a zero
// character code.
using Key = int;

inline constexpr Key kBackspace = 8;
inline constexpr Key kTab = 9;
inline constexpr Key kEnter = 13;
inline constexpr Key kEscape = 27;

// The printable characters: blank to tilde.
inline constexpr Key kFirstPrintable = ' ';
inline constexpr Key kLastPrintable = '~';
inline constexpr bool IsPrintable(Key key) {
  return key >= kFirstPrintable && key <= kLastPrintable;
}

// Extended keys. The questionnaire tells only Left Arrow apart; every other
// extended key is just "not a character" to it. An extended key whose scan
// code is unknown is kOtherKey.
inline constexpr Key kFirstExtended = 0x100;
inline constexpr Key kOtherKey = kFirstExtended;
inline constexpr Key ExtendedKey(int scanCode) {
  return kFirstExtended + scanCode;
}
inline constexpr Key kHome = ExtendedKey(0x47);
inline constexpr Key kUpArrow = ExtendedKey(0x48);
inline constexpr Key kPageUp = ExtendedKey(0x49);
inline constexpr Key kLeftArrow = ExtendedKey(0x4B);
inline constexpr Key kRightArrow = ExtendedKey(0x4D);
inline constexpr Key kEnd = ExtendedKey(0x4F);
inline constexpr Key kDownArrow = ExtendedKey(0x50);
inline constexpr Key kPageDown = ExtendedKey(0x51);
inline constexpr Key kInsert = ExtendedKey(0x52);
inline constexpr Key kDelete = ExtendedKey(0x53);
// F1 to F10.
inline constexpr Key FunctionKey(int n) {
  return ExtendedKey(0x3A + n);
}

// Alt and a letter: the letter's scan code, as the PC's keyboard numbers its
// keys row by row (QWERTY...), or kOtherKey for anything but a letter.
inline constexpr Key AltKey(char letter) {
  constexpr const char* kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  constexpr int kFirstScan[] = {0x10, 0x1E, 0x2C};
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  for (int row = 0; row < static_cast<int>(std::size(kRows)); ++row) {
    for (int i = 0; kRows[row][i] != '\0'; ++i) {
      if (kRows[row][i] == letter) return ExtendedKey(kFirstScan[row] + i);
    }
  }
  return kOtherKey;
}

inline constexpr Key kLastCharacter = 255;
inline constexpr bool IsCharacter(Key key) {
  return key >= 0 && key <= kLastCharacter;
}

}  // namespace lw
