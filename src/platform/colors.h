#pragma once

namespace lw {

// The PC's sixteen text colours by their numbers: the eight dark ones, then
// their bright forms (bit 3 set). Backgrounds take only the first eight. The
// numbers are what a screen passes as a colour; the names say which is which.
enum PcColor : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGray = 7,
  kDarkGray = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

// A foreground colour plus 16 is the same colour blinking (16 to 31).
inline constexpr int kBlinking = 16;
constexpr int Blinking(PcColor color) {
  return color + kBlinking;
}

// What a colour number keeps: a foreground its low five bits (0 to 31, the
// blinking forms included), a background its low three (0 to 7).
inline constexpr int kForegroundNumberBits = 0x1F;
inline constexpr int kBackgroundNumberBits = 0x07;

// The attribute byte of a cell: bits 0 to 3 the foreground, 4 to 6 the
// background, bit 7 blink.
inline constexpr int kForegroundBits = 0x0F;
inline constexpr int kBrightBit = 0x08;
inline constexpr int kBackgroundShift = 4;
inline constexpr int kBackgroundBits = 0x70;
inline constexpr int kBlinkBit = 0x80;

constexpr int ForegroundOf(int attr) {
  return attr & kForegroundBits;
}
constexpr int BackgroundOf(int attr) {
  return (attr & kBackgroundBits) >> kBackgroundShift;
}
constexpr bool BlinksIn(int attr) {
  return (attr & kBlinkBit) != 0;
}

}  // namespace lw
