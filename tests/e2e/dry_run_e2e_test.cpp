// The script the program writes on a real terminal, played by the dry run
// of the same binary, with no terminal at all.
#include <gtest/gtest.h>

#include <string>

#include "e2e/run_steps.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

namespace lw::e2e {
namespace {

// The program first writes its script on a terminal and must exit 0, because each later command
// plays that same file. The inner block destroys the terminal run before the file is read, so the
// dry runs work on a finished script.
TEST(DryRunE2e, TheWrittenWorkedExamplePlaysThroughOnItsOwnBoard) {
  test::TempDir work;
  {
    TmuxRun run(work.path());
    ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
    run.Type(test::kWorkedExampleKeys);
    ASSERT_EQ(run.WaitForExit(90s), 0) << run.Screen();
  }
  const std::string file = work.File(std::string(test::kWorkedExampleFile));
  ASSERT_TRUE(WellFormedScript(work.Read(std::string(test::kWorkedExampleFile))));

  CommandResult played = RunCommand({LOGWRIGHT_BINARY, "--dry-run", file});
  EXPECT_EQ(played.status, 0) << played.output << played.errors;
  // The questionnaire's own waits make one note, on standard error.
  EXPECT_EQ(played.errors, "logwright: " + file +
                               ": note: the questionnaire's fixed waits \"ame\", \"ord\", "
                               "\"tinue\", \"es?\" and \"ommand?\" also match elsewhere; "
                               "--all-boards shows where that matters\n");
  // A search with rfind from position 0 can match only at index 0, so this asks whether the output
  // starts with the heading.
  EXPECT_EQ(played.output.rfind("Dry run of " + file + " on a modelled board", 0), 0u)
      << played.output;
  EXPECT_NE(played.output.find("00:20  board    Do you want graphics (Enter)=no?\n"),
            std::string::npos)
      << played.output;
  EXPECT_NE(played.output.find("line 16  sends \"****** |\"\n"), std::string::npos)
      << played.output;
  // The masked line above is not enough: the password must not turn up elsewhere in the transcript
  // either, for instance in what the board shows.
  EXPECT_EQ(played.output.find("SECRET"), std::string::npos);
  EXPECT_NE(played.output.find("\nverdict: the call ends normally after 04:55: logged on as JOHN "
                               "SMITH, mail scanned, new files listed, GAME.ZIP received with "
                               "Xmodem, left the board\n"),
            std::string::npos)
      << played.output;

  CommandResult shown = RunCommand({LOGWRIGHT_BINARY, "--dry-run", file, "--show-password"});
  EXPECT_NE(shown.output.find("line 16  sends \"SECRET |\"\n"), std::string::npos);

  // One failing set-up is enough for exit status 1: 4 passes and 764 failures make up the 768,
  // although the script has just passed on its default board.
  CommandResult table = RunCommand({LOGWRIGHT_BINARY, "--dry-run", file, "--all-boards"});
  EXPECT_EQ(table.status, 1) << "the script fails on other set-ups";
  EXPECT_NE(
      table.output.find("on 768 set-ups of a modelled board: passes on 4, fails on 764; varying "
                        "languages, logon-pause, mail-pause, download-prompt, "
                        "logoff-warning, dir-first, new-files, name-confirm and "
                        "display-words\n"),
      std::string::npos)
      << table.output;

  // Changing a single setting from the default board turns the pass into a failure, and the
  // verdict names the script line that broke.
  CommandResult before =
      RunCommand({LOGWRIGHT_BINARY, "--dry-run", file, "--board", "download-prompt=before"});
  EXPECT_EQ(before.status, 1);
  EXPECT_NE(before.output.find("verdict: fails at line 28"), std::string::npos) << before.output;
}

}  // namespace
}  // namespace lw::e2e
