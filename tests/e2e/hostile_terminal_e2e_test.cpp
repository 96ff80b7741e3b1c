// The built program when the terminal works against it: shrunk below 80 x 25
// in the middle of a question, ended by a signal at a prompt, its output
// stopped by flow control, and run in a locale that has no UTF-8.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "e2e/run_steps.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

namespace lw::e2e {
namespace {

TEST(HostileTerminalE2e, ShrinkingMidQuestionShowsTheNoticeAndGrowingBackGoesOn) {
  test::TempDir work;
  TmuxRun run(work.path());
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  run.Type(kKeysToGraphics);
  ASSERT_TRUE(run.WaitForText(kGraphicsPrompt, kPastBanner)) << run.Screen();
  const std::vector<std::string> before = run.RowsWithColours();

  run.Resize(60, 20);
  ASSERT_TRUE(run.WaitForText("Please enlarge the terminal to 80 x 25 (now 60 x 20)."))
      << run.Screen();
  run.Resize(80, 25);
  ASSERT_TRUE(run.WaitUntilGone("Please enlarge")) << run.Screen();
  ASSERT_TRUE(run.WaitForText(kGraphicsPrompt)) << run.Screen();
  // Characters and colours, cell for cell.
  EXPECT_EQ(run.RowsWithColours(), before);

  // The question still waits for its answer, and the next one follows.
  run.Type("y");
  ASSERT_TRUE(run.WaitForText(std::string(kGraphicsPrompt) + " Yes")) << run.Screen();
  ASSERT_TRUE(run.WaitForText("Quick Log-On           <y/n>:")) << run.Screen();
  EXPECT_EQ(work.Read(std::string(test::kWorkedExampleFile)),
            WorkedExampleBytes(kLinesBeforeGraphics));
}

struct EndingSignal {
  int number;
  const char* name;
};

void PrintTo(const EndingSignal& signal, std::ostream* out) {
  *out << signal.name;
}

class EndingSignalE2e : public ::testing::TestWithParam<EndingSignal> {};

TEST_P(EndingSignalE2e, AtAPromptLeavesTheTerminalAndEveryLineWritten) {
  test::TempDir work;
  TmuxRun run(work.path());
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  run.Type(kKeysToGraphics);
  ASSERT_TRUE(run.WaitForText(kGraphicsPrompt, kPastBanner)) << run.Screen();
  const int pid = run.Pid();
  ASSERT_GT(pid, 0);

  ASSERT_EQ(kill(pid, GetParam().number), 0);
  EXPECT_EQ(run.WaitForExit(), 128 + GetParam().number) << run.Screen();
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
  // Every line was on disk the moment it was written.
  EXPECT_EQ(work.Read(std::string(test::kWorkedExampleFile)),
            WorkedExampleBytes(kLinesBeforeGraphics));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalE2e,
                         ::testing::Values(EndingSignal{SIGINT, "SIGINT"},
                                           EndingSignal{SIGTERM, "SIGTERM"},
                                           EndingSignal{SIGHUP, "SIGHUP"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Signals that no terminal key sends but whose default ends a process all the
// same; SIGALRM and SIGXFSZ from outside, not the program's own watchdog or
// file-size limit.
INSTANTIATE_TEST_SUITE_P(StraySignals, EndingSignalE2e,
                         ::testing::Values(EndingSignal{SIGUSR1, "SIGUSR1"},
                                           EndingSignal{SIGALRM, "SIGALRM"},
                                           EndingSignal{SIGPIPE, "SIGPIPE"},
                                           EndingSignal{SIGXFSZ, "SIGXFSZ"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostileTerminalE2e, CtrlBackslashIsAKeyNoQuestionTakes) {
  test::TempDir work;
  TmuxRun run(work.path());
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  run.Type(kKeysToGraphics);
  ASSERT_TRUE(run.WaitForText(kGraphicsPrompt, kPastBanner)) << run.Screen();
  const std::vector<std::string> before = run.RowsWithColours();

  run.Press("C-\\");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(run.RowsWithColours(), before);
  run.Type("y");
  ASSERT_TRUE(run.WaitForText(std::string(kGraphicsPrompt) + " Yes")) << run.Screen();
  EXPECT_EQ(work.Read(std::string(test::kWorkedExampleFile)),
            WorkedExampleBytes(kLinesBeforeGraphics));
  const int pid = run.Pid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(run.WaitForExit(), 128 + SIGTERM) << run.Screen();
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
}

// The soft limit on core files as /proc shows it for `pid`.
std::string CoreLimit(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("Max core file size")) {
      std::istringstream fields(line.substr(std::string("Max core file size").size()));
      std::string soft;
      fields >> soft;
      return soft;
    }
  }
  return "";
}

TEST(HostileTerminalE2e, SigquitWithCoreDumpsOnLeavesNoCoreAndTheTerminalRestored) {
  test::TempDir work;
  Launch launch;
  launch.shellSetup = "ulimit -c unlimited";
  TmuxRun run(work.path(), launch);
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  // The password is in the program's memory by the security question.
  run.Type(kKeysToPassword);
  ASSERT_TRUE(run.WaitForText("Security Message?   <y/n>:", kPastBanner)) << run.Screen();
  const int pid = run.Pid();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(CoreLimit(pid), "0");

  ASSERT_EQ(kill(pid, SIGQUIT), 0);
  EXPECT_EQ(run.WaitForExit(), 128 + SIGQUIT) << run.Screen();
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
  for (const auto& entry : std::filesystem::directory_iterator(work.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("core")) << entry.path();
  }
}

// The input flags of `stty -g`: its first field, in hexadecimal.
tcflag_t InputFlags(const std::string& sttyG) {
  return static_cast<tcflag_t>(std::stoul(sttyG.substr(0, sttyG.find(':')), nullptr, 16));
}

TEST(HostileTerminalE2e, CtrlSIsAKeyLikeAnyOtherAndTheOutputGoesOn) {
  test::TempDir work;
  Launch launch;
  launch.clock = ProgramClock::kQuickBanner;
  TmuxRun run(work.path(), launch);
  ASSERT_TRUE(run.WaitForText("Current System Time: ", kPastBanner)) << run.Screen();
  ASSERT_NE(InputFlags(run.SttyBefore()) & IXON, 0u) << run.SttyBefore();
  EXPECT_EQ(InputFlags(run.SttyNow()) & IXON, 0u) << run.SttyNow();

  // Flow control would take Ctrl-S for itself and stop the output; as a key
  // it ends the title screen.
  run.Press("C-s");
  ASSERT_TRUE(run.WaitForText(kNamePrompt)) << run.Screen();

  const int pid = run.Pid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(run.WaitForExit(1s), 128 + SIGTERM) << run.Screen();
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
}

TEST(HostileTerminalE2e, OutputStoppedByFlowControlFromOutsideStillEndsWithinASecond) {
  test::TempDir work;
  Launch launch;
  launch.clock = ProgramClock::kQuickBanner;
  TmuxRun run(work.path(), launch);
  ASSERT_TRUE(run.WaitForText("Current System Time: ", kPastBanner)) << run.Screen();
  // Someone turns flow control back on and presses Ctrl-S: the clock's next
  // write waits for an output that never comes back.
  run.SetStty({"ixon"});
  run.Press("C-s");
  const std::string frozen = run.Screen();
  std::this_thread::sleep_for(1500ms);  // more than a tick of the clock
  ASSERT_EQ(run.Screen(), frozen) << "the output was not stopped";

  const int pid = run.Pid();
  ASSERT_GT(pid, 0);
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(run.WaitForExit(1s), 128 + SIGTERM) << run.Screen();
  EXPECT_LT(std::chrono::steady_clock::now() - sent, 1s);
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
  // The output flows again for the shell.
  EXPECT_TRUE(run.WaitForText("EXIT:143", 2s)) << run.Screen();
}

// One environment variable set for as long as the object lives.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The pane as tmux holds it: line drawing stays as the letters that select it,
// so a plain terminal's screen is all ASCII.
::testing::AssertionResult NoBytesBeyondAscii(const std::vector<std::string>& rows) {
  for (size_t row = 0; row < rows.size(); ++row) {
    for (unsigned char c : rows[row]) {
      if (c >= 0x80) {
        return ::testing::AssertionFailure()
               << "byte " << static_cast<int>(c) << " on row " << row + 1 << ": " << rows[row];
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(HostileTerminalE2e, PlainLocaleDrawsShadesAndFramesWithTheTerminalsLineDrawing) {
  test::TempDir work;
  Launch launch;
  launch.lang = "C";
  // LC_ALL is cleared for the program; LC_CTYPE from our own environment must not reach it.
  std::optional<TmuxRun> run;
  {
    ScopedEnv ctype("LC_CTYPE", "C");
    run.emplace(work.path(), launch);
  }

  ASSERT_TRUE(run->WaitForText("Log-on Scripts")) << run->Screen();
  // Both shades of the logo come out as the terminal's checker board.
  EXPECT_EQ(Trimmed(run->Row(6)), std::string(13, ' ') + Repeat("▒", 49));
  EXPECT_EQ(Trimmed(run->Row(7)),
            std::string(20, ' ') + "▒▒▒ ▒▒▒▒▒▒▒▒▒ ▒▒▒▒▒▒▒ ▒▒▒     ▒▒▒     ▒▒▒");
  EXPECT_EQ(Trimmed(run->Row(17)), std::string(18, ' ') + Repeat("─", 45));
  EXPECT_TRUE(NoBytesBeyondAscii(run->RowsWithColours()));

  ASSERT_TRUE(run->WaitForText(kTitleText, kPastBanner)) << run->Screen();
  EXPECT_EQ(Trimmed(run->Row(4)), std::string(9, ' ') + "┌" + Repeat("─", 58) + "┐");
  EXPECT_EQ(Trimmed(run->Row(6)), std::string(9, ' ') + "│" + std::string(15, ' ') +
                                      std::string(kTitleText) + std::string(14, ' ') + "│");
  EXPECT_EQ(Trimmed(run->Row(8)), std::string(9, ' ') + "└" + Repeat("─", 58) + "┘");
  EXPECT_EQ(Trimmed(run->Row(25)), "    " + Repeat("─", 6) +
                                       "  COMM PROGRAM: TELIX 2.12   BBS SUPPORT: PCBOARD 12.1  " +
                                       Repeat("─", 6));
  EXPECT_TRUE(NoBytesBeyondAscii(run->RowsWithColours()));

  // The file-name box under the quit-or-resume notice.
  run->Press("Enter");
  ASSERT_TRUE(run->WaitForText(kQuitOrResume)) << run->Screen();
  EXPECT_TRUE(NoBytesBeyondAscii(run->RowsWithColours()));
  run->Press("Escape");
  EXPECT_EQ(run->WaitForExit(), 0) << run->Screen();
  EXPECT_EQ(run->SttyAfter(), run->SttyBefore());
}

}  // namespace
}  // namespace lw::e2e
