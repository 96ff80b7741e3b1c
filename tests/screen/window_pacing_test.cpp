#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/pc.h"
#include "screen/screen_fixture.h"
#include "screen/windows.h"
#include "support/virtual_host.h"

namespace lw {
namespace {

using std::chrono::nanoseconds;
using test::Bounds;
using test::BoundsOfAttr;
using Event = test::VirtualHost::Event;

// The title screen's window: every step of its growth is shown at its own
// moment, and the opening costs one retrace per cell touched, the cells saved
// first included.
TEST(WindowPacing, EachStepIsShownAfterItsOwnCellsAreWaitedFor) {
  test::VirtualHost host;
  Pc pc(host);
  WindowStack windows;
  struct Shown {
    Bounds box;
    nanoseconds at;
  };
  std::vector<Shown> shown;
  host.onPace = [&](const Video& video, nanoseconds now) {
    shown.push_back({BoundsOfAttr(video, 30), now});
  };

  OpenWindow(pc, windows, 4, 10, 5, 60, 30, BoxFrame::kDouble, Shadow::kLowerLeft,
             Animation::kExplode);

  const std::vector<Bounds> steps = {{5, 36, 7, 43}, {4, 32, 8, 47}, {4, 28, 8, 51},
                                     {4, 24, 8, 55}, {4, 20, 8, 59}, {4, 16, 8, 63},
                                     {4, 12, 8, 67}, {4, 10, 8, 69}};
  // What each step costs: the cells DrawBox touches for that box.
  std::vector<uint64_t> stepAccesses;
  for (const Bounds& b : steps) {
    Video scratch;
    DrawBox(scratch, b.top, b.left, b.bottom - b.top + 1, b.right - b.left + 1, 30,
            BoxFrame::kDouble);
    stepAccesses.push_back(scratch.TakeAccesses());
  }
  EXPECT_EQ(stepAccesses, (std::vector<uint64_t>{24, 80, 120, 160, 200, 240, 280, 300}));
  const uint64_t saved = 6 * 62;
  const uint64_t shadow = 4 * 2 + 60;

  std::vector<uint64_t> expected = stepAccesses;
  expected.front() += saved;  // the save is charged with the first showing
  expected.push_back(shadow);

  std::vector<Event> paces = host.Events(Event::kPace);
  ASSERT_EQ(paces.size(), expected.size());
  ASSERT_EQ(shown.size(), expected.size());
  nanoseconds clock{0};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(paces[i].duration, kRetrace * static_cast<int64_t>(expected[i]));
    clock += paces[i].duration;
    EXPECT_EQ(shown[i].at, clock);
    if (i < steps.size()) {
      EXPECT_EQ(shown[i].box, steps[i]);
    }
  }
  EXPECT_EQ(shown.back().box, steps.back());  // the shadow is black, not the window's colour

  EXPECT_EQ(host.Elapsed(), nanoseconds(1844 * 63'556));
  EXPECT_EQ(pc.video.PendingAccesses(), 0u);

  RemoveWindow(pc, windows);
  paces = host.Events(Event::kPace);
  ASSERT_EQ(paces.size(), expected.size() + 1);
  EXPECT_EQ(paces.back().duration, kRetrace * 372);
}

}  // namespace
}  // namespace lw
