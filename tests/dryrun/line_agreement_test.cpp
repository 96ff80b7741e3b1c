// The dry run does what the live line does with the same script: the cases
// where the two used to part, each a row, played on the modelled board on
// its virtual clock.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/traits.h"
#include "dryrun/dry_run.h"
#include "support/worked_example.h"

namespace lw::dryrun {
using namespace lw::run;
using namespace lw::board;
namespace {

// The worked example's lines, from 0, some replaced.
struct Change {
  size_t index;
  std::string line;
};
std::string WorkedExampleWith(const std::vector<Change>& changes) {
  std::vector<std::string> lines = test::WorkedExampleLines();
  for (const Change& change : changes) lines[change.index] = change.line;
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

Report OnItsOwnBoard(const std::string& bytes) {
  ReadResult read = ParseScript(bytes, "MYBOARD.SCR");
  EXPECT_TRUE(read.script) << read.error;
  if (!read.script) return {};
  return DryRunScript(*read.script, DeriveTraits(*read.script));
}

std::string Transcript(const Report& report) {
  std::ostringstream out;
  PrintReport(out, report, true);
  return out.str();
}

bool Achieved(const Report& report, const std::string& what) {
  const std::vector<std::string>& achieved = report.verdict.achieved;
  return std::find(achieved.begin(), achieved.end(), what) != achieved.end();
}

// The board sends the file its d command named; the script's Download takes
// whatever its protocol brings. Xmodem and ASCII carry no name, so the file
// is the script's; Ymodem's sender names it.
TEST(LineAgreement, ADownloadTakesWhatTheBoardSends) {
  struct Case {
    const char* request;   // the d command
    const char* download;  // the script's Download
    bool passes;
    const char* received;  // as the verdict names it
  };
  const Case cases[] = {
      {"send \"d GAME.ZIP X |\"", "Download XM \"OTHER.ZIP\"", true,
       "OTHER.ZIP received with Xmodem"},
      {"send \"d GAME.ZIP A |\"", "Download AS \"OTHER.TXT\"", true,
       "OTHER.TXT received with ASCII"},
      {"send \"d GAME.ZIP Y |\"", "Download YM \"OTHER.ZIP\"", true,
       "GAME.ZIP received with Ymodem"},
      {"send \"d GAME.ZIP X |\"", "Download XM \"game.zip\"", true,
       "game.zip received with Xmodem"},
      // Another protocol than the board's is no transfer.
      {"send \"d GAME.ZIP X |\"", "Download YM \"GAME.ZIP\"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.request) + " / " + c.download);
    const Report report = OnItsOwnBoard(WorkedExampleWith({{25, c.request}, {26, c.download}}));
    EXPECT_EQ(report.verdict.passed, c.passes) << Transcript(report);
    if (c.passes) {
      EXPECT_TRUE(Achieved(report, c.received)) << Transcript(report);
      EXPECT_TRUE(report.verdict.missed.empty()) << Transcript(report);
    } else {
      ASSERT_TRUE(report.verdict.failure);
      EXPECT_EQ(report.verdict.failure->line, 28) << Transcript(report);
      EXPECT_EQ(report.verdict.missed, std::vector<std::string>{"GAME.ZIP not received"});
    }
  }
}

}  // namespace
}  // namespace lw::dryrun
