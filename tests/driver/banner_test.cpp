/*
 * Runs ShowBanner on a virtual host and checks its timing, its key handling and the screen it
 * leaves. The first test samples the logo colour through the onWait hook, which must be set before
 * the call because the colours change while the banner runs. The second needs no hook and reads
 * only the finished picture from pc.video, cell by cell.
 */
#include <gtest/gtest.h>

#include <vector>

#include "driver/screens.h"
#include "platform/pc.h"
#include "support/screen_reader.h"
#include "support/virtual_host.h"

namespace lw {
namespace {

using test::RowText;
using test::VirtualHost;
using namespace std::chrono_literals;

constexpr int kMediumShade = 177;
constexpr int kLightShade = 176;

// The logo's colour at each of the banner's waits.
TEST(Banner, CyclesTheLogoThroughColours1To14InTenSecondsAndLeavesKeysQueued) {
  VirtualHost host;
  Pc pc(host);
  host.Press('k');
  std::vector<int> logoColours;
  host.onWait = [&](const Video& video, const Console&, std::chrono::nanoseconds) {
    // The low four bits of the attribute are the foreground colour, so the background does not
    // affect the comparison.
    logoColours.push_back(video.AttrAt(6, 21) & 15);
  };
  ShowBanner(pc);

  // Fifteen waits give fifteen samples: 14 half seconds with colours 1 to 14, then the 3 s hold
  // still in 14. That is 14 x 0.5 + 3 = 10 s, so drawing itself adds no time.
  EXPECT_EQ(logoColours, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 14}));
  EXPECT_EQ(host.CountWaits(500ms), 14);
  EXPECT_EQ(host.CountWaits(3s), 1);
  EXPECT_EQ(host.Elapsed(), 10s);
  EXPECT_TRUE(host.Events(test::VirtualHost::Event::kKeyRead).empty());
  EXPECT_EQ(host.KeysLeft(), 1u);
  EXPECT_EQ(pc.console.row(), 21);
  EXPECT_EQ(pc.console.col(), 1);
  EXPECT_EQ(pc.console.foreground(), 10);
}

TEST(Banner, DrawsTheLogoInShadedStrokesWithTheRuleAndNoticesBelow) {
  test::VirtualHost host;
  Pc pc(host);
  ShowBanner(pc);
  const Video& video = pc.video;

  for (int row = 6; row <= 14; ++row) {
    SCOPED_TRACE(row);
    std::string text = RowText(video, row);
    size_t first = text.find_first_not_of(' ');
    size_t last = text.find_last_not_of(' ');
    // Fatal, because on a blank row npos + 1 wraps to 0 and the column checks below would mean
    // nothing.
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(first + 1, row == 6 ? 14u : 21u);
    // This limit also keeps strokes away from column 80, where the loop below would end with a run
    // still unchecked.
    EXPECT_LE(last + 1, 62u);
    // Strokes are two medium-shade cells (or a bar of them) with one light
    // shade as the shadow on the right.
    int run = 0;
    for (int col = 1; col <= 80; ++col) {
      int ch = video.CharAt(row, col);
      if (ch != ' ') {
        EXPECT_EQ(video.AttrAt(row, col), 14) << "column " << col;
      }
      // For cells 177, 177, 176, blank, run goes 1, 2, passes both checks at the shadow and is 0
      // again at the blank. A shadow with no stroke before it fails because run is 0.
      if (ch == kMediumShade) {
        ++run;
        continue;
      }
      if (ch == kLightShade) {
        EXPECT_GE(run, 2) << "column " << col;
        EXPECT_EQ(run % 2, 0) << "column " << col;
      } else {
        EXPECT_TRUE(ch == ' ') << "column " << col << " holds " << ch;
        EXPECT_EQ(run, 0) << "stroke without a shadow before column " << col;
      }
      run = 0;
    }
  }
  EXPECT_EQ(RowText(video, 15), std::string(80, ' '));
  EXPECT_EQ(RowText(video, 16), std::string(80, ' '));

  // 18 + 45 + 17 = 80, so the rule fills columns 19 to 63, the two ends whose colour is checked
  // next.
  EXPECT_EQ(RowText(video, 17),
            std::string(18, ' ') + std::string(45, '\xCD') + std::string(17, ' '));
  EXPECT_EQ(video.AttrAt(17, 19), 12);
  EXPECT_EQ(video.AttrAt(17, 63), 12);

  struct Line {
    int row;
    int firstColumn;
    int colour;
  };
  for (Line line : {Line{18, 19, 11}, Line{20, 23, 10}}) {
    SCOPED_TRACE(line.row);
    std::string text = RowText(video, line.row);
    EXPECT_EQ(text.find_first_not_of(' ') + 1, static_cast<size_t>(line.firstColumn));
    EXPECT_EQ(video.AttrAt(line.row, line.firstColumn), line.colour);
  }
  EXPECT_EQ(RowText(video, 19), std::string(80, ' '));
}

}  // namespace
}  // namespace lw
