// The video primitives and the window stack run inside the opening animation
// and under every pop-up; they must not allocate. This executable replaces
// the global operator new to count allocations, which is why it is not part
// of the shared unit-test binary.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>

#include "platform/files.h"
#include "platform/host.h"
#include "platform/pc.h"
#include "screen/primitives.h"
#include "screen/window_text.h"
#include "screen/windows.h"
#include "support/quiet_host.h"

namespace {

// The one piece of mutable global state here: operator new has nowhere else
// to count.
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  auto alignment = static_cast<std::size_t>(align);
  std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  if (void* block = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  std::free(block);
}

namespace lw {
namespace {

using test::QuietHost;

template <typename Work>
long AllocationsDuring(Work&& work) {
  long before = allocations.load();
  work();
  return allocations.load() - before;
}

TEST(Allocations, TheCounterSeesAnAllocation) {
  // Without this the tests below would pass with an allocator that counts nothing.
  EXPECT_EQ(AllocationsDuring([] { auto box = std::make_unique<int>(7); }), 1);
}

TEST(Allocations, TheSixPrimitivesAllocateNothing) {
  QuietHost host;
  auto pc = std::make_unique<Pc>(host);
  auto buffer = std::make_unique<std::array<uint16_t, 2000>>();
  constexpr std::string_view kText = "ZELK Deluxe Error Monitor, a text longer than a few cells";
  long count = AllocationsDuring([&] {
    QPRINT(pc->video, 23, 10, kText, 0x1E);
    QPRINTC(pc->video, 24, 20, 60, kText, 0x4F);
    QFILL(pc->video, 2, 2, 20, 70, 177, 0x07);
    QATTR(pc->video, 3, 3, 10, 50, 0x2A);
    QSAVE(pc->video, 1, 1, 25, 80, *buffer);
    QREST(pc->video, 1, 1, 25, 80, *buffer);
  });
  EXPECT_EQ(count, 0);
  // The calls did their work: the text and the fill are on the page.
  EXPECT_EQ(pc->video.CharAt(23, 10), 'Z');
  EXPECT_EQ(pc->video.CharAt(20, 60), 177);
}

// Top, left, height, width, attribute, frame, shadow: the help window, the
// title window and the error monitor's window.
struct Opening {
  int top, left, height, width, attr, frame, shadow;
};
constexpr Opening kOpenings[] = {
    {1, 1, 19, 76, ColorAttr(15, 4), 1, 2},
    {4, 10, 5, 60, ColorAttr(14, 1), 2, 1},
    {2, 20, 3, 40, ColorAttr(15, 4), 2, 1},
};

TEST(Allocations, OpeningAndRemovingWindowsAllocatesNothing) {
  QuietHost host;
  auto pc = std::make_unique<Pc>(host);
  auto windows = std::make_unique<WindowStack>();
  long count = AllocationsDuring([&] {
    for (const Opening& w : kOpenings) {
      OpenWindow(*pc, *windows, w.top, w.left, w.height, w.width, w.attr, BoxFrame{w.frame},
                 Shadow{w.shadow}, Animation::kExplode);
    }
    CenterInWindow(*pc, *windows, 1, "Quitting...");
    for (int i = 0; i < 3; ++i) RemoveWindow(*pc, *windows);
  });
  EXPECT_EQ(count, 0);
  EXPECT_EQ(windows->windowCount, 0);
  // The windows grew step by step: the animation ran and was shown.
  EXPECT_GT(host.paces, 10);
}

TEST(Allocations, AStackFullOfForgottenLevelsAllocatesNothing) {
  // Restarts at the title screen pile up title windows that nobody removes;
  // opening one more must still work in the fixed buffer.
  QuietHost host;
  auto pc = std::make_unique<Pc>(host);
  auto windows = std::make_unique<WindowStack>();
  long count = AllocationsDuring([&] {
    for (int i = 0; i < 40; ++i)
      OpenWindow(*pc, *windows, 4, 10, 5, 60, ColorAttr(14, 1), BoxFrame::kDouble,
                 Shadow::kLowerLeft, Animation::kExplode);
    OpenWindow(*pc, *windows, 1, 1, 19, 76, ColorAttr(15, 4), BoxFrame::kSingle,
               Shadow::kLowerRight, Animation::kExplode);
    RemoveWindow(*pc, *windows);
  });
  EXPECT_EQ(count, 0);
  EXPECT_GT(windows->windowCount, 0);
}

}  // namespace
}  // namespace lw
