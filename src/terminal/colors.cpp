/*
 * Turns PC attribute bytes into terminal looks and hands out colour pairs, remembering each one
 * given.
 */
#include "terminal/colors.h"

namespace lw {

CellLook LookOf(int attribute, int colors) {
  CellLook look;
  int foreground = attribute & 0x0F;
  // Attribute 0x1E splits into foreground 14 and background 1; with eight colours that becomes
  // bold 3 on 4.
  int background = (attribute >> 4) & 0x07;
  look.blink = (attribute & 0x80) != 0;
  if (colors >= 16) {
    look.foreground = TerminalColor(foreground);
  } else {
    look.foreground = TerminalColor(foreground & 7);
    look.bold = (foreground & 8) != 0;
  }
  look.background = TerminalColor(background);
  if (colors < 8) look.reverse = background != 0;
  return look;
}

ColorPairs::Slot ColorPairs::For(int foreground, int background) {
  int& pair = pairs_[static_cast<unsigned>(background & 7)][static_cast<unsigned>(foreground & 15)];
  if (pair != 0) return {pair, false};
  if (next_ < available_) {
    pair = next_++;
    return {pair, true};
  }
  for (int standIn : pairs_[static_cast<unsigned>(background & 7)]) {
    if (standIn != 0) return {standIn, false};
  }
  // Pair 1 serves if one was ever handed out, otherwise pair 0.
  return {next_ > 1 ? 1 : 0, false};
}

}  // namespace lw
