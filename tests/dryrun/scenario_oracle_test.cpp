// The writer's oracle: every script of the scenario table, as the program
// writes it, gets through on the board its own answers describe.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "driver/main_cycle.h"
#include "dryrun/dry_run.h"
#include "board/traits.h"
#include "support/scenarios.h"
#include "support/virtual_host.h"

namespace lw::dryrun {
using namespace lw::run;
using namespace lw::board;
namespace {

std::string WrittenScript(const test::Scenario& scenario) {
  test::VirtualHost host;
  host.Type(scenario.keys);
  RunLogwright(host);
  return host.files.Contents(scenario.file);
}

std::string Transcript(const Report& report) {
  std::ostringstream out;
  PrintReport(out, report, Password::kShown);
  return out.str();
}

TEST(ScenarioOracle, EachWrittenScriptPassesOnItsOwnBoard) {
  for (const test::Scenario& scenario : test::Scenarios()) {
    SCOPED_TRACE(scenario.name);
    const std::string bytes = WrittenScript(scenario);
    ASSERT_FALSE(bytes.empty());
    ReadResult read = ParseScript(bytes, scenario.file);
    ASSERT_TRUE(read.script) << read.error;
    EXPECT_TRUE(read.script->warnings.empty());
    Report report = DryRunScript(*read.script, DeriveTraits(*read.script));
    EXPECT_TRUE(report.verdict.passed) << Transcript(report);
    EXPECT_FALSE(report.verdict.achieved.empty());
    EXPECT_EQ(
        report.verdict.achieved.front(),
        std::string("logged on as ") + (scenario.file == "MYBOARD.SCR" ? "JOHN SMITH" : "ANN LEE"));
  }
}

// The board the answers describe, trait by trait.
TEST(ScenarioOracle, TheAnswersDescribeTheirBoard) {
  struct Case {
    std::string file;
    std::string board;
  };
  const Case cases[] = {
      {"MYBOARD.SCR",
       "languages=0 logon-pause=yes mail-pause=yes download-prompt=after logoff-warning=no "
       "dir-first=yes new-files=8 name-confirm=no display-words=no"},
      {"LANG.SCR",
       "languages=3 logon-pause=yes mail-pause=yes download-prompt=after logoff-warning=no "
       "dir-first=yes new-files=8 name-confirm=no display-words=no"},
      {"SECURE.SCR",
       "languages=0 logon-pause=no mail-pause=yes download-prompt=after logoff-warning=no "
       "dir-first=yes new-files=8 name-confirm=no display-words=no"},
  };
  for (const test::Scenario& scenario : test::Scenarios()) {
    for (const Case& c : cases) {
      if (scenario.file != c.file) continue;
      ReadResult read = ParseScript(WrittenScript(scenario), scenario.file);
      ASSERT_TRUE(read.script) << read.error;
      EXPECT_EQ(Describe(DeriveTraits(*read.script)), c.board) << c.file;
    }
  }
}

// A wrong wait or a missing answer in the worked example stops it: the
// oracle catches a writer that gets a line wrong or loses one.
TEST(ScenarioOracle, AWrongWaitOrAMissingAnswerFails) {
  struct Case {
    size_t index;             // of the worked example's line, from 0
    const char* replacement;  // nullptr: the line is left out
    int failingLine;
  };
  const Case cases[] = {
      {14, "waitfor \"Ord\"", 15},  // letters are compared as they are
      {17, nullptr, 18},            // no Enter at the security file's pause
      {23, "send \"N U |\"", 25},   // no date for the new-files scan
  };
  for (const Case& c : cases) {
    std::string bytes;
    std::vector<std::string> lines = test::WorkedExampleLines();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i != c.index) {
        bytes += lines[i] + "\r\n";
      } else if (c.replacement != nullptr) {
        bytes += std::string(c.replacement) + "\r\n";
      }
    }
    ReadResult read = ParseScript(bytes, "MYBOARD.SCR");
    ASSERT_TRUE(read.script) << read.error;
    Report report = DryRunScript(*read.script, DeriveTraits(*read.script));
    ASSERT_FALSE(report.verdict.passed) << Transcript(report);
    EXPECT_EQ(report.verdict.failure->line, c.failingLine) << Transcript(report);
  }
}

}  // namespace
}  // namespace lw::dryrun
