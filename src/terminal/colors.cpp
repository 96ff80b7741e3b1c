/*
 * Turns a PC attribute byte into terminal colours and styles, and numbers colour combinations on
 * first use, falling back on earlier pairs when none are left.
 */
#include "terminal/colors.h"

#include "platform/colors.h"

namespace lw {

CellLook LookOf(int attribute, int colors) {
  CellLook look;
  int foreground = ForegroundOf(attribute);
  int background = BackgroundOf(attribute);
  look.blink = BlinksIn(attribute);
  if (colors >= kSixteenColors) {
    look.foreground = TerminalColor(foreground);
  } else {
    // PC 14 drops to 6, which is terminal colour 3; bold carries the brightness.
    look.foreground = TerminalColor(foreground & ~kBrightBit);
    look.bold = (foreground & kBrightBit) != 0;
  }
  look.background = TerminalColor(background);
  if (colors < kEightColors) look.reverse = background != 0;
  return look;
}

ColorPairs::Slot ColorPairs::For(int foreground, int background) {
  // A reference, so the number assigned below stays in the table for later calls.
  int& pair = pairs_[static_cast<unsigned>(background & kBackgroundNumberBits)]
                    [static_cast<unsigned>(foreground & kForegroundBits)];
  if (pair != 0) return {pair, false};
  if (next_ < available_) {
    pair = next_++;
    return {pair, true};
  }
  for (int standIn : pairs_[static_cast<unsigned>(background & kBackgroundNumberBits)]) {
    if (standIn != 0) return {standIn, false};
  }
  // No pair has this background: pair 1 if handed out, otherwise pair 0.
  return {next_ > 1 ? 1 : 0, false};
}

}  // namespace lw
