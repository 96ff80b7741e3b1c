// A script taken away from under the program while the questions run: its
// directory removed, or a link put at its name. The close tells the caller,
// by the error monitor's road, instead of naming a file that is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>

#include "e2e/run_steps.h"
#include "support/temp_dir.h"

namespace lw::e2e {
namespace {

namespace fs = std::filesystem;

// Every answer no up to the last question, the hang-up; the next key closes
// the script.
constexpr std::string_view kKeysToHangUp = "Lost\rnnn nnnAnn\rBell\rpw\rnnnnn";
constexpr std::string_view kHangUpPrompt = "Hang-Up at End of Script, <y/n>:";

// Up to the hang-up question in `run`, `meanwhile` done, and the script closed.
void CloseAfter(TmuxRun& run, const std::function<void()>& meanwhile) {
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  run.Type(kKeysToHangUp);
  ASSERT_TRUE(run.WaitForText(kHangUpPrompt, kPastBanner)) << run.Screen();
  meanwhile();
  run.Type("n");
  ASSERT_TRUE(run.WaitForText("Examing Error" + Repeat(".", 28) + "Unknown")) << run.Screen();
  EXPECT_EQ(run.Screen().find("ZELV Created"), std::string::npos) << run.Screen();
}

TEST(LostScriptE2e, ItsDirectoryRemovedGives76AndTheTitleAgain) {
  test::TempDir work;
  fs::create_directory(work.path() / "boards");
  TmuxRun run(work.path());
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  run.Type("boards/");
  CloseAfter(run, [&] { fs::remove_all(work.path() / "boards"); });
  ASSERT_TRUE(run.WaitForText("Hit a Key!")) << run.Screen();
  EXPECT_EQ(Trimmed(run.Row(4)), " Error:  76  at line:  120") << run.Screen();
  EXPECT_EQ(SplitCrLf(work.Read("ZELK30.ERR")).lines.size(), 11u);
  run.Type("x");
  ASSERT_TRUE(run.WaitForText(kTitleText)) << run.Screen();
  QuitFromTitle(run);
}

// Where the report would go is gone as well: the report is shown, and then
// the program ends as it does whenever the report cannot be written.
TEST(LostScriptE2e, TheCurrentDirectoryRemovedGives76AndEndsAtTheReport) {
  test::TempDir work;
  fs::create_directory(work.path() / "here");
  TmuxRun run(work.path() / "here");
  CloseAfter(run, [&] { fs::remove_all(work.path() / "here"); });
  std::optional<int> status = run.WaitForExit(kPastBanner);
  ASSERT_EQ(status, 1) << run.Screen();
  EXPECT_NE(run.Screen().find(" Error:  76  at line:  120"), std::string::npos) << run.Screen();
  EXPECT_TRUE(std::regex_match(
      run.Stderr(),
      std::regex("logwright: run-time error \\d+ while reporting an earlier error\n")))
      << run.Stderr();
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
}

TEST(LostScriptE2e, ALinkPutAtItsNameGives75AndIsLeftAlone) {
  test::TempDir work;
  std::ofstream(work.path() / "notes.txt") << "the caller's own notes\n";
  TmuxRun run(work.path());
  CloseAfter(run, [&] {
    fs::remove(work.path() / "Lost.SCR");
    fs::create_symlink("notes.txt", work.path() / "Lost.SCR");
  });
  ASSERT_TRUE(run.WaitForText("Hit a Key!")) << run.Screen();
  EXPECT_EQ(Trimmed(run.Row(4)), " Error:  75  at line:  120") << run.Screen();
  EXPECT_EQ(fs::read_symlink(work.path() / "Lost.SCR"), "notes.txt");
  EXPECT_EQ(work.Read("notes.txt"), "the caller's own notes\n");
  run.Type("x");
  ASSERT_TRUE(run.WaitForText(kTitleText)) << run.Screen();
  QuitFromTitle(run);
}

}  // namespace
}  // namespace lw::e2e
