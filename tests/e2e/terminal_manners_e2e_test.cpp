// How the program fits the terminal it finds: colour only where it is
// wanted, and the error tune as the terminal can play it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <regex>
#include <string>
#include <thread>

#include "e2e/run_steps.h"
#include "support/temp_dir.h"

namespace lw::e2e {
namespace {

// The numbers of the SGR sequences in a captured row that set a colour
// (30-48 and 90-107), as "31 44" and so on; empty when there are none.
std::string ColourParameters(const std::string& row) {
  std::string found;
  for (size_t at = row.find("\x1b["); at != std::string::npos; at = row.find("\x1b[", at + 1)) {
    size_t end = row.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || row[end] != 'm') continue;
    std::string params = row.substr(at + 2, end - at - 2);
    for (size_t start = 0; start <= params.size();) {
      size_t semi = std::min(params.find(';', start), params.size());
      std::string number = params.substr(start, semi - start);
      int value = number.empty() ? 0 : std::stoi(number);
      // 39 and 49 are the terminal's own colours, which tmux sets at will.
      bool colour = (value >= 30 && value <= 48) || (value >= 90 && value <= 107);
      if (colour && value != 39) found += number + " ";
      start = semi + 1;
    }
  }
  return found;
}

std::string AllColourParameters(const std::vector<std::string>& rows) {
  std::string found;
  for (const std::string& row : rows) found += ColourParameters(row);
  return found;
}

std::string AllRows(const std::vector<std::string>& rows) {
  std::string all;
  for (const std::string& row : rows) all += row + "\n";
  return all;
}

TEST(TerminalMannersE2e, NoColorDrawsTheScreensInBoldAndReverseOnly) {
  struct Case {
    const char* setting;
    bool coloured;
  };
  const Case cases[] = {{"NO_COLOR=1", false}, {"NO_COLOR=", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    test::TempDir work;
    Launch launch;
    launch.environment = {c.setting};
    TmuxRun run(work.path(), launch);
    ASSERT_TRUE(run.WaitForText("Hit a Key.", 30s)) << run.Screen();
    std::vector<std::string> shown = run.RowsWithColours();
    ASSERT_GE(shown.size(), 25u);
    if (!c.coloured) {
      EXPECT_EQ(AllColourParameters(shown), "") << AllRows(shown);
      // Yellow on blue becomes bold reverse video; the frame stays.
      EXPECT_NE(shown[3].find("\x1b[1;7m╔"), std::string::npos) << shown[3];
      EXPECT_NE(run.Row(4).find("╔" + std::string("═") + "═"), std::string::npos) << run.Row(4);
      EXPECT_NE(run.Row(8).find("╝"), std::string::npos) << run.Row(8);
      EXPECT_NE(run.Row(6).find(kTitleText), std::string::npos) << run.Row(6);
    } else {
      EXPECT_NE(AllColourParameters(shown), "");
    }

    // The empty name's way out; the last screen stays above the prompt.
    run.Press("Enter");
    ASSERT_TRUE(run.WaitForText("Press ESCape to Quit")) << run.Screen();
    run.Press("Escape");
    ASSERT_EQ(run.WaitForExit(), 0) << run.Screen();
    ASSERT_TRUE(run.WaitForText("EXIT:0")) << run.Screen();
    if (!c.coloured) {
      std::vector<std::string> last = run.RowsWithColours();
      EXPECT_EQ(AllColourParameters(last), "") << AllRows(last);
    }
  }
}

// The size is the terminal's, whatever COLUMNS and LINES say.
TEST(TerminalMannersE2e, ColumnsAndLinesInTheEnvironmentAreNotTheSize) {
  struct Case {
    int rows;
    std::vector<std::string> environment;
    bool fits;
  };
  const Case cases[] = {{25, {"COLUMNS=40", "LINES=10"}, true}, {24, {"LINES=25"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment.back());
    test::TempDir work;
    Launch launch;
    launch.rows = c.rows;
    launch.environment = c.environment;
    TmuxRun run(work.path(), launch);
    if (c.fits) {
      ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
      EXPECT_EQ(run.Screen().find("Please enlarge"), std::string::npos) << run.Screen();
      QuitFromTitle(run);
    } else {
      ASSERT_TRUE(run.WaitForText("Please enlarge the terminal to 80 x 25 (now 80 x 24)."))
          << run.Screen();
      run.Press("Escape");
      EXPECT_EQ(run.WaitForExit(), 1) << run.Screen();
    }
  }
}

// The Linux console's settings of the bell's pitch or length, ESC [ 10 ; n ]
// and ESC [ 11 ; n ], among the bytes sent.
long BellSettings(const std::string& bytes) {
  static const std::regex setting("\x1b\\[1[01];[0-9]+\\]");
  return std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), setting),
                       std::sregex_iterator());
}

// An error ends in the seven rising tones of the error monitor.
std::string TuneBytes(const std::string& term) {
  test::TempDir work;
  test::TempDir record;
  Launch launch;
  launch.term = term;
  TmuxRun run(work.path(), launch);
  run.RecordOutput(record.File("output"));
  EXPECT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  run.Type("NO-SUCH-DIR/X");
  run.Press("Enter");
  EXPECT_TRUE(run.WaitForText("Examing Error")) << run.Screen();
  // The tune is over before the window's text is drawn, and tmux copies the
  // output in order, if a little behind the pane: once the text is in the
  // copy, so is the whole tune.
  std::string bytes = record.Read("output");
  for (auto until = std::chrono::steady_clock::now() + 10s;
       bytes.find("Examing") == std::string::npos && std::chrono::steady_clock::now() < until;
       bytes = record.Read("output")) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_NE(bytes.find("Examing"), std::string::npos) << "the copy of the output stopped short";
  return bytes;
}

TEST(TerminalMannersE2e, LinuxConsolePlaysEachToneAtItsPitchAndSetsTheDefaultsBack) {
  std::string bytes = TuneBytes("linux");
  size_t at = 0;
  for (int hz = 100; hz <= 700; hz += 100) {
    SCOPED_TRACE(hz);
    // Pitch and length (2 ticks of 18.2 a second), the bell, the defaults.
    std::string tone = "\x1b[10;" + std::to_string(hz) + "]\x1b[11;110]\a\x1b[10]\x1b[11]";
    size_t found = bytes.find(tone, at);
    ASSERT_NE(found, std::string::npos) << "from byte " << at;
    at = found + tone.size();
  }
  // Seven bells, and the console left at its defaults after the last.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\a'), 7);
  EXPECT_EQ(BellSettings(bytes.substr(at)), 0);
}

TEST(TerminalMannersE2e, OtherTerminalsRingOneBellForTheTune) {
  std::string bytes = TuneBytes("tmux-256color");
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\a'), 1);
  EXPECT_EQ(BellSettings(bytes), 0);
}

}  // namespace
}  // namespace lw::e2e
