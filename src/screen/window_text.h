#pragma once

#include <string_view>

#include "platform/colors.h"
#include "platform/pc.h"
#include "screen/windows.h"

namespace lw {

// The attribute byte of a foreground (0-15, 16-31 blinking) on a background (0-7).
constexpr int ColorAttr(int foreground, int background) {
  int attr = foreground + background * (1 << kBackgroundShift);
  // A blinking foreground's 16 moves up to the blink bit.
  if (foreground >= kBlinking) attr += kBlinkBit - kBlinking;
  return attr;
}

// Where a title sits on the top window's frame; any other number puts none.
enum class TitlePlace : int {
  kTopLeft = 1,
  kTopCentre = 2,
  kTopRight = 3,
  kBottomLeft = 4,
  kBottomCentre = 5,
  kBottomRight = 6,
};

// Texts written into the top window, in its attribute, by window-relative row.
void CenterInWindow(Pc& pc, const WindowStack& windows, int rowOffset, std::string_view text);
void WindowTitle(Pc& pc, const WindowStack& windows, TitlePlace placement, std::string_view text);
void PrintInWindow(Pc& pc, const WindowStack& windows, int rowOffset, int columnOffset,
                   std::string_view text);
void ClearWindow(Pc& pc, const WindowStack& windows);

}  // namespace lw
