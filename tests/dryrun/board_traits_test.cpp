// The worked example's script on boards set up otherwise than its answers
// say: which set-ups it survives, and where it stops on the others.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dryrun/dry_run.h"
#include "board/traits.h"
#include "support/scenarios.h"
#include "support/worked_example.h"

namespace lw::dryrun {
using namespace lw::run;
using namespace lw::board;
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
  PrintReport(out, report, Password::kShown);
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
      {"name-confirm=yes", 15, "the board was asking \"Is this correct?\""},
      // Its waits for the displays' words come after the displays, or match
      // early a prompt that the Enter typed ahead still answers.
      {"display-words=yes", 0, ""},
      {"new-files=25", 25, "the board was asking \"(59 min left), (H)elp, More?\""},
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
  // Two kinds of board for each trait but the three places of a download's prompt.
  ASSERT_EQ(all.size(), 768u);
  EXPECT_EQ(all.front(), own);
  for (size_t i = 1; i < all.size(); ++i) EXPECT_FALSE(all[i] == own);

  std::vector<std::string> fixed;
  ASSERT_FALSE(ApplyTraits("languages=0,download-prompt=before", own, fixed));
  all = AllBoards(own, fixed);
  EXPECT_EQ(all.size(), 128u);
  for (const Traits& board : all) {
    EXPECT_EQ(board.languages, 0);
    EXPECT_EQ(board.downloadPrompt, DownloadPrompt::kBefore);
  }
}

// The worked example with some lines replaced (a text holding "\r\n" puts
// several in one's place; nullptr leaves the line out), on a set-up.
TEST(BoardTraits, EditedScriptsOnTheSetUpsTheyMeet) {
  struct Case {
    std::vector<std::pair<size_t, const char*>> edits;  // the line's index from 0, its text
    const char* board;
    int failingLine;   // 0: it passes
    const char* told;  // what the failure tells, in part
  };
  const Case cases[] = {
      // A listing past one page stops at More? without NS, whatever the order.
      {{{23, "send \"N A S |\""}}, "new-files=8", 0, ""},
      {{{23, "send \"N A S |\""}},
       "new-files=25",
       25,
       "the board was asking \"(59 min left), (H)elp, More?\""},
      {{{23, "send \"N U S |\""}},
       "new-files=25,dir-first=no",
       25,
       "the board was asking \"Files: (1-12), (A), (U), (Enter)=none?\""},
      {{{23, "send \"N A S NS |\""}}, "new-files=25", 0, ""},
      // An Enter too many meets the name prompt, which asks again.
      {{{11, "send \"Y Q NS ||\""}}, "", 0, ""},
      // The name confirmation, answered stacked or by a pair of its own.
      {{{13, "send \"JOHN SMITH Y |\""}}, "name-confirm=yes", 0, ""},
      {{{13, "send \"JOHN SMITH |\"\r\nwaitfor \"correct?\"\r\nsend \"Y |\""}}, "", 0, ""},
      {{{13, "send \"JOHN SMITH |\"\r\nwaitfor \"correct?\"\r\nsend \"Y |\""}},
       "name-confirm=no",
       15,
       "the board was asking \"Password (Dots will echo)?"},
      // No Press-Enter pair after the password on a board that shows one:
      // "es?" matches inside the security file's "yes?", and each answer
      // after it meets the prompt before the one it was meant for.
      {{{16, "CLEAR"}, {17, "CLEAR"}},
       "logon-pause=yes",
       19,
       "the board was asking \"Press (Enter) to continue?\""},
      {{{16, "CLEAR"}, {17, "CLEAR"}},
       "logon-pause=yes,display-words=yes",
       24,
       "line 24's \"N\" answered \"Press (Enter) to continue?\", not the command prompt"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = test::WorkedExampleLines();
    for (auto edit = c.edits.rbegin(); edit != c.edits.rend(); ++edit) {
      if (edit->second == nullptr) {
        lines.erase(lines.begin() + static_cast<long>(edit->first));
      } else {
        lines[edit->first] = edit->second;
      }
    }
    const Script script = Parsed(lines);
    SCOPED_TRACE(std::string(c.edits.front().second != nullptr ? c.edits.front().second : "") +
                 " on " + c.board);
    Traits traits = DeriveTraits(script);
    std::vector<std::string> fixed;
    ASSERT_FALSE(ApplyTraits(c.board, traits, fixed));
    Report report = DryRunScript(script, traits);
    if (c.failingLine == 0) {
      EXPECT_TRUE(report.verdict.passed) << Transcript(report);
      continue;
    }
    ASSERT_FALSE(report.verdict.passed) << Transcript(report);
    EXPECT_EQ(report.verdict.failure->line, c.failingLine) << Transcript(report);
    EXPECT_NE(report.verdict.failure->why.find(c.told), std::string::npos)
        << report.verdict.failure->why;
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
       "download-prompt, logoff-warning, dir-first, new-files, name-confirm, display-words)"},
      {"languages=10", "board trait languages takes 0-9, not \"10\""},
      {"logon-pause=maybe", "board trait logon-pause takes yes|no, not \"maybe\""},
      {"download-prompt", "board trait download-prompt takes after|before|none, not \"\""},
      {"mail-pause=no,,",
       "unknown board trait \"\" (the traits: languages, logon-pause, "
       "mail-pause, download-prompt, logoff-warning, dir-first, new-files, name-confirm, "
       "display-words)"},
  };
  for (const Case& c : cases) {
    Traits traits;
    std::vector<std::string> fixed;
    EXPECT_EQ(ApplyTraits(c.list, traits, fixed).value_or("accepted"), c.error);
  }
  // A trait given twice, in one list or in two, is a slip, not the last word.
  Traits traits;
  std::vector<std::string> fixed;
  EXPECT_EQ(ApplyTraits("new-files=8,new-files=25", traits, fixed).value_or("accepted"),
            "board trait new-files is given twice");
  fixed.clear();
  ASSERT_FALSE(ApplyTraits("display-words=yes", traits, fixed));
  EXPECT_EQ(ApplyTraits("name-confirm=no,display-words=no", traits, fixed).value_or("accepted"),
            "board trait display-words is given twice");
}

}  // namespace
}  // namespace lw::dryrun
