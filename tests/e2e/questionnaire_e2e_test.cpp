// The whole questionnaire through a real terminal: keys pasted in one burst
// while the banner still runs all reach their questions, in order.

#include <gtest/gtest.h>

#include "e2e/run_steps.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

namespace lw::e2e {
namespace {

TEST(QuestionnaireE2e, WorkedExamplePastedDuringTheBannerWritesItsScript) {
  test::TempDir work;
  TmuxRun run(work.path());
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  // One send-keys for every key of the run, closing prompt included.
  run.Type(test::kWorkedExampleKeys);
  ASSERT_EQ(run.Screen().find(kNamePrompt), std::string::npos)
      << "the keys must arrive before the first prompt shows\n"
      << run.Screen();

  // Enter at the closing prompt runs the closing screens, which end the program.
  EXPECT_EQ(run.WaitForExit(90s), 0) << run.Screen();
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
  EXPECT_EQ(run.Stderr(), "");

  const std::string script = work.Read(std::string(test::kWorkedExampleFile));
  EXPECT_EQ(script, WorkedExampleBytes(test::WorkedExampleLines().size()));
  EXPECT_TRUE(WellFormedScript(script));
}

}  // namespace
}  // namespace lw::e2e
