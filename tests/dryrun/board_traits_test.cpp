// The worked example's script on boards set up otherwise than its answers
// say: which set-ups it survives, and where it stops on the others.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dryrun/dry_run.h"
#include "dryrun/traits.h"
#include "support/scenarios.h"
#include "support/worked_example.h"

namespace lw::dryrun {
namespace {

using test::Lines;

Script Parsed(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  ReadResult read = ParseScript(bytes, "T.SCR");
  EXPECT_TRUE(read.script) << read.error;
  return read.script ? *read.script : Script{};
}

std::string Transcript(const Report& report) {
  std::ostringstream out;
  PrintReport(out, report, true);
  return out.str();
}

TEST(BoardTraits, TheWorkedExampleOnEachSetUp) {
  struct Case {
    const char* board;
    int failingLine;     // 0: it passes
    const char* asking;  // what the board was asking then, or the remark of a pass
  };
  const Case cases[] = {
      {"", 0, ""},
      {"download-prompt=before", 28,
       "the board was asking \"(G)oodbye after Download, (A)bort Download (Enter)=continue?\""},
      {"download-prompt=none", 28, "the board was asking \"(55 min. left) Main Board Command?\""},
      {"logon-pause=no", 17,
       "the board was asking \"Scan Message Base Since `Last Read' (Enter)=yes?\""},
      {"mail-pause=no", 21, "the board was asking \"(59 min. left) Main Board Command?\""},
      {"languages=3", 11, "the board was asking \"Enter Language # to use (Enter)=no change?\""},
      {"dir-first=no", 25, "the board was asking \"Files: (1-12), (A), (U), (Enter)=none?\""},
      {"new-files=40", 25, "the board was asking \"(59 min left), (H)elp, More?\""},
      {"logoff-warning=yes", 0,
       "hung up while the board was asking \"Proceed with logoff?\"; the board logs the caller "
       "off when the line drops"},
  };
  const Script script = Parsed(test::WorkedExampleLines());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board);
    Traits traits = DeriveTraits(script);
    std::vector<std::string> fixed;
    ASSERT_FALSE(ApplyTraits(c.board, traits, fixed));
    Report report = DryRunScript(script, traits);
    if (c.failingLine == 0) {
      EXPECT_TRUE(report.verdict.passed) << Transcript(report);
      EXPECT_EQ(report.verdict.remark, c.asking);
      continue;
    }
    ASSERT_FALSE(report.verdict.passed) << Transcript(report);
    EXPECT_EQ(report.verdict.failure->line, c.failingLine) << Transcript(report);
    EXPECT_EQ(report.verdict.failure->asking, c.asking);
    EXPECT_EQ(report.verdict.failure->jumpedTo, "failed");
  }
}

TEST(BoardTraits, ScriptsForOneKindOfBoardMeetTheOther) {
  const Lines plain = test::WorkedExampleLines();
  Lines multilingual;
  for (const test::Scenario& scenario : test::Scenarios()) {
    if (scenario.file == "LANG.SCR") multilingual = scenario.lines;
  }
  ASSERT_FALSE(multilingual.empty());
  Script forPlain = Parsed(plain);
  Script forMultilingual = Parsed(multilingual);
  Traits plainBoard = DeriveTraits(forPlain);
  Traits multilingualBoard = DeriveTraits(forMultilingual);
  ASSERT_EQ(plainBoard.languages, 0);
  ASSERT_EQ(multilingualBoard.languages, 3);

  Report report = DryRunScript(forMultilingual, plainBoard);
  ASSERT_FALSE(report.verdict.passed);
  EXPECT_EQ(report.verdict.failure->line, 7) << "the wait for \"hange\"";
  EXPECT_EQ(report.verdict.failure->asking,
            "the board was asking \"Do you want graphics (Enter)=no?\"");
}

// The download prompt before the transfer: the receiver hears the prompt and
// gives up, and the wait that follows sees nothing new.
TEST(BoardTraits, TheDownloadPromptBeforeTheTransferIsTakenByTheReceiver) {
  const Script script = Parsed(test::WorkedExampleLines());
  Traits traits = DeriveTraits(script);
  traits.downloadPrompt = DownloadPrompt::kBefore;
  Report report = DryRunScript(script, traits);
  EXPECT_EQ(report.verdict.missed, std::vector<std::string>{"GAME.ZIP not received"});
  bool promptTaken = false;
  for (const Event& event : report.events) {
    if (event.kind == Event::kReceiver &&
        event.text.find("(Enter)=continue?") != std::string::npos) {
      promptTaken = true;
    }
  }
  EXPECT_TRUE(promptTaken) << Transcript(report);
  EXPECT_EQ(VerdictLine(report.verdict),
            "verdict: fails at line 28 after 04:28: waited 180 s for \"tinue\" while the board was "
            "asking \"(G)oodbye after Download, (A)bort Download (Enter)=continue?\"; the script "
            "then jumped to failed:. Before that: logged on as JOHN SMITH, mail scanned, new files "
            "listed, still on line when the script ended; GAME.ZIP not received");
}

TEST(BoardTraits, AllBoardsVariesTheSetUpTraitsButTheFixedOnes) {
  const Script script = Parsed(test::WorkedExampleLines());
  Traits own = DeriveTraits(script);
  std::vector<Traits> all = AllBoards(own, {});
  ASSERT_EQ(all.size(), 96u);
  EXPECT_EQ(all.front(), own);
  for (size_t i = 1; i < all.size(); ++i) EXPECT_FALSE(all[i] == own);

  std::vector<std::string> fixed;
  ASSERT_FALSE(ApplyTraits("languages=0,download-prompt=before", own, fixed));
  all = AllBoards(own, fixed);
  EXPECT_EQ(all.size(), 16u);
  for (const Traits& board : all) {
    EXPECT_EQ(board.languages, 0);
    EXPECT_EQ(board.downloadPrompt, DownloadPrompt::kBefore);
  }
}

TEST(BoardTraits, BadTraitListsAreRefused) {
  struct Case {
    const char* list;
    const char* error;
  };
  const Case cases[] = {
      {"colour=yes",
       "unknown board trait \"colour\" (the traits: languages, logon-pause, mail-pause, "
       "download-prompt, logoff-warning, dir-first, new-files)"},
      {"languages=10", "board trait languages takes 0-9, not \"10\""},
      {"logon-pause=maybe", "board trait logon-pause takes yes|no, not \"maybe\""},
      {"download-prompt", "board trait download-prompt takes after|before|none, not \"\""},
      {"mail-pause=no,,",
       "unknown board trait \"\" (the traits: languages, logon-pause, "
       "mail-pause, download-prompt, logoff-warning, dir-first, new-files)"},
  };
  for (const Case& c : cases) {
    Traits traits;
    std::vector<std::string> fixed;
    EXPECT_EQ(ApplyTraits(c.list, traits, fixed).value_or("accepted"), c.error);
  }
}

}  // namespace
}  // namespace lw::dryrun
