// The built program in a real terminal (tmux): what a person sees, the file
// on disk, and the terminal left as it was found on every way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstring>
#include <thread>

#include "e2e/run_steps.h"
#include "platform/product.h"
#include "support/temp_dir.h"

namespace lw::e2e {
namespace {

TEST(Spine, FileNameBoxShowsInBoxCharactersAndColours) {
  test::TempDir work;
  TmuxRun run(work.path());
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  run.Type("M");  // typed during the banner, it ends the title screen
  ASSERT_TRUE(run.WaitForText(kNamePrompt)) << run.Screen();

  EXPECT_EQ(run.Row(17), "  ╒═══╡ SCRIPT FILENAME ╞" + Repeat("═", 48) + "╕      ");
  for (int row = 18; row <= 20; ++row) {
    std::string inside =
        row == 19 ? "   SCRIPT FILENAME? M" + std::string(49, ' ') : std::string(70, ' ');
    EXPECT_EQ(run.Row(row), "  │" + inside + "│      ") << "row " << row;
  }
  EXPECT_EQ(run.Row(21), "  ╘" + Repeat("═", 70) + "╛      ");
  // The line editor shows the cursor where the next character goes.
  TmuxRun::Cursor cursor = run.CursorNow();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.row, 19);
  EXPECT_EQ(cursor.col, 25);

