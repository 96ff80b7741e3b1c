// Whole runs of the built program: from the banner to the summary and out,
// the error road of a script that cannot be created, and the title screen
// left waiting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <regex>
#include <thread>

#include "e2e/run_steps.h"
#include "platform/product.h"
#include "support/temp_dir.h"

namespace lw::e2e {
namespace {

TEST(FullRunE2e, NormalRunEndsOnTheSummaryWhichStaysOnTheTerminal) {
  test::TempDir work;
  TmuxRun run(work.path());
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  // Name; no stand-alone script, no log, no alarm, "Hit a key."; not multilingual;
  // no graphics, no quick log-on; the names and password; no security message,
  // scans, downloads or custom commands; no hang-up; "?" for the summary.
  run.Type("FullRun\rnnn nnnAnn\rBell\rpw\rnnnnnn?");

  ASSERT_TRUE(run.WaitForText("Press Any Key to Continue.", kPastBanner)) << run.Screen();
  EXPECT_EQ(Trimmed(run.Row(1)),
            Trimmed(std::string("     Logwright  Version 3.00  ") + product::kTitleBarCredit));
  EXPECT_EQ(Trimmed(run.Row(3)), "Script File Name: FULLRUN.SCR");
  EXPECT_EQ(Trimmed(run.Row(4)), "       User Name: ANN BELL");
  EXPECT_EQ(Trimmed(run.Row(5)), "        Password: **");
  EXPECT_EQ(Trimmed(run.Row(13)), "   Download File: N");
  EXPECT_EQ(Trimmed(run.Row(15)), "Press Any Key to Continue.");
  std::vector<std::string> colours = run.RowsWithColours();
  ASSERT_GE(colours.size(), 3u);
  // Labels light green, answers yellow.
  EXPECT_NE(colours[2].find("\x1b[92mScript File Name: \x1b[93mFULLRUN.SCR"), std::string::npos)
      << colours[2];

  // The script was closed complete before the closing prompt.
  const std::string script = work.Read("FullRun.SCR");
  EXPECT_TRUE(WellFormedScript(script));
  EXPECT_NE(script.find("\r\nsend \"ANN BELL |\"\r\n"), std::string::npos) << script;
  EXPECT_TRUE(script.ends_with("stop\r\n \r\nfailed:\r\nmessage \"Logon Failed\"\r\n")) << script;

  const std::vector<std::string> summary = run.Rows();
  run.Type("z");
  EXPECT_EQ(run.WaitForExit(), 0) << run.Screen();
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
  EXPECT_EQ(run.Stderr(), "");
  // The summary stays on the terminal, every row where it was, title bar
  // included; the shell's prompt comes back under the row of the program's
  // cursor (row 16, after "Press Any Key to Continue."), as on the PC.
  ASSERT_TRUE(run.WaitForText("EXIT:0")) << run.Screen();
  const std::vector<std::string> after = run.Rows();
  ASSERT_EQ(after.size(), 25u) << run.Screen();
  for (size_t row = 0; row < 16; ++row) {
    EXPECT_EQ(after[row], summary[row]) << "row " << row + 1;
  }
  EXPECT_EQ(Trimmed(after[16]), "EXIT:0") << run.Screen();
}

TEST(FullRunE2e, MissingDirectoryReportsTheErrorAndReturnsToTheTitle) {
  test::TempDir work;
  TmuxRun run(work.path());
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  run.Type("nodir/X\r");

  ASSERT_TRUE(
      run.WaitForText("                Examing Error" + Repeat(".", 28) + "Unknown", kPastBanner))
      << run.Screen();
  ASSERT_TRUE(run.WaitForText("Hit a Key!")) << run.Screen();
  EXPECT_EQ(Trimmed(run.Row(4)), " Error:  76  at line:  10");
  EXPECT_EQ(Trimmed(run.Row(6)), " Upload: ZELK30.ERR to Kelvane!");
  EXPECT_EQ(Trimmed(run.Row(13)), "Hit a Key!");

  CrLfLines report = SplitCrLf(work.Read("ZELK30.ERR"));
  EXPECT_EQ(report.rest, "");
  ASSERT_EQ(report.lines.size(), 11u);
  EXPECT_EQ(report.lines[1], "                          ZELK 3.0 (Error Report)");
  EXPECT_TRUE(std::regex_match(
      report.lines[4],
      std::regex(
          R"(            Error:  76  at Line:  10  on: \d\d-\d\d-\d{4} at: \d\d:\d\d:\d\d)")))
      << report.lines[4];
  EXPECT_FALSE(std::filesystem::exists(work.path() / "nodir"));

  run.Type("x");
  ASSERT_TRUE(run.WaitForText(kTitleText)) << run.Screen();
  ASSERT_TRUE(run.WaitForText("Current System Time: ")) << run.Screen();
  QuitFromTitle(run);
}

TEST(FullRunE2e, TitleScreenIdlesBelowHalfAPercentOfACore) {
  test::TempDir work;
  Launch launch;
  launch.clock = ProgramClock::kQuickBanner;
  TmuxRun run(work.path(), launch);
  ASSERT_TRUE(run.WaitForText(kTitleText, kPastBanner)) << run.Screen();
  ASSERT_TRUE(run.WaitForText("Hit a Key.")) << run.Screen();
  const int pid = run.Pid();
  ASSERT_GT(pid, 0);

  // User plus system time from /proc/<pid>/stat, in clock ticks of sysconf(_SC_CLK_TCK).
  const std::chrono::milliseconds before = run.CpuTime();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(5s);  // the time itself is what is measured
  const std::chrono::milliseconds used = run.CpuTime() - before;
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  // Still the title screen: it was idle, not gone.
  ASSERT_NE(run.Screen().find(kTitleText), std::string::npos) << run.Screen();

  const double percent = 100.0 * std::chrono::duration<double>(used).count() / elapsed.count();
  std::cout << "idle CPU of the title screen: " << used.count() << " ms in " << elapsed.count()
            << " s = " << percent << " % of a core (clock tick 1/" << sysconf(_SC_CLK_TCK)
            << " s)\nmeasured as: awk '{print $14+$15}' /proc/" << pid
            << "/stat; sleep 5; awk '{print $14+$15}' /proc/" << pid << "/stat\n";
  RecordProperty("idle_cpu_percent", std::to_string(percent));
  // The clock wakes once a second, which costs well under one clock tick in
  // these five seconds; the bound leaves two ticks for a loaded machine.
  EXPECT_LT(percent, 0.5);

  QuitFromTitle(run);
}

}  // namespace
}  // namespace lw::e2e
