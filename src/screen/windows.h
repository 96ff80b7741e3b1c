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

void OpenWindow(Pc& pc, WindowStack& windows, int top, int left, int height, int width, int attr,
                int frameStyle, int shadow, int explode);
void RemoveWindow(Pc& pc, WindowStack& windows);
void DrawBox(Video& video, int top, int left, int height, int width, int attr, int frameStyle);

}  // namespace lw
