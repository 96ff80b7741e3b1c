#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/screens.h"
#include "platform/pc.h"
#include "platform/product.h"
#include "screen/window_text.h"
#include "support/screen_reader.h"
#include "support/virtual_host.h"

namespace lw {
namespace {

using test::RowText;
using test::VirtualHost;
using namespace std::chrono_literals;

// What the user sees during each wait: a text, its row, and the window's
// attribute under it.
struct Shown {
  std::chrono::nanoseconds wait;
  int row;
  std::string text;
  int attr;
};

TEST(ClosingScreens, CascadeTheWindowsForNineteenSecondsWithoutReadingKeys) {
  VirtualHost host;
  host.Type("qq");
  Pc pc(host);
  WindowStack windows;
  LogonAnswers answers;
  ScriptFile script;
  Session s{pc, windows, answers, script};
  // A screen left over from the questionnaire; the closing screens start clean.
  pc.console.Color(14, 3);
  pc.console.Cls();
  std::vector<Video> atWait;
  std::vector<std::chrono::nanoseconds> waits;
  host.onWait = [&](const Video& video, const Console&, std::chrono::nanoseconds d) {
    atWait.push_back(video);
    waits.push_back(d);
  };
  ShowClosingScreens(s);

  const std::vector<Shown> expected = {
      {4s, 22, "Quitting...", ColorAttr(1, 2)},
      {4s, 15, "Logwright", ColorAttr(1, 3)},
      {4s, 16, "Version 3.0", ColorAttr(1, 3)},
      {4s, 17, product::kAuthorCredit, ColorAttr(1, 3)},
      {1s, 22, "Quitting...", ColorAttr(1, 2)},
      {4s, 12, "ZELV: 24 Hour Data Support Line", ColorAttr(14, 4)},
      {4s, 13, "Kelvane", ColorAttr(14, 4)},
      {4s, 14, product::kSupportPhone, ColorAttr(14, 4)},
      {3s, 9, product::kAuthorName, ColorAttr(15, 5)},
      {3s, 10, product::kStreetAddress, ColorAttr(15, 5)},
      {3s, 11, product::kCityLine, ColorAttr(15, 5)},
      {3s, 7, " Ver 3.0, Release: Jan 22, 1988", ColorAttr(14, 1)},
  };
  const std::vector<std::chrono::nanoseconds> order = {4s, 4s, 1s, 4s, 3s, 3s};
  ASSERT_EQ(waits, order);
  const std::vector<int> waitOf = {0, 1, 1, 1, 2, 3, 3, 3, 4, 4, 4, 5};
  for (size_t i = 0; i < expected.size(); ++i) {
    const Shown& e = expected[i];
    SCOPED_TRACE(e.text);
    const size_t wait = static_cast<size_t>(waitOf[i]);
    EXPECT_EQ(waits[wait], e.wait);
    const Video& video = atWait[wait];
    std::string row = RowText(video, e.row);
    size_t at = row.find(e.text);
    ASSERT_NE(at, std::string::npos) << test::ScreenDump(video);
    EXPECT_EQ(video.AttrAt(e.row, static_cast<int>(at) + 1), e.attr);
  }
  // Window 5 is gone at the 1 s wait, window 4 is still up.
  EXPECT_EQ(RowText(atWait[2], 15).find("Logwright"), std::string::npos);
  // The window 3 texts wait until window 4 is gone.
  EXPECT_EQ(RowText(atWait[3], 22).find("Quitting..."), std::string::npos);

  std::chrono::nanoseconds paced{0};
  for (const auto& event : host.Events(test::VirtualHost::Event::kPace)) paced += event.duration;
  EXPECT_GT(paced, 0ns);
  EXPECT_EQ(host.Elapsed(), 19s + paced);
  EXPECT_TRUE(host.Events(test::VirtualHost::Event::kKeyRead).empty());
  EXPECT_EQ(host.KeysLeft(), 2u);
  // Every window removed: the cleared text screen is back.
  EXPECT_EQ(windows.windowCount, 0);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(pc.video, row), std::string(80, ' '));
  EXPECT_EQ(pc.video.AttrAt(12, 40), 7);
}

}  // namespace
}  // namespace lw
