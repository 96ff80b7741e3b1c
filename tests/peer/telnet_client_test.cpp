// The practice board under a telnet client that nobody here wrote, in tmux.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "e2e/served_board.h"
#include "e2e/tmux_run.h"
#include "support/temp_dir.h"

namespace lw::e2e {
namespace {

// Debian's telnet client, which nobody here wrote, on the practice board:
// it takes the board's options (the board echoes, in dots for the
// password), and a person logs on by hand and leaves.
TEST(PracticeBoardE2e, APersonLogsOnByHandWithTheTelnetClient) {
  if (std::system("command -v telnet >/dev/null 2>&1") != 0) GTEST_SKIP() << "no telnet client";
  ServedBoard board;
  test::TempDir work;
  std::ofstream(work.File("telnet.sh"))
      << "#!/bin/sh\nexec telnet 127.0.0.1 " << board.Port() << "\n";
  std::filesystem::permissions(work.File("telnet.sh"), std::filesystem::perms::owner_all);
  Launch launch;
  launch.program = work.File("telnet.sh");
  TmuxRun run(work.path(), launch);
  ASSERT_TRUE(run.WaitForText("Do you want graphics (Enter)=no?", 10s)) << run.Screen();
  run.Type("y q ns");
  run.Press("Enter");
  ASSERT_TRUE(run.WaitForText("What is your first name?")) << run.Screen();
  // Graphics are on: the board's prompt in yellow, what is typed in white.
  const auto coloured = [&run](std::string_view text) {
    for (const std::string& row : run.RowsWithColours()) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(coloured("\x1b[33mWhat is your first name? ")) << run.Screen();
  run.Type("John Smux");
  run.Press("BSpace");
  run.Press("BSpace");
  run.Type("ith");
  run.Press("Enter");
  ASSERT_TRUE(run.WaitForText("Password (Dots will echo)?")) << run.Screen();
  EXPECT_TRUE(coloured("\x1b[37mJohn Smith")) << run.Screen();
  run.Type("secret");
  ASSERT_TRUE(run.WaitForText("? (......")) << run.Screen();
  run.Press("Enter");
  ASSERT_TRUE(run.WaitForText("Press (Enter) to continue?")) << run.Screen();
  EXPECT_EQ(run.Screen().find("secret"), std::string::npos) << run.Screen();
  EXPECT_NE(run.Screen().find("What is your first name? John Smith"), std::string::npos)
      << "the board echoes each key, Backspace rubbing out\n"
      << run.Screen();
  run.Press("Enter");
  ASSERT_TRUE(run.WaitForText("(Enter)=yes?")) << run.Screen();
  run.Type("n");
  run.Press("Enter");
  ASSERT_TRUE(run.WaitForText("Main Board Command?")) << run.Screen();
  run.Type("g");
  run.Press("Enter");
  ASSERT_TRUE(run.WaitForText("Thanks for calling, JOHN!")) << run.Screen();
  EXPECT_EQ(run.WaitForExit(10s), 0) << "telnet ends when the board hangs up\n" << run.Screen();
}

}  // namespace
}  // namespace lw::e2e
