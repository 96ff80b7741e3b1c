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
  std::array<int16_t, kLastLevel + 1> shadow{};
  std::array<uint16_t, kLastCell + 1> saveBuffer{};
  std::array<int32_t, kLastLevel + 1> saveStart{};
  int windowCount = 0;
};

// Saves the area under the window and its shadow, draws the box (growing it
// from its centre when explode is 1) and the shadow, and makes it the top
// window. Screens that clear the screen without removing their windows leave
// levels behind; when the new window would need a level past the deepest or
// more save room than is left, the oldest levels are forgotten (no screen can
// remove them any more) and the rest move down until it fits.
void OpenWindow(Pc& pc, WindowStack& windows, int top, int left, int height, int width, int attr,
                int frameStyle, int shadow, int explode);
// Puts back the area under the top window and pops it.
void RemoveWindow(Pc& pc, WindowStack& windows);
// A box with its frame (styles 1 to 5) or a plain box of spaces; nothing
// smaller than 3 by 3.
void DrawBox(Video& video, int top, int left, int height, int width, int attr, int frameStyle);

}  // namespace lw
