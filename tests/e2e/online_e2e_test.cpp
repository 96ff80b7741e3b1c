// A call on the screen in a real terminal: the built binary in tmux, calling
// the practice board or a board of the test's own over loopback, typed at by
// hand once its script is done.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <functional>
#include <iostream>
#include <thread>

#include "call/connection.h"
#include "call/own_board.h"
#include "call/transfer.h"
#include "e2e/served_board.h"
#include "e2e/tmux_run.h"
#include "support/loopback.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

namespace lw::e2e {
namespace {

using call::test::OwnBoard;

// What the caller sends until `end` is among it or the time is up.
std::string ReadUntil(call::Connection& connection, std::string_view end,
                      std::chrono::seconds limit = 10s) {
  std::string got;
  const auto until = call::Clock::now() + limit;
  while (got.find(end) == std::string::npos && connection.Open()) {
    if (connection.Wait(until) == call::Connection::Woke::kTime) break;
    got += connection.TakeData();
  }
  return got;
}

bool ScreenHas(const std::vector<std::string>& rows, std::string_view text) {
  for (const std::string& row : rows) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

class OnlineE2e : public ::testing::Test {
 protected:
  // The worked example's script as the questionnaire writes it when the
  // board is not to be left: no goodbye, no hang-up.
  std::string StayScript() {
    std::string bytes;
    for (const std::string& line : test::WorkedExampleLines()) {
      if (line == "send \"G |\"" || line == "HangUp") continue;
      bytes += line + "\r\n";
    }
    std::ofstream(work_.File("STAY.SCR"), std::ios::binary) << bytes;
    return work_.File("STAY.SCR");
  }
  // The pane runs logwright with these arguments.
  Launch With(const std::vector<std::string>& args) {
    std::ofstream wrapper(work_.File("call.sh"));
    wrapper << "#!/bin/sh\nexec '" << LOGWRIGHT_BINARY << "'";
    for (const std::string& arg : args) wrapper << " '" << arg << "'";
    wrapper << "\n";
    wrapper.close();
    std::filesystem::permissions(work_.File("call.sh"), std::filesystem::perms::owner_all);
    Launch launch;
    launch.program = work_.File("call.sh");
    return launch;
  }

  test::TempDir work_;
  test::TempDir downloads_;
};

TEST_F(OnlineE2e, TheWorkedExamplePlaysOnTheScreenThenTheKeyboardIsTheCallers) {
  ServedBoard board;
  const std::string script = StayScript();
  TmuxRun run(work_.path(), With({"--call", board.Address(), script, "--downloads",
                                  downloads_.path(), "--transcript", work_.File("CALL.TXT")}));
  ASSERT_TRUE(run.WaitForText("Script done", 30s)) << run.Screen();
  // The script's last Enter is answered by the board's command prompt.
  std::vector<std::string> rows;
  size_t last = 0;
  for (int i = 0; i < 100; ++i) {
    rows = run.Rows();
    last = 23;
    while (last > 0 && rows[last].find_first_not_of(' ') == std::string::npos) --last;
    if (rows[last].starts_with("(59 min. left) Main Board Command?")) break;
    std::this_thread::sleep_for(50ms);
  }
  // The closing note of the work shows this screen.
  std::cout << "The worked example's call at the board's command prompt:\n";
  for (const std::string& row : rows) std::cout << row << "\n";
  EXPECT_EQ(rows[last].rfind("(59 min. left) Main Board Command?", 0), 0u) << run.Screen();
  // The board paints with graphics on: the minutes left in bright cyan, the
  // prompt in bright yellow, as the emulator drew them at their cells.
  EXPECT_NE(run.RowsWithColours()[last].find(
                "\x1b[96m(59 min. left)\x1b[93m Main Board Command?"),
            std::string::npos)
      << run.RowsWithColours()[last];
  EXPECT_EQ(rows[24].rfind("Alt-Z for Help", 0), 0u) << rows[24];
  EXPECT_NE(rows[24].find(board.Address()), std::string::npos) << rows[24];
  EXPECT_NE(rows[24].find("Online 00:"), std::string::npos) << rows[24];
  // The status line in the title screen's colours: its key yellow.
  EXPECT_NE(run.RowsWithColours()[24].find("\x1b[93mAlt-Z"), std::string::npos)
      << run.RowsWithColours()[24];
  EXPECT_EQ(downloads_.Read("GAME.ZIP"), call::BoardFile("GAME.ZIP", call::Protocol::kXmodem));

  // By hand now: the goodbye, and the board hangs up.
  run.Type("G");
  run.Press("Enter");
  ASSERT_TRUE(run.WaitForText("Offline: the board hung up", 10s)) << run.Screen();
  EXPECT_TRUE(ScreenHas(run.Rows(), "Thanks for calling, JOHN!")) << run.Screen();
  run.Type("x");
  ASSERT_EQ(run.WaitForExit(10s), 0) << run.Screen() << run.Stderr();
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
  ASSERT_TRUE(run.WaitForText("verdict: ", 5s)) << run.Screen();
  EXPECT_TRUE(ScreenHas(run.Rows(), "verdict: the call ends normally after")) << run.Screen();

  const std::string transcript = work_.Read("CALL.TXT");
  EXPECT_NE(transcript.find("line 16 sends \"****** |\""), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("SECRET"), std::string::npos) << transcript;
  // The board's text line by line, what was typed by hand in its echo.
  EXPECT_NE(transcript.find("] Transfer Successful, JOHN.\n"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("] Thanks for calling, JOHN!\n"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("\nverdict: the call ends normally after "), std::string::npos)
      << transcript;
}

TEST_F(OnlineE2e, PageDownReceivesAYmodemFileTheBoardOffers) {
  ServedBoard board;
  TmuxRun run(work_.path(),
              With({"--call", board.Address(), StayScript(), "--downloads", downloads_.path()}));
  ASSERT_TRUE(run.WaitForText("Script done", 30s)) << run.Screen();
  run.Type("d NEWS.ZIP Y");
  run.Press("Enter");
  ASSERT_TRUE(run.WaitForText("Start your download", 10s)) << run.Screen();
  run.Press("PageDown");
  ASSERT_TRUE(run.WaitForText("<X>modem", 10s)) << run.Screen();
  run.Type("y");
  ASSERT_TRUE(run.WaitForText("NEWS.ZIP received", 20s)) << run.Screen();
  EXPECT_EQ(downloads_.Read("NEWS.ZIP"), call::BoardFile("NEWS.ZIP", call::Protocol::kYmodem));
  run.Press("M-x");
  ASSERT_EQ(run.WaitForExit(10s), 0) << run.Screen();
}

TEST_F(OnlineE2e, AltHHangsUpAndTheTerminalIsAsItWas) {
  std::atomic<bool> closed = false;
  OwnBoard board([&](call::Connection& connection) {
    connection.Send("\x1b[2J\x1b[1;33mCommand? \x1b[0m");
    const auto until = call::Clock::now() + 20s;
    while (connection.Open() && call::Clock::now() < until) {
      connection.Wait(until);
      connection.TakeData();
    }
    closed = !connection.Open();
  });
  TmuxRun run(work_.path(), With({"--call", board.Address()}));
  ASSERT_TRUE(run.WaitForText("Command?", 10s)) << run.Screen();
  run.Press("M-z");
  ASSERT_TRUE(run.WaitForText("Alt-H  Hang up", 10s)) << run.Screen();
  run.Type(" ");
  ASSERT_TRUE(run.WaitUntilGone("Alt-H  Hang up", 10s)) << run.Screen();
  run.Press("M-h");
  ASSERT_TRUE(run.WaitForText("Offline: hung up", 10s)) << run.Screen();
  for (int i = 0; i < 100 && !closed; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(closed) << "the board saw the line close";
  run.Type("x");
  ASSERT_EQ(run.WaitForExit(10s), 0) << run.Screen();
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
  EXPECT_TRUE(ScreenHas(run.Rows(), "verdict: the call ends normally after 00:")) << run.Screen();
  EXPECT_TRUE(ScreenHas(run.Rows(), ": hung up")) << run.Screen();
}

// SIGTERM (as Ctrl-C and SIGHUP) while a script waits: the terminal back as
// it was, the verdict of the call so far, then the end by that signal.
TEST_F(OnlineE2e, ASignalEndsTheCallWithItsVerdictAndThenTheProgramByIt) {
  OwnBoard board([&](call::Connection& connection) {
    connection.Send("\x1b[2J\x1b[1;33mCommand? \x1b[0m");
    const auto until = call::Clock::now() + 20s;
    while (connection.Open() && call::Clock::now() < until) {
      connection.Wait(until);
      connection.TakeData();
    }
  });
  std::ofstream(work_.File("WAIT.SCR"), std::ios::binary)
      << "timeout 180 failed\r\nwaitfor \"Command?\"\r\nwaitfor \"never\"\r\nstop\r\n"
         "failed:\r\nstop\r\n";
  TmuxRun run(work_.path(), With({"--call", board.Address(), "WAIT.SCR"}));
  ASSERT_TRUE(run.WaitForText("Command?", 10s)) << run.Screen();
  ASSERT_TRUE(run.WaitForText("line 3", 10s)) << run.Screen();
  const int pid = run.Pid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(run.WaitForExit(5s), 128 + SIGTERM) << run.Screen();
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
  EXPECT_TRUE(ScreenHas(run.Rows(), "verdict: fails at line 3 after 00:0")) << run.Screen();
  EXPECT_TRUE(ScreenHas(run.Rows(), "the caller ended the call with SIGTERM")) << run.Screen();
}

// A board that asks where the cursor is, as today's boards check for ANSI.
void AsksForTheCursor(call::Connection& connection, std::string& answer) {
  connection.Send("\x1b[2J\x1b[5;10H\x1b[1;36;44mHello\x1b[0m\x1b[6n");
  answer = ReadUntil(connection, "R");
  connection.Send("\r\nok\r\n");
  ReadUntil(connection, "never", 1s);
  connection.Close();
}

TEST_F(OnlineE2e, TheCursorIsToldOnTheScreenAndInBatch) {
  {
    std::string answer;
    OwnBoard board([&](call::Connection& connection) { AsksForTheCursor(connection, answer); });
    TmuxRun run(work_.path(), With({"--call", board.Address()}));
    ASSERT_TRUE(run.WaitForText("Offline: the board hung up", 10s)) << run.Screen();
    EXPECT_EQ(run.Rows()[4].substr(9, 5), "Hello") << run.Screen();
    // In its colours: light cyan on blue.
    EXPECT_NE(run.RowsWithColours()[4].find("\x1b[96m\x1b[44mHello"), std::string::npos)
        << run.RowsWithColours()[4];
    run.Type("x");
    ASSERT_EQ(run.WaitForExit(10s), 0) << run.Screen();
    EXPECT_EQ(answer.substr(answer.find('\x1b')), "\x1b[5;15R");
  }
  {
    std::string answer;
    OwnBoard board([&](call::Connection& connection) { AsksForTheCursor(connection, answer); });
    std::ofstream(work_.File("OK.SCR"), std::ios::binary)
        << "timeout 10 failed\r\nwaitfor \"ok\"\r\nstop\r\nfailed:\r\n";
    TmuxRun run(work_.path(), With({"--call", board.Address(), work_.File("OK.SCR"), "--batch"}));
    ASSERT_EQ(run.WaitForExit(20s), 0) << run.Screen() << run.Stderr();
    EXPECT_EQ(answer.substr(answer.find('\x1b')), "\x1b[5;15R");
    EXPECT_TRUE(ScreenHas(run.Rows(), "verdict: the call ends normally")) << run.Screen();
  }
}

TEST_F(OnlineE2e, WithoutATerminalTheCallIsTheTranscriptModeAndNeedsAScript) {
  ServedBoard board;
  CommandResult byHand = RunCommand({LOGWRIGHT_BINARY, "--call", board.Address()});
  EXPECT_EQ(byHand.status, 2);
  EXPECT_NE(byHand.errors.find("needs a script file"), std::string::npos) << byHand.errors;
  CommandResult call =
      RunCommand({LOGWRIGHT_BINARY, "--call", board.Address(), StayScript(), "--downloads",
                  downloads_.path(), "--transcript", work_.File("CALL.TXT"), "-q"});
  EXPECT_EQ(call.status, 0) << call.output << call.errors;
  // Standard output and the file hold the same transcript, the verdict last.
  EXPECT_EQ(work_.Read("CALL.TXT"), call.output);
  EXPECT_NE(call.output.find("\nverdict: the call ends normally"), std::string::npos)
      << call.output;
  // The line drops when the script ends.
  EXPECT_NE(call.output.find("still on line when the script ended"), std::string::npos)
      << call.output;
}

}  // namespace
}  // namespace lw::e2e
