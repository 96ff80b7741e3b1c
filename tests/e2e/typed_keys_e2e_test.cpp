// Keys as a real terminal sends them when typed fast or pasted: Escape
// followed quickly by a letter, and text with CR LF line ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "e2e/run_steps.h"
#include "support/temp_dir.h"

namespace lw::e2e {
namespace {

TEST(TypedKeysE2e, EscapeAndALetter30MsLaterAtTheEmptyNameQuestionQuits) {
  test::TempDir work;
  Launch launch;
  launch.clock = ProgramClock::kQuickBanner;
  TmuxRun run(work.path(), launch);
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  run.Press("Enter");
  ASSERT_TRUE(run.WaitForText(kQuitOrResume, kPastBanner)) << run.Screen();
  run.Press("Escape");
  std::this_thread::sleep_for(30ms);
  run.Type("q");
  EXPECT_EQ(run.WaitForExit(), 0) << run.Screen();
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
}

TEST(TypedKeysE2e, EscapeTypedFastInATextFieldClearsItAndTheNextKeysStay) {
  test::TempDir work;
  TmuxRun run(work.path());
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  run.Type("abc\x1bxy\r");
  ASSERT_TRUE(run.WaitForText("Create Stand-alone Script?", kPastBanner)) << run.Screen();
  EXPECT_TRUE(std::filesystem::exists(work.path() / "xy.SCR"));
  EXPECT_FALSE(std::filesystem::exists(work.path() / "abcy.SCR"));
  run.Press("Escape");  // Escape at the stand-alone question ends the program
  EXPECT_EQ(run.WaitForExit(), 0) << run.Screen();
}

TEST(TypedKeysE2e, TextPastedWithCrLfLineEndsFillsOneFieldPerLine) {
  test::TempDir work;
  TmuxRun run(work.path());
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  // As in the full run, up to the customization question, which is answered yes.
  run.Type("Pasted\rnnn nnnAnn\rBell\rpw\rnnnny");
  ASSERT_TRUE(run.WaitForText("Waitfor String?", kPastBanner)) << run.Screen();
  run.Type("Name?\r\nJohn\r\n");

  ASSERT_TRUE(run.WaitForText("Process Custom Command? <y/n>:")) << run.Screen();
  EXPECT_EQ(Trimmed(run.Row(14)), "WaitFor: Name?");
  EXPECT_EQ(Trimmed(run.Row(16)), "   Send: John");
  run.Type("y");
  ASSERT_TRUE(run.WaitForText("Add another Custom Command? <y/n>:")) << run.Screen();
  const std::string script = work.Read("Pasted.SCR");
  EXPECT_NE(script.find("\r\nwaitfor \"Name?\"\r\nsend \"John |\"\r\n"), std::string::npos)
      << script;

  // No more pairs, no hang-up, the summary and out.
  run.Type("nn?");
  ASSERT_TRUE(run.WaitForText("Press Any Key to Continue.")) << run.Screen();
  run.Type("z");
  EXPECT_EQ(run.WaitForExit(), 0) << run.Screen();
  EXPECT_TRUE(WellFormedScript(work.Read("Pasted.SCR")));
}

}  // namespace
}  // namespace lw::e2e
