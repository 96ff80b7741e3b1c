#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/screen_checks.h"
#include "driver/screens.h"
#include "platform/pc.h"
#include "screen/window_text.h"
#include "support/screen_reader.h"
#include "support/virtual_host.h"

namespace lw {
namespace {

using test::RowText;
using test::TextAt;
using test::VirtualHost;
using namespace std::chrono_literals;

TEST(TitleScreen, KeyAlreadyWaitingSkipsTheClockWipesThePromptAndStaysQueued) {
  VirtualHost host;
  host.Press('L');
  Pc pc(host);
  WindowStack windows;
  std::vector<std::string> prompt;  // columns 33-45 of row 15 at each wait
  host.onWait = [&](const Video& video, const Console&, std::chrono::nanoseconds) {
    prompt.push_back(TextAt(video, 15, 33, 13));
  };
  int attrOfPrompt = -1;
  host.onKeyTest = [&](const Video& video, std::chrono::milliseconds) {
    if (attrOfPrompt < 0) attrOfPrompt = video.AttrAt(15, 34);
  };
  ShowTitleScreen(pc, windows);

  test::ExpectTitleScreen(pc.video);
  EXPECT_EQ(windows.windowCount, 1);
  EXPECT_EQ(RowText(pc.video, 1), std::string(80, ' '));
  EXPECT_EQ(attrOfPrompt, ColorAttr(28, 0));
  EXPECT_EQ(host.KeysLeft(), 1u);
  EXPECT_TRUE(host.Events(test::VirtualHost::Event::kKeyRead).empty());

  // Thirteen steps of 0.1 s, each blanking one more column from 45 leftwards.
  const std::string before = " Hit a Key.  ";
  ASSERT_EQ(prompt.size(), 13u);
  EXPECT_EQ(host.CountWaits(100ms), 13);
  for (size_t step = 1; step <= 13; ++step) {
    std::string expected = before;
    for (size_t col = 46 - step; col <= 45; ++col) expected[col - 33] = ' ';
    EXPECT_EQ(prompt[step - 1], expected) << "step " << step;
  }
  EXPECT_EQ(TextAt(pc.video, 15, 1, 80), std::string(80, ' '));
}

TEST(TitleScreen, ClockShowsEachNewSecondAtOnceAndTheDateChangesAtMidnight) {
  VirtualHost host;
  host.start = {1988, 12, 31, 23, 59, 58};
  host.PressAt(3s, 'x');
  Pc pc(host);
  WindowStack windows;
  struct Seen {
    std::string line;
    std::chrono::nanoseconds at;
  };
  std::vector<Seen> seen;
  int clockAttr = -1;
  int labelAttr = -1;
  int tests = 0;
  host.onKeyTest = [&](const Video& video, std::chrono::milliseconds) {
    ++tests;
    std::string line = RowText(video, 1);
    if (line == std::string(80, ' ')) return;
    if (seen.empty() || seen.back().line != line) seen.push_back({line, host.Elapsed()});
    labelAttr = video.AttrAt(1, 14);
    clockAttr = video.AttrAt(1, 35);
  };
  ShowTitleScreen(pc, windows);

  auto clock = [](const char* time, const char* date) {
    std::string line = std::string("             Current System Time: ") + time + "  Date: " + date;
    return line + std::string(80 - line.size(), ' ');
  };
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].line, clock("23:59:58", "12-31-1988"));
  EXPECT_EQ(seen[1].line, clock("23:59:59", "12-31-1988"));
  EXPECT_EQ(seen[2].line, clock("00:00:00", "01-01-1989"));
  // A new second is on screen within one 50 ms poll of its start.
  EXPECT_GE(seen[1].at, 1s);
  EXPECT_LE(seen[1].at, 1s + 51ms);
  EXPECT_GE(seen[2].at, 2s);
  EXPECT_LE(seen[2].at, 2s + 51ms);
  // The loop does not spin: about one drawing per 50 ms while it waits.
  EXPECT_LE(tests, 3000 / 50 + 2);
  EXPECT_EQ(labelAttr, 12);
  EXPECT_EQ(clockAttr, 14);
  // The clock stays frozen at the last drawing, the wipe follows the key.
  EXPECT_EQ(RowText(pc.video, 1), clock("00:00:00", "01-01-1989"));
  EXPECT_EQ(host.Elapsed(), 3s + 1300ms);
  EXPECT_EQ(host.KeysLeft(), 1u);
}

TEST(TitleScreen, ClockWakesOnlyWhenItsSecondTurns) {
  VirtualHost host;
  host.PressAt(10s + 400ms, 'x');
  Pc pc(host);
  WindowStack windows;
  std::vector<std::chrono::nanoseconds> wakes;  // each key test after the first look
  std::vector<std::string> shown;               // the time on row 1 at each of them
  host.onKeyTest = [&](const Video& video, std::chrono::milliseconds) {
    wakes.push_back(host.Elapsed());
    shown.push_back(TextAt(video, 1, 35, 8));
  };
  ShowTitleScreen(pc, windows);

  // The first look for a key, the first drawing once the title window has
  // opened, then one wake at the start of each second: 17:05:09 to 17:05:19.
  ASSERT_EQ(wakes.size(), 12u);
  EXPECT_EQ(shown[0], std::string(8, ' '));
  EXPECT_LT(wakes[1], 1s);
  for (size_t i = 1; i < wakes.size(); ++i) {
    EXPECT_EQ(shown[i], (i < 2 ? "17:05:0" : "17:05:") + std::to_string(8 + i)) << "wake " << i;
    if (i < 2) continue;
    auto second = std::chrono::seconds(i - 1);
    EXPECT_GE(wakes[i], second) << "wake " << i;
    EXPECT_LE(wakes[i], second + 2ms) << "wake " << i;
  }
  EXPECT_EQ(host.Elapsed(), 10s + 400ms + 1300ms);
  EXPECT_EQ(host.KeysLeft(), 1u);
}

}  // namespace
}  // namespace lw
