// The Windows build's exe under wine, in a tmux pane as a person would run it
// in a console: wine draws the console's cells with their colours on the
// terminal and hands the keys typed in the pane to the console's input. Each
// test runs the Unix build beside it and holds the two to the same result.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/run_steps.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

namespace lw::e2e {
namespace {

// The first start of wine in a fresh prefix takes a while.
constexpr auto kWineStart = 60s;

Launch UnderWine() {
  Launch launch;
  launch.program = LOGWRIGHT_UNDER_WINE;
  return launch;
}

// One cell of a pane row as tmux's SGR sequences colour it: the colours as
// SGR numbers (30-37 and 90-97 foreground, 40-47 and 100-107 background; 39
// and 49 for the terminal's own).
struct ShownCell {
  std::string text;
  int foreground = 39;
  int background = 49;
};

void TakeSgr(const std::string& parameters, ShownCell& colours) {
  std::vector<int> numbers;
  size_t start = 0;
  for (;;) {
    size_t end = parameters.find(';', start);
    std::string number = parameters.substr(start, end - start);
    numbers.push_back(number.empty() ? 0 : std::stoi(number));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (size_t i = 0; i < numbers.size(); ++i) {
    int n = numbers[i];
    if (n == 0) {
      colours.foreground = 39;
      colours.background = 49;
    } else if ((n >= 30 && n <= 39) || (n >= 90 && n <= 97)) {
      colours.foreground = n;
    } else if ((n >= 40 && n <= 49) || (n >= 100 && n <= 107)) {
      colours.background = n;
    } else if ((n == 38 || n == 48) && i + 2 < numbers.size() && numbers[i + 1] == 5) {
      // 256-colour form: the first 16 are the classic colours.
      int colour = numbers[i + 2];
      int base = n == 38 ? 30 : 40;
      int sgr = colour < 8 ? base + colour : base + 60 + colour - 8;
      (n == 38 ? colours.foreground : colours.background) = sgr;
      i += 2;
    }
  }
}

// The cells of captured text, the colours starting as `pen` and left in it
// as they stand at the end.
std::vector<ShownCell> Cells(const std::string& coloured, ShownCell& pen) {
  std::vector<ShownCell> cells;
  for (size_t i = 0; i < coloured.size();) {
    if (coloured[i] == '\x1b' && i + 1 < coloured.size() && coloured[i + 1] == '[') {
      size_t end = i + 2;
      while (end < coloured.size() && !(coloured[end] >= 0x40 && coloured[end] <= 0x7e)) ++end;
      if (end < coloured.size() && coloured[end] == 'm') {
        TakeSgr(coloured.substr(i + 2, end - i - 2), pen);
      }
      i = end + 1;
      continue;
    }
    // One character, all of its UTF-8 bytes.
    size_t length = 1;
    while (i + length < coloured.size() && (coloured[i + length] & 0xC0) == 0x80) ++length;
    ShownCell cell = pen;
    cell.text = coloured.substr(i, length);
    cells.push_back(cell);
    i += length;
  }
  return cells;
}

// The colours of the cells that show `text` on row `row` (from 1), checked
// cell by cell.
::testing::AssertionResult ShownIn(const std::vector<std::string>& rows, int row,
                                   const std::string& text, int foreground, int background) {
  if (row > static_cast<int>(rows.size())) return ::testing::AssertionFailure() << "no row " << row;
  // tmux sets the colours where they change, which may be on a row above.
  ShownCell pen;
  for (int above = 1; above < row; ++above) Cells(rows[static_cast<size_t>(above - 1)], pen);
  std::vector<ShownCell> cells = Cells(rows[static_cast<size_t>(row - 1)], pen);
  std::string shown;
  for (const ShownCell& cell : cells) shown += cell.text;
  size_t at = shown.find(text);
  if (at == std::string::npos) {
    return ::testing::AssertionFailure()
           << "row " << row << " has no \"" << text << "\": " << shown;
  }
  // The text is ASCII, so its byte offset in the row's characters is the
  // count of the characters before it, once the UTF-8 before it is counted.
  size_t first = 0;
  for (size_t bytes = 0; bytes < at; ++first) bytes += cells[first].text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    const ShownCell& cell = cells[first + i];
    if (cell.foreground != foreground || cell.background != background) {
      return ::testing::AssertionFailure()
             << "\"" << text << "\" at row " << row << ", its character " << i + 1 << " ("
             << cell.text << ") is " << cell.foreground << " on " << cell.background << ", not "
             << foreground << " on " << background;
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ShownIn(TmuxRun& run, int row, const std::string& text, int foreground,
                                   int background) {
  return ShownIn(run.RowsWithColours(), row, text, foreground, background);
}

// The characters of a row captured with its colours.
std::string PlainRow(const std::vector<std::string>& rows, int row) {
  ShownCell pen;
  for (int above = 1; above < row; ++above) Cells(rows[static_cast<size_t>(above - 1)], pen);
  std::string text;
  for (const ShownCell& cell : Cells(rows[static_cast<size_t>(row - 1)], pen)) text += cell.text;
  return text;
}

TEST(WineE2e, TheTitleScreenShowsTheUnixBuildsTextsInThePcsColours) {
  test::TempDir unixWork;
  test::TempDir wineWork;
  TmuxRun unixRun(unixWork.path());
  TmuxRun wineRun(wineWork.path(), UnderWine());
  ASSERT_TRUE(wineRun.WaitForText(kBannerUp, kWineStart)) << wineRun.Screen();
  const std::string bottom = "COMM PROGRAM: TELIX 2.12";
  ASSERT_TRUE(unixRun.WaitForText(bottom, kPastBanner)) << unixRun.Screen();
  ASSERT_TRUE(wineRun.WaitForText(bottom, kPastBanner)) << wineRun.Screen();
  // The prompt comes last; then only the clock moves.
  ASSERT_TRUE(unixRun.WaitForText("Hit a Key.")) << unixRun.Screen();
  ASSERT_TRUE(wineRun.WaitForText("Hit a Key.")) << wineRun.Screen();

  // Every row as the Unix build shows it; row 1 holds the running clock.
  std::vector<std::string> unixRows = unixRun.Rows();
  std::vector<std::string> wineRows = wineRun.Rows();
  ASSERT_EQ(unixRows.size(), 25u);
  ASSERT_EQ(wineRows.size(), 25u);
  // Row 15 holds the blinking prompt, which is blank half the time here.
  for (size_t row = 1; row < 25; ++row) {
    if (row == 14) continue;
    EXPECT_EQ(Trimmed(wineRows[row]), Trimmed(unixRows[row])) << "row " << row + 1;
  }
  EXPECT_NE(wineRows[0].find("Current System Time: "), std::string::npos) << wineRows[0];

  // The box yellow on blue; the clock's labels light red, its figures yellow;
  // the maker light green; the bottom line light green. (The blinking prompt
  // has a test of its own.)
  EXPECT_TRUE(ShownIn(wineRun, 6, "LOGWRIGHT (ZELV) VERSION 3.00", 93, 44));
  EXPECT_TRUE(ShownIn(wineRun, 4, "\u2554\u2550\u2550", 93, 44));
  EXPECT_TRUE(ShownIn(wineRun, 1, "Current System Time: ", 91, 49));
  EXPECT_TRUE(ShownIn(wineRun, 1, "Date: ", 91, 49));
  EXPECT_TRUE(ShownIn(wineRun, 11, product::kAuthorName, 92, 49));
  EXPECT_TRUE(ShownIn(wineRun, 25, bottom, 92, 49));

  QuitFromTitle(unixRun);
  QuitFromTitle(wineRun);
}

// The console has no blinking, so the exe blinks the title's prompt itself:
// light red on black for 16 frames of the PC's 60 Hz display, then blank for
// 16, about 267 ms each. Meanwhile the clock still turns once a second, no
// more: the blinking wakes nothing of the title screen's.
TEST(WineE2e, TheTitlePromptBlinksAtThePcsRateBesideItsClock) {
  test::TempDir work;
  TmuxRun run(work.path(), UnderWine());
  ASSERT_TRUE(run.WaitForText("Hit a Key.", kWineStart + kPastBanner)) << run.Screen();

  using Clock = std::chrono::steady_clock;
  // When the prompt and the clock turned: half-way between the two captures
  // around each turn.
  std::vector<Clock::time_point> promptTurns;
  std::vector<Clock::time_point> clockTurns;
  std::optional<bool> shownBefore;
  std::string clockBefore;
  Clock::time_point before = Clock::now();
  int shownCaptures = 0;
  const Clock::time_point end = before + 3200ms;
  while (Clock::now() < end) {
    std::vector<std::string> rows = run.RowsWithColours();
    Clock::time_point now = Clock::now();
    ASSERT_GE(rows.size(), 25u);
    std::string prompt = PlainRow(rows, 15);
    bool shown = prompt.find("Hit a Key.") != std::string::npos;
    if (shown) {
      ++shownCaptures;
      // At the Unix build's place and in the PC's colours, the blink bit no
      // bright background.
      EXPECT_EQ(prompt.find("Hit a Key."), 33u) << prompt;
      EXPECT_TRUE(ShownIn(rows, 15, "Hit a Key.", 91, 49));
    } else {
      EXPECT_EQ(Trimmed(prompt), "") << "neither shown nor blank: " << prompt;
    }
    if (shownBefore && *shownBefore != shown) promptTurns.push_back(before + (now - before) / 2);
    shownBefore = shown;
    std::string clock = PlainRow(rows, 1);
    if (!clockBefore.empty() && clock != clockBefore) {
      clockTurns.push_back(before + (now - before) / 2);
    }
    clockBefore = clock;
    before = now;
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_GT(shownCaptures, 0);

  // About 12 turns in 3.2 s; their mean distance is close to 267 ms, each one
  // within what the captures' own spacing blurs.
  ASSERT_GE(promptTurns.size(), 9u);
  auto ms = [](Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  };
  long long mean =
      ms(promptTurns.back() - promptTurns.front()) / static_cast<long long>(promptTurns.size() - 1);
  std::string phases;
  for (size_t i = 1; i < promptTurns.size(); ++i) {
    phases += " " + std::to_string(ms(promptTurns[i] - promptTurns[i - 1]));
  }
  std::cout << promptTurns.size() << " turns of the prompt, " << mean
            << " ms apart on average:" << phases << " ms; " << clockTurns.size()
            << " turns of the clock\n";
  EXPECT_GE(mean, 245);
  EXPECT_LE(mean, 290);
  for (size_t i = 1; i < promptTurns.size(); ++i) {
    long long phase = ms(promptTurns[i] - promptTurns[i - 1]);
    EXPECT_GE(phase, 150) << "phase " << i;
    EXPECT_LE(phase, 400) << "phase " << i;
  }
  ASSERT_GE(clockTurns.size(), 2u);
  EXPECT_LE(clockTurns.size(), 4u);
  for (size_t i = 1; i < clockTurns.size(); ++i) {
    long long second = ms(clockTurns[i] - clockTurns[i - 1]);
    EXPECT_GE(second, 800) << "second " << i;
    EXPECT_LE(second, 1200) << "second " << i;
  }
  QuitFromTitle(run);
}

TEST(WineE2e, TheWorkedExampleWritesTheUnixBuildsScriptByteForByte) {
  test::TempDir unixWork;
  test::TempDir wineWork;
  TmuxRun unixRun(unixWork.path());
  TmuxRun wineRun(wineWork.path(), UnderWine());
  ASSERT_TRUE(wineRun.WaitForText(kBannerUp, kWineStart)) << wineRun.Screen();
  ASSERT_TRUE(unixRun.WaitForText(kTitleText, kPastBanner)) << unixRun.Screen();
  ASSERT_TRUE(wineRun.WaitForText(kTitleText, kPastBanner)) << wineRun.Screen();
  unixRun.Type(test::kWorkedExampleKeys);
  wineRun.Type(test::kWorkedExampleKeys);

  EXPECT_EQ(wineRun.WaitForExit(kPastBanner), 0) << wineRun.Screen();
  EXPECT_EQ(unixRun.WaitForExit(kPastBanner), 0) << unixRun.Screen();
  const std::string unixScript = unixWork.Read(std::string(test::kWorkedExampleFile));
  const std::string wineScript = wineWork.Read(std::string(test::kWorkedExampleFile));
  EXPECT_EQ(unixScript, WorkedExampleBytes(test::WorkedExampleLines().size()));
  EXPECT_EQ(wineScript, unixScript);
  EXPECT_EQ(wineRun.SttyAfter(), wineRun.SttyBefore());
  EXPECT_EQ(wineRun.Stderr(), "");
}

// The dry run needs no console: the exe prints the same call as the Unix
// build, line for line, only with the console's CR LF line ends.
TEST(WineE2e, TheDryRunPrintsTheUnixBuildsTranscript) {
  test::TempDir work;
  {
    std::ofstream script(work.File(std::string(test::kWorkedExampleFile)), std::ios::binary);
    script << WorkedExampleBytes(test::WorkedExampleLines().size());
  }
  auto withoutCr = [](std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  };
  for (bool allBoards : {false, true}) {
    SCOPED_TRACE(allBoards ? "--all-boards" : "its own board");
    std::vector<std::string> arguments = {"--dry-run",
                                          work.File(std::string(test::kWorkedExampleFile))};
    if (allBoards) arguments.push_back("--all-boards");
    std::vector<std::string> unixCommand = {LOGWRIGHT_BINARY};
    std::vector<std::string> wineCommand = {LOGWRIGHT_UNDER_WINE};
    unixCommand.insert(unixCommand.end(), arguments.begin(), arguments.end());
    wineCommand.insert(wineCommand.end(), arguments.begin(), arguments.end());
    const CommandResult unixResult = RunCommand(unixCommand);
    const CommandResult wineResult = RunCommand(wineCommand);
    EXPECT_EQ(unixResult.status, allBoards ? 1 : 0);
    EXPECT_EQ(wineResult.status, unixResult.status) << wineResult.errors;
    ASSERT_EQ(unixResult.output.rfind("Dry run of ", 0), 0u) << unixResult.errors;
    EXPECT_EQ(withoutCr(wineResult.output), unixResult.output);
  }
}

TEST(WineE2e, TheLiveModesSayTheyAreNotInTheWindowsBuildYet) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--call", "127.0.0.1:2323", "MYBOARD.SCR"}, "--call"},
      {{"--serve-board", "2323"}, "--serve-board"},
  };
  for (const auto& [arguments, mode] : cases) {
    std::vector<std::string> command = {LOGWRIGHT_UNDER_WINE};
    command.insert(command.end(), arguments.begin(), arguments.end());
    CommandResult result = RunCommand(command);
    std::erase(result.errors, '\r');
    EXPECT_EQ(result.status, 2) << mode;
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "logwright: " + mode + " is not in this build yet\n") << mode;
  }
  // Nor does the help offer them.
  CommandResult help = RunCommand({LOGWRIGHT_UNDER_WINE, "--help"});
  std::erase(help.output, '\r');
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("--dry-run FILE.SCR"), std::string::npos) << help.output;
  for (const char* option : {"--call", "--downloads", "--serve-board"}) {
    EXPECT_EQ(help.output.find(option), std::string::npos) << option << "\n" << help.output;
  }
}

TEST(WineE2e, TheSummaryStaysInTheConsoleAboveThePrompt) {
  test::TempDir work;
  TmuxRun run(work.path(), UnderWine());
  ASSERT_TRUE(run.WaitForText(kTitleText, kWineStart + kPastBanner)) << run.Screen();
  run.Type("FullRun\rnnn nnnAnn\rBell\rpw\rnnnnnn?");
  ASSERT_TRUE(run.WaitForText("Press Any Key to Continue.", kPastBanner)) << run.Screen();
  EXPECT_EQ(Trimmed(run.Row(3)), "Script File Name: FULLRUN.SCR");
  run.Type("z");
  EXPECT_EQ(run.WaitForExit(), 0) << run.Screen();
  // The summary as it stood, and the shell's output below the row where the
  // program's cursor was.
  std::vector<std::string> rows = run.Rows();
  ASSERT_GE(rows.size(), 25u);
  EXPECT_EQ(Trimmed(rows[2]), "Script File Name: FULLRUN.SCR");
  EXPECT_EQ(Trimmed(rows[3]), "       User Name: ANN BELL");
  EXPECT_EQ(Trimmed(rows[14]), "Press Any Key to Continue.");
  EXPECT_EQ(Trimmed(rows[16]), "EXIT:0") << run.Screen();
  EXPECT_TRUE(WellFormedScript(work.Read("FullRun.SCR")));
}

TEST(WineE2e, CtrlCEndsTheProgramWithTheConsoleGivenBack) {
  test::TempDir work;
  TmuxRun run(work.path(), UnderWine());
  ASSERT_TRUE(run.WaitForText(kBannerUp, kWineStart)) << run.Screen();
  run.Press("C-c");
  // The system's status for Ctrl-C, 0xC000013A, as a Unix shell sees it.
  EXPECT_EQ(run.WaitForExit(), 0x3A) << run.Screen();
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
  EXPECT_TRUE(run.CursorNow().visible);
}

// Ctrl-C while the script's name is held by another program, in the two
// seconds the program waits for it: the temporary file made beside it goes
// with the program.
TEST(WineE2e, CtrlCWhileWaitingForAHeldFileLeavesNoTemporaryFile) {
  test::TempDir work;
  std::ofstream(work.File("MYBOARD.SCR"), std::ios::binary) << "old\r\n";
  TmuxRun run(work.path(), UnderWine());
  ASSERT_TRUE(run.WaitForText("Hit a Key.", kWineStart + kPastBanner)) << run.Screen();
  // Joined on every way out of the test, a failed assertion too.
  std::jthread holder([&] {
    RunCommand({HOLD_FILE_UNDER_WINE, "Z:" + work.File("MYBOARD.SCR"), "Z:" + work.File("HELD"),
                "10000"});
  });
  for (int i = 0; i < 600 && !std::filesystem::exists(work.File("HELD")); ++i) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(std::filesystem::exists(work.File("HELD")));
  run.Type("MYBOARD");
  ASSERT_TRUE(run.WaitForText(std::string(kNamePrompt) + "MYBOARD")) << run.Screen();
  run.Press("Enter");
  std::this_thread::sleep_for(700ms);
  std::vector<std::string> waiting;
  for (const auto& entry : std::filesystem::directory_iterator(work.path())) {
    waiting.push_back(entry.path().filename().string());
  }
  run.Press("C-c");
  EXPECT_EQ(run.WaitForExit(), 0x3A) << run.Screen();
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(work.path())) {
    left.push_back(entry.path().filename().string());
  }
  holder.join();
  std::sort(waiting.begin(), waiting.end());
  std::sort(left.begin(), left.end());
  // While it waited, its temporary file stood beside the held name.
  ASSERT_EQ(waiting.size(), 3u) << ::testing::PrintToString(waiting);
  EXPECT_TRUE(waiting[1].ends_with(".TMP")) << waiting[1];
  EXPECT_EQ(left, (std::vector<std::string>{"HELD", "MYBOARD.SCR"}));
  EXPECT_EQ(work.Read("MYBOARD.SCR"), "old\r\n");
}

TEST(WineE2e, AWindowTooSmallAtTheStartShowsTheNoticeUntilEscape) {
  test::TempDir work;
  Launch launch = UnderWine();
  launch.rows = 24;
  TmuxRun run(work.path(), launch);
  ASSERT_TRUE(
      run.WaitForText("Please enlarge the console window to 80 x 25 (now 80 x 24).", kWineStart))
      << run.Screen();
  run.Press("Escape");
  // Standard error is a Windows text stream: its lines end in CR LF.
  EXPECT_EQ(run.WaitForExit(), 1) << run.Screen();
  EXPECT_EQ(run.Stderr(),
            "logwright: the console window is 80 x 24; it must be at least 80 x 25\r\n");
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
}

// The console host's own test of a refused start, run in a console window
// that is too small, where Escape gives the start up.
TEST(WineE2e, AStartGivenUpLeavesNoControlHandlerBehind) {
  test::TempDir work;
  Launch launch;
  launch.program = CONSOLE_START_UNDER_WINE;
  launch.rows = 24;
  TmuxRun run(work.path(), launch);
  EXPECT_EQ(run.WaitForExit(kWineStart), 0) << run.Screen();
  const std::string screen = run.Screen();
  EXPECT_NE(screen.find("[  PASSED  ] 1 test."), std::string::npos) << screen;
  EXPECT_EQ(screen.find("SKIPPED"), std::string::npos) << screen;
}

}  // namespace
}  // namespace lw::e2e
