#include "screen/window_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "screen/primitives.h"

namespace lw {

namespace {

// The top window's record; the text operations write nothing when no window
// is open.
struct TopWindow {
  int top;
  int left;
  int height;
  int width;
  int attr;
};

bool FindTopWindow(const WindowStack& windows, TopWindow& window) {
  if (windows.windowCount < 1 || windows.windowCount > WindowStack::kLastLevel) return false;
  auto k = static_cast<size_t>(windows.windowCount);
  window = {windows.top[k], windows.left[k], windows.height[k], windows.width[k], windows.attr[k]};
  return true;
}

// Texts are at most 32,767 characters, as a 16-bit length allows.
int LengthOf(std::string_view text) {
  return static_cast<int>(
      std::min<size_t>(text.size(), static_cast<size_t>(std::numeric_limits<int16_t>::max())));
}

}  // namespace

void CenterInWindow(Pc& pc, const WindowStack& windows, int rowOffset, std::string_view text) {
  TopWindow w;
  if (!FindTopWindow(windows, w)) return;
  // One past the right frame column, as the screens have always centred.
  QPRINTC(pc.video, w.top + rowOffset, w.left, w.left + w.width, text, w.attr);
}

void WindowTitle(Pc& pc, const WindowStack& windows, TitlePlace placement, std::string_view text) {
  TopWindow w;
  if (!FindTopWindow(windows, w)) return;
  int bottom = w.top + w.height - 1;
  int rightFrame = w.left + w.width - 1;
  // Left and right titles keep one frame cell between the corner and the text.
  constexpr int kFromCorner = 2;
  int leftStart = w.left + kFromCorner;
  int rightStart = w.left + w.width - LengthOf(text) - kFromCorner;
  switch (placement) {
    case TitlePlace::kTopLeft:
      QPRINT(pc.video, w.top, leftStart, text, w.attr);
      break;
    case TitlePlace::kTopCentre:
      QPRINTC(pc.video, w.top, w.left, rightFrame, text, w.attr);
      break;
    case TitlePlace::kTopRight:
      QPRINT(pc.video, w.top, rightStart, text, w.attr);
      break;
    case TitlePlace::kBottomLeft:
      QPRINT(pc.video, bottom, leftStart, text, w.attr);
      break;
    case TitlePlace::kBottomCentre:
      QPRINTC(pc.video, bottom, w.left, rightFrame, text, w.attr);
      break;
    case TitlePlace::kBottomRight:
      QPRINT(pc.video, bottom, rightStart, text, w.attr);
      break;
    default:
      break;
  }
}

void PrintInWindow(Pc& pc, const WindowStack& windows, int rowOffset, int columnOffset,
                   std::string_view text) {
  TopWindow w;
  if (!FindTopWindow(windows, w)) return;
  QPRINT(pc.video, w.top + rowOffset, w.left + columnOffset, text, w.attr);
}

void ClearWindow(Pc& pc, const WindowStack& windows) {
  TopWindow w;
  if (!FindTopWindow(windows, w)) return;
  QFILL(pc.video, w.top + 1, w.left + 1, w.height - 2, w.width - 2, ' ', w.attr);
}

}  // namespace lw
