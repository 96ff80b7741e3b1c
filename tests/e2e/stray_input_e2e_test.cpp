// Input the questions must not take for an answer: Alt keys, which the PC
// gave as extended keys that no question takes; keys typed at the notice
// that hides a question; and a flood of input, of which the program keeps
// what a keyboard buffer may hold and stays quick to answer.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "e2e/run_steps.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

namespace lw::e2e {
namespace {

constexpr std::string_view kStandAlonePrompt = "Create Stand-alone Script?    <y/n>:";
constexpr std::string_view kFirstNamePrompt = "Your First Name?";

// The pane as it is now, unchanged after a moment for the program to act.
::testing::AssertionResult StaysAsItIs(TmuxRun& run, const std::vector<std::string>& before) {
  std::this_thread::sleep_for(300ms);
  if (run.RowsWithColours() == before) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the screen changed:\n" << run.Screen();
}

TEST(StrayInputE2e, AltKeysAreIgnoredWhereThePcIgnoresAnExtendedKey) {
  test::TempDir work;
  TmuxRun run(work.path());
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  run.Press("Enter");
  ASSERT_TRUE(run.WaitForText(kQuitOrResume, kPastBanner)) << run.Screen();

  // Alt-x at quit-or-resume does not quit: it is any other key, which
  // resumes, and the name field then ignores it.
  run.Press("M-x");
  ASSERT_TRUE(run.WaitUntilGone(kQuitOrResume)) << run.Screen();
  EXPECT_FALSE(run.WaitForExit(0ms).has_value());
  EXPECT_EQ(Trimmed(run.Row(19)), "  │   SCRIPT FILENAME?" + std::string(51, ' ') + "│");

  // Alt-q in a text field leaves what was typed.
  run.Type("MYBOARD");
  ASSERT_TRUE(run.WaitForText(std::string(kNamePrompt) + "MYBOARD")) << run.Screen();
  std::vector<std::string> before = run.RowsWithColours();
  run.Press("M-q");
  EXPECT_TRUE(StaysAsItIs(run, before));
  run.Press("Enter");

  // Alt-y at the stand-alone question is no answer, and no Escape either.
  ASSERT_TRUE(run.WaitForText(kStandAlonePrompt)) << run.Screen();
  before = run.RowsWithColours();
  run.Press("M-y");
  EXPECT_TRUE(StaysAsItIs(run, before));
  EXPECT_FALSE(run.WaitForExit(0ms).has_value());
  run.Type("n");
  ASSERT_TRUE(run.WaitForText(std::string(kStandAlonePrompt) + " No")) << run.Screen();
  EXPECT_EQ(run.Screen().find("SCRIPT FILENAME"), std::string::npos) << run.Screen();
  const std::string script = work.Read("MYBOARD.SCR");
  EXPECT_EQ(script.find("dial"), std::string::npos) << script;

  const int pid = run.Pid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(run.WaitForExit(), 128 + SIGTERM) << run.Screen();
}

// An Alt key typed while the program is busy (a pause, a window opening,
// the banner) is still one key, which the question whose turn it is ignores.
TEST(StrayInputE2e, AltXDuringTheBannerIsNoLetterOfTheName) {
  test::TempDir work;
  TmuxRun run(work.path());
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  run.SendBytes("\x1bx");
  // A key ends the title screen, as on the PC; the name field ignores it.
  ASSERT_TRUE(run.WaitForText(kNamePrompt, kPastBanner)) << run.Screen();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(Trimmed(run.Row(19)), "  │   SCRIPT FILENAME?" + std::string(51, ' ') + "│");
  run.Type("MYBOARD\r");
  ASSERT_TRUE(run.WaitForText(kStandAlonePrompt)) << run.Screen();
  EXPECT_TRUE(std::filesystem::exists(work.path() / "MYBOARD.SCR"));
  EXPECT_FALSE(std::filesystem::exists(work.path() / "xMYBOARD.SCR"));
  run.Press("Escape");
  EXPECT_EQ(run.WaitForExit(), 0) << run.Screen();
}

TEST(StrayInputE2e, AltXAsTheOptionsWindowOpensDoesNotEndTheProgram) {
  test::TempDir work;
  Launch launch;
  launch.clock = ProgramClock::kQuickBanner;  // the window grows at its real pace
  TmuxRun run(work.path(), launch);
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  ASSERT_TRUE(run.WaitForText("Hit a Key.", kPastBanner)) << run.Screen();
  run.Type("MYBOARD\r");
  run.SendBytes("\x1bx");  // while the stand-alone window grows
  ASSERT_TRUE(run.WaitForText(kStandAlonePrompt)) << run.Screen();
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(run.WaitForExit(0ms).has_value()) << run.Screen();
  run.Type("n");
  ASSERT_TRUE(run.WaitForText(std::string(kStandAlonePrompt) + " No")) << run.Screen();

  const int pid = run.Pid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(run.WaitForExit(), 128 + SIGTERM) << run.Screen();
}

TEST(StrayInputE2e, AltYInThePauseAfterTheFileScanAnswersNoDownload) {
  test::TempDir work;
  Launch launch;
  launch.clock = ProgramClock::kQuickBanner;  // the pause lasts its real second
  TmuxRun run(work.path(), launch);
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  run.Type("AltScan\rnnn nnnAnn\rBell\rpw\rnnn");
  ASSERT_TRUE(run.WaitForText("New File Scan on Since Last Call?             <y/n>: No",
                              kPastBanner))
      << run.Screen();
  run.SendBytes("\x1by");  // within the one-second pause
  constexpr std::string_view kDownloadPrompt = "Download File(s) on Call <y/n>:";
  ASSERT_TRUE(run.WaitForText(kDownloadPrompt)) << run.Screen();
  const std::vector<std::string> before = run.RowsWithColours();
  EXPECT_TRUE(StaysAsItIs(run, before));
  run.Type("n");
  ASSERT_TRUE(run.WaitForText(std::string(kDownloadPrompt) + " No")) << run.Screen();

  const int pid = run.Pid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(run.WaitForExit(), 128 + SIGTERM) << run.Screen();
}

TEST(StrayInputE2e, KeysTypedAtTheEnlargeNoticeAnswerNothing) {
  test::TempDir work;
  TmuxRun run(work.path());
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  run.Type("MYBOARD\ry12\ryn nyyy");
  ASSERT_TRUE(run.WaitForText(kFirstNamePrompt, kPastBanner)) << run.Screen();
  const std::vector<std::string> before = run.RowsWithColours();

  run.Resize(80, 24);
  ASSERT_TRUE(run.WaitForText("Please enlarge the terminal to 80 x 25 (now 80 x 24)."))
      << run.Screen();
  run.Type("BLIND\r");
  run.Press("Escape");
  // The notice fits whatever it is shown on, its size whole.
  run.Resize(40, 10);
  ASSERT_TRUE(run.WaitForText("(now 40 x 10).")) << run.Screen();
  EXPECT_EQ(Trimmed(run.Row(1)), "Please enlarge the terminal to 80 x 25");
  EXPECT_EQ(Trimmed(run.Row(2)), "(now 40 x 10).");
  run.Resize(20, 5);
  ASSERT_TRUE(run.WaitForText("(now 20 x 5).")) << run.Screen();
  EXPECT_EQ(Trimmed(run.Row(1)), "Please enlarge the");
  EXPECT_EQ(Trimmed(run.Row(2)), "terminal to 80 x 25");
  EXPECT_EQ(Trimmed(run.Row(3)), "(now 20 x 5).");
  run.Type("more");

  run.Resize(80, 25);
  ASSERT_TRUE(run.WaitUntilGone("enlarge")) << run.Screen();
  ASSERT_TRUE(run.WaitForText(kFirstNamePrompt)) << run.Screen();
  EXPECT_TRUE(StaysAsItIs(run, before));
  run.Type("John\r");
  ASSERT_TRUE(run.WaitForText(" Your Last Name?")) << run.Screen();
  EXPECT_EQ(Trimmed(run.Row(9)).substr(Trimmed(run.Row(9)).find('?')), "? John") << run.Screen();

  const int pid = run.Pid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(run.WaitForExit(), 128 + SIGTERM) << run.Screen();
}

TEST(StrayInputE2e, TwentyMegabytesOfInputDuringTheBannerAreBoundedAndLeaveItQuick) {
  test::TempDir work;
  test::TempDir flood;
  {
    // Ctrl-A: a key that the title screen takes as any key and the name
    // field then ignores.
    std::ofstream out(flood.File("input"), std::ios::binary);
    const std::string block(1 << 20, '\x01');
    for (int i = 0; i < 20; ++i) out << block;
  }
  Launch launch;
  launch.clock = ProgramClock::kQuickBanner;
  TmuxRun run(work.path(), launch);
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  run.Paste(flood.File("input"));

  ASSERT_TRUE(run.WaitForText(kNamePrompt, kPastBanner)) << run.Screen();
  const auto shown = std::chrono::steady_clock::now();
  run.Type("MYBOARD\r");
  ASSERT_TRUE(run.WaitForText(kStandAlonePrompt)) << run.Screen();
  const auto answered = std::chrono::steady_clock::now() - shown;
  const long peak = run.PeakRssKib();
  std::cout << "after 20 MiB of input: answered in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(answered).count()
            << " ms, peak RSS " << peak << " KiB, CPU " << run.CpuTime().count() << " ms\n";
  EXPECT_LT(answered, 1s);
  // The whole run so far, banner and flood, in processor time.
  EXPECT_LT(run.CpuTime(), 2s);
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 16 * 1024);
  // The full buffer beeped, once for the one flood.
  EXPECT_EQ(run.Bells(), 1);
  EXPECT_TRUE(run.WaitForText(std::string(kStandAlonePrompt))) << run.Screen();

  run.Press("Escape");
  EXPECT_EQ(run.WaitForExit(), 0) << run.Screen();
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
}

}  // namespace
}  // namespace lw::e2e
