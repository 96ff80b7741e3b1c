#pragma once

#include <array>
#include <cstdint>

#include "platform/pc.h"

namespace lw {

// The one stack of pop-up windows, created by the main cycle and passed down.
// Level k uses element k of the per-level arrays; element 0 is never used.
struct WindowStack {
  static constexpr int kLastLevel = 30;
  static constexpr int kLastCell = 8000;
  // Opening level k writes saveStart[k + 1], so level 29 is the deepest.
  static constexpr int kDeepestLevel = kLastLevel - 1;

  std::array<int16_t, kLastLevel + 1> top{};
  std::array<int16_t, kLastLevel + 1> height{};
  std::array<int16_t, kLastLevel + 1> left{};
  std::array<int16_t, kLastLevel + 1> width{};
  std::array<int16_t, kLastLevel + 1> attr{};
  std::array<int16_t, kLastLevel + 1> shadow{};  // a Shadow's number
  std::array<uint16_t, kLastCell + 1> saveBuffer{};
  std::array<int32_t, kLastLevel + 1> saveStart{};
  int windowCount = 0;
};

// The frame round a box. Any other number, kNone among them, gives a plain
// box of spaces.
enum class BoxFrame : int {
  kNone = 0,
  kSingle = 1,
  kDouble = 2,
  kDoubleSides = 3,      // double sides, single top and bottom
  kDoubleTopBottom = 4,  // single sides, double top and bottom
  kDoubleTriangle = 5,   // double line, a triangle in the top left corner
};

// Where a window's shadow falls; any other number casts none. A window at
// column 1 throws it to the right, where it stays on the screen.
enum class Shadow : int {
  kNone = 0,
  kLowerLeft = 1,
  kLowerRight = 2,
};

// How a window's box appears: grown from its centre in steps, or drawn at
// once (as any number but kExplode's draws it).
enum class Animation : int {
  kNone = 0,
  kExplode = 1,
};

// Saves the area under the window and its shadow, draws the box (growing it
// from its centre with Animation::kExplode) and the shadow, and makes it the top
// window. Screens that clear the screen without removing their windows leave
// levels behind; when the new window would need a level past the deepest or
// more save room than is left, the oldest levels are forgotten (no screen can
// remove them any more) and the rest move down until it fits.
void OpenWindow(Pc& pc, WindowStack& windows, int top, int left, int height, int width, int attr,
                BoxFrame frameStyle, Shadow shadow, Animation animation);
// Puts back the area under the top window and pops it.
void RemoveWindow(Pc& pc, WindowStack& windows);
// A box with its frame or a plain box of spaces; nothing smaller than 3 by 3.
void DrawBox(Video& video, int top, int left, int height, int width, int attr, BoxFrame frameStyle);

}  // namespace lw
