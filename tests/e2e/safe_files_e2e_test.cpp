// The script file where a DOS user points it and out of other users' reach,
// under the built program on the real disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/run_steps.h"
#include "support/temp_dir.h"

namespace lw::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kNobody = 65534;

// Whether the user `nobody` can read the file: a real try, not a look at its rights.
bool NobodyCanRead(const std::string& path) {
  return RunCommand({"setpriv", "--reuid=" + std::to_string(kNobody),
                     "--regid=" + std::to_string(kNobody), "--clear-groups", "cat", path})
             .status == 0;
}

TEST(SafeFilesE2e, AnotherUsersFileAtTheScriptNameGivesWayToOneOnlyTheCallerReads) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run as another user";
  test::TempDir work;
  // The other user may reach into the directory, as in a shared one.
  fs::permissions(work.path(), fs::perms(0755));
  const std::string script = work.File("MYBOARD.SCR");
  std::ofstream(script) << "left here by another user\n";
  fs::permissions(script, fs::perms(0644));
  ASSERT_EQ(::chown(script.c_str(), kNobody, kNobody), 0);
  ASSERT_TRUE(NobodyCanRead(script)) << "the check cannot see a readable file";

  TmuxRun run(work.path());
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  run.Type(kKeysToPassword);
  ASSERT_TRUE(run.WaitForText("Security", kPastBanner)) << run.Screen();
  ASSERT_NE(work.Read("MYBOARD.SCR").find("send \"SECRET |\""), std::string::npos)
      << work.Read("MYBOARD.SCR");

  struct stat st {};
  ASSERT_EQ(::lstat(script.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_gid, ::getegid());
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_FALSE(NobodyCanRead(script));
}

TEST(SafeFilesE2e, ABackslashLeadsIntoTheDirectoryAndTheScreensShowItAsTyped) {
  test::TempDir work;
  fs::create_directory(work.path() / "SUB");
  TmuxRun run(work.path());
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  run.Type("SUB\\");
  run.Type(kKeysToGraphics);
  ASSERT_TRUE(run.WaitForText(kGraphicsPrompt, kPastBanner)) << run.Screen();
  EXPECT_NE(run.Row(1).find("Creating Telix Script: SUB\\MYBOARD.SCR"), std::string::npos)
      << run.Screen();
  EXPECT_EQ(work.Read("SUB/MYBOARD.SCR"), WorkedExampleBytes(kLinesBeforeGraphics));
  EXPECT_FALSE(fs::exists(work.path() / "SUB\\MYBOARD.SCR"));
}

}  // namespace
}  // namespace lw::e2e