  std::vector<std::string> colours = run.RowsWithColours();
  ASSERT_GE(colours.size(), 23u);
  EXPECT_NE(colours[22].find("\x1b[95m     SCRIPT FILENAME: PATH (Optional), NO EXTENSION"),
            std::string::npos)
      << colours[22];
  EXPECT_NE(colours[16].find("\x1b[94m  ╒═══╡\x1b[93m SCRIPT FILENAME\x1b[94m ╞"),
            std::string::npos)
      << colours[16];
  // Every cell has its background set: black is the PC's, not the terminal's default.
  std::string all;
  for (const std::string& row : colours) all += row;
  EXPECT_NE(all.find("\x1b[40m"), std::string::npos);
  EXPECT_EQ(all.find("\x1b[49m"), std::string::npos);
}

TEST(Spine, TypedNameCreatesTheScriptWithItsHeader) {
  test::TempDir work;
  TmuxRun run(work.path());
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  // Typed ahead through the banner: nothing of it may be lost.
  run.Type("MYBOARD");
  run.Press("Enter");
  ASSERT_TRUE(run.WaitForText("Create Stand-alone Script?")) << run.Screen();

  std::string expected = std::string(". Telix Script File Created by: ZELV 3.00 - by ") +
                         product::kAuthorCredit + "\r\n" + ". (Kelvane ZELV Support Board,  " +
                         product::kSupportPhone + ")\r\n" + " \r\n" + "timeout 180 failed\r\n";
  std::string script = work.Read("MYBOARD.SCR");
  EXPECT_EQ(script.substr(0, expected.size()), expected);
  struct stat info {};
  ASSERT_EQ(stat(work.File("MYBOARD.SCR").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  run.Press("Escape");  // Escape at the stand-alone question ends the program
  EXPECT_EQ(run.WaitForExit(), 0) << run.Screen();
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
  EXPECT_EQ(run.Stderr(), "");
}

TEST(Spine, EmptyNameOffersToQuitAndEscapeClearsTheScreenAndEnds) {
  test::TempDir work;
  Launch launch;
  launch.clock = ProgramClock::kQuickBanner;
  TmuxRun run(work.path(), launch);
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  run.Press("Enter");
  const std::string resume = "             Press ESCape to Quit, or any other key to resume.";
  ASSERT_TRUE(run.WaitForText(resume)) << run.Screen();
  EXPECT_EQ(run.Row(13).substr(0, resume.size()), resume);
  EXPECT_FALSE(run.CursorNow().visible);  // a one-key question hides it

  auto escaped = std::chrono::steady_clock::now();
  run.Press("Escape");
  EXPECT_EQ(run.WaitForExit(), 0) << run.Screen();
  // Three seconds with the title window gone, then a cleared screen is the last one.
  EXPECT_GE(std::chrono::steady_clock::now() - escaped, std::chrono::milliseconds(2900));
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
  std::string screen = run.Screen();
  EXPECT_EQ(screen.find(resume), std::string::npos) << screen;
  EXPECT_EQ(screen.find("SCRIPT FILENAME"), std::string::npos) << screen;
  EXPECT_NE(screen.find("EXIT:0"), std::string::npos) << screen;
}

TEST(Spine, EndingSignalsLeaveTheTerminalRestoredAndShowInTheStatus) {
  for (int signal : {SIGTERM, SIGINT, SIGQUIT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    test::TempDir work;
    TmuxRun run(work.path());
    ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
    int pid = run.Pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, signal), 0);
    EXPECT_EQ(run.WaitForExit(), 128 + signal) << run.Screen();
    EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
    EXPECT_EQ(run.Screen().find(kBannerUp), std::string::npos) << run.Screen();
  }
}

TEST(Spine, WaitingAtTheTitleScreenDoesNotSpin) {
  test::TempDir work;
  Launch launch;
  launch.clock = ProgramClock::kQuickBanner;
  TmuxRun run(work.path(), launch);
  ASSERT_TRUE(run.WaitForText("Hit a Key.")) << run.Screen();
  std::chrono::milliseconds before = run.CpuTime();
  std::this_thread::sleep_for(2s);  // the time itself is what is measured
  EXPECT_LT(run.CpuTime() - before, 200ms);
}

// Ctrl-Z sends SIGTSTP to the whole job. Sending it to the program alone
// keeps the shells around it out of the picture; started from a job-control
// shell, the program is allowed to stop.
TEST(Spine, SuspendRestoresTheTerminalAndContinueShowsTheScreenAgain) {
  test::TempDir work;
  Launch launch;
  launch.fromShell = true;
  TmuxRun run(work.path(), launch);
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  run.Press("Enter");
  const std::string resume = "Press ESCape to Quit, or any other key to resume.";
  ASSERT_TRUE(run.WaitForText(resume)) << run.Screen();
  int pid = run.Pid();
  ASSERT_GT(pid, 0);

  ASSERT_EQ(kill(pid, SIGTSTP), 0);
  ASSERT_TRUE(run.WaitUntilStopped(true)) << run.Screen();
  EXPECT_EQ(run.Screen().find(resume), std::string::npos) << run.Screen();
  EXPECT_EQ(run.SttyNow(), run.SttyBefore());

  ASSERT_EQ(kill(pid, SIGCONT), 0);
  ASSERT_TRUE(run.WaitForText(resume)) << run.Screen();
  EXPECT_NE(run.Row(21).find("╘" + Repeat("═", 70) + "╛"), std::string::npos) << run.Screen();
  run.Press("Escape");
  EXPECT_EQ(run.WaitForExit(), 0) << run.Screen();
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
}

TEST(Spine, TooSmallWhileRunningSaysSoThenShowsTheScreenAgain) {
  test::TempDir work;
  TmuxRun run(work.path());
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  run.Press("Enter");
  ASSERT_TRUE(run.WaitForText("Press ESCape to Quit")) << run.Screen();
  std::vector<std::string> before = run.Rows();

  run.Resize(70, 20);
  ASSERT_TRUE(run.WaitForText("Please enlarge the terminal to 80 x 25 (now 70 x 20)."))
      << run.Screen();
  run.Resize(100, 30);
  ASSERT_TRUE(run.WaitForText("Press ESCape to Quit")) << run.Screen();
  std::vector<std::string> after = run.Rows();
  ASSERT_GE(after.size(), 25u);
  // The same screen at the top left, blank to its right.
  for (size_t row = 0; row < 25; ++row) {
    EXPECT_EQ(after[row], before[row] + std::string(20, ' ')) << "row " << row + 1;
  }
  run.Press("Escape");
  EXPECT_EQ(run.WaitForExit(), 0) << run.Screen();
}

// Most terminals open at 80 x 24.
TEST(Spine, TooSmallAtStartAsksForRoomAndStartsOnceThereIs) {
  test::TempDir work;
  Launch launch;
  launch.rows = 24;
  TmuxRun run(work.path(), launch);
  ASSERT_TRUE(run.WaitForText("Please enlarge the terminal to 80 x 25 (now 80 x 24)."))
      << run.Screen();
  run.Resize(70, 20);
  ASSERT_TRUE(run.WaitForText("Please enlarge the terminal to 80 x 25 (now 70 x 20)."))
      << run.Screen();
  run.Resize(80, 25);
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  EXPECT_EQ(run.Screen().find("Please enlarge"), std::string::npos) << run.Screen();
  run.Press("Enter");
  ASSERT_TRUE(run.WaitForText("Press ESCape to Quit")) << run.Screen();
  run.Press("Escape");
  EXPECT_EQ(run.WaitForExit(), 0) << run.Screen();
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
  EXPECT_EQ(run.Stderr(), "");
}

TEST(Spine, EscapeOrCtrlCWhileTooSmallAtStartGiveUpWithStatus1) {
  for (const char* key : {"Escape", "C-c"}) {
    SCOPED_TRACE(key);
    test::TempDir work;
    Launch launch;
    launch.rows = 24;
    TmuxRun run(work.path(), launch);
    ASSERT_TRUE(run.WaitForText("Please enlarge the terminal")) << run.Screen();
    // Keys other than these are not for the program yet.
    run.Type("x");
    run.Press("Up");
    run.Press(key);
    EXPECT_EQ(run.WaitForExit(), 1) << run.Screen();
    EXPECT_EQ(run.Stderr(), "logwright: the terminal is 80 x 24; it must be at least 80 x 25\n");
    EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
    EXPECT_EQ(run.Screen().find("Please enlarge"), std::string::npos) << run.Screen();
  }
}

TEST(Spine, PlainLocaleStillShowsFramesWithoutMojibake) {
  test::TempDir work;
  Launch launch;
  launch.lang = "C";
  TmuxRun run(work.path(), launch);
  ASSERT_TRUE(run.WaitForText("Log-on Scripts")) << run.Screen();
  run.Type("M");
  ASSERT_TRUE(run.WaitForText(kNamePrompt)) << run.Screen();
  // The terminal's own line drawing: single lines where the PC had double ones.
  EXPECT_EQ(run.Row(17), "  ┌───┤ SCRIPT FILENAME ├" + Repeat("─", 48) + "┐      ");
  EXPECT_EQ(run.Row(18), "  │" + std::string(70, ' ') + "│      ");
  EXPECT_EQ(run.Row(21), "  └" + Repeat("─", 70) + "┘      ");
  run.Press("BSpace");
  run.Press("Enter");
  ASSERT_TRUE(run.WaitForText("Press ESCape to Quit")) << run.Screen();
  run.Press("Escape");
  EXPECT_EQ(run.WaitForExit(), 0) << run.Screen();
}

TEST(Spine, ErrorTuneRingsTheBellOnceAndKeepsItsLength) {
  test::TempDir work;
  Launch launch;
  launch.clock = ProgramClock::kQuickBanner;
  TmuxRun run(work.path(), launch);
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  run.Type("NO-SUCH-DIR/X");
  run.Press("Enter");
  ASSERT_TRUE(run.WaitForText(kNamePrompt)) << run.Screen();
  auto before = std::chrono::steady_clock::now();
  // The monitor's window opens once its tune of seven tones (14 ticks) has played.
  ASSERT_TRUE(run.WaitForText("ZELK Deluxe Error Monitor")) << run.Screen();
  auto tune = std::chrono::steady_clock::now() - before;
  EXPECT_GE(tune, 500ms);  // 0.77 s, less the moments this test took to notice its start
  ASSERT_TRUE(run.WaitForText("Examing Error")) << run.Screen();
  EXPECT_EQ(run.Bells(), 1);
}

TEST(Spine, RefusesToStartWithOneLineAndStatus1) {
  struct Case {
    const char* name;
    Launch launch;
    std::string line;
  };
  Launch noTerminal;
  noTerminal.input = "/dev/null";
  Launch unknownTerm;
  unknownTerm.term = "nosuchterm";
  const Case cases[] = {
      {"stdin not a terminal", noTerminal, "logwright: standard input is not a terminal\n"},
      {"unknown TERM", unknownTerm, "logwright: unknown terminal type \"nosuchterm\" (TERM)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir work;
    TmuxRun run(work.path(), c.launch);
    EXPECT_EQ(run.WaitForExit(), 1) << run.Screen();
    EXPECT_EQ(run.Stderr(), c.line);
    EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
  }
}

}  // namespace
}  // namespace lw::e2e
