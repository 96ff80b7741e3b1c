// The live call and the practice board with the real binary over loopback:
// the script the questionnaire writes, called on `--serve-board`, and boards
// of the tests' own that hang up or send a hostile file name.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <thread>

#include "ansi/emulator.h"
#include "call/connection.h"
#include "call/own_board.h"
#include "call/transfer.h"
#include "e2e/run_steps.h"
#include "e2e/served_board.h"
#include "platform/colors.h"
#include "support/loopback.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

namespace lw::e2e {
namespace {

// The verdict line without the call's length, which the clock decides.
std::string VerdictOf(const std::string& output) {
  // The newline in the search text ties the match to the start of a line, and rfind takes the last
  // such line, so the same word earlier in a transcript does no harm. The substr below then skips
  // that newline.
  const size_t at = output.rfind("\nverdict: ");
  if (at == std::string::npos) return "(no verdict)";
  std::string verdict = output.substr(at + 1);
  verdict = verdict.substr(0, verdict.find('\n'));
  // The dry run counts modelled time and the call real time, so "after 04:55" and "after 00:01"
  // both become "after MM:SS" and the two verdicts can be compared as strings.
  return std::regex_replace(verdict, std::regex("after [0-9]+:[0-9]+"), "after MM:SS");
}

// The worked example's script, as the questionnaire writes it (its own
// end-to-end runs hold it to these lines), with a few of them changed.
class LiveCallE2e : public ::testing::Test {
 protected:
  // Writes the script into the work directory and returns its full path. A change applies only
  // where the whole line equals its first string; one that matches no line is passed over without
  // an error, so a mistyped line leaves the worked example as it was. Pairs are tried in order on
  // the current text, so a later pair sees what an earlier one put there.
  std::string Script(const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& changes = {}) {
    std::string bytes;
    for (std::string line : test::WorkedExampleLines()) {
      for (const auto& [from, to] : changes) {
        if (line == from) line = to;
      }
      bytes += line + "\r\n";
    }
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the path goes to another process.
    std::ofstream(work_.File(name), std::ios::binary) << bytes;
    return work_.File(name);
  }
  // The two changes belong together: the letter sent to the board picks the protocol it sends
  // with, and the Download line picks the one the script receives with. Changing one alone would
  // set the two sides at odds.
  std::string Ymodem() {
    return Script("YMODEM.SCR", {{"send \"d GAME.ZIP X |\"", "send \"d GAME.ZIP Y |\""},
                                 {"Download XM \"GAME.ZIP\"", "Download YM \"GAME.ZIP\""}});
  }
  std::string Ascii() {
    return Script("ASCII.SCR", {{"send \"d GAME.ZIP X |\"", "send \"d GAME.ZIP A |\""},
                                {"Download XM \"GAME.ZIP\"", "Download AS \"GAME.ZIP\""}});
  }

  // GoogleTest builds a new fixture for each test, so scripts of the same name in different tests
  // do not meet.
  test::TempDir work_;
};

// The questionnaire writes the script, then the same file is played twice, over loopback against a
// served board and in the dry run, and both must reach the same verdict. The default board is the
// common ground: the call proves the live path, the dry run says what it should have come to.
TEST_F(LiveCallE2e, TheWorkedExampleLogsOnScansDownloadsAndLeavesAsInTheDryRun) {
  {
    TmuxRun run(work_.path());
    ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
    run.Type(test::kWorkedExampleKeys);
    ASSERT_EQ(run.WaitForExit(90s), 0) << run.Screen();
  }
  const std::string script = work_.File(std::string(test::kWorkedExampleFile));
  ASSERT_TRUE(WellFormedScript(work_.Read(std::string(test::kWorkedExampleFile))));
  ServedBoard board;
  ASSERT_EQ(board.Said(), "serving a modelled board on " + board.Address() + "\n");
  test::TempDir downloads;
  // The clock starts after the board has said that it serves, so the limit of five seconds below
  // covers the call alone and not the start of the board.
  const auto began = std::chrono::steady_clock::now();
  CommandResult call = RunCommand(
      {LOGWRIGHT_BINARY, "--call", board.Address(), script, "--downloads", downloads.path()});
  const auto took = std::chrono::steady_clock::now() - began;
  EXPECT_EQ(call.status, 0) << call.output << call.errors;
  CommandResult dry = RunCommand({LOGWRIGHT_BINARY, "--dry-run", script});
  // The note on the questionnaire's fixed waits is the dry run's alone.
  EXPECT_EQ(call.errors, "");
  EXPECT_NE(dry.errors.find(": note: the questionnaire's fixed waits"), std::string::npos);
  EXPECT_EQ(VerdictOf(call.output), VerdictOf(dry.output)) << call.output;
  EXPECT_EQ(call.output.rfind("Call of " + script + " to telnet " + board.Address() + "\n", 0), 0u)
      << call.output;
  // The script dials entry 12 of a dialling directory, which a live call does not have; the
  // transcript has to say which address took its place.
  EXPECT_NE(call.output.find("board    (entry 12 stands for telnet " + board.Address()),
            std::string::npos)
      << call.output;
  EXPECT_NE(call.output.find("line 16  sends \"****** |\"\n"), std::string::npos) << call.output;
  EXPECT_EQ(call.output.find("SECRET"), std::string::npos) << call.output;
  // The file is compared byte for byte with what the board holds for this protocol, so padding or
  // a lost block would show here even if the verdict were good.
  EXPECT_EQ(downloads.Read("GAME.ZIP"), call::BoardFile("GAME.ZIP", call::Protocol::kXmodem));
  EXPECT_LT(took, 5s) << "no pacing, no waits on a board that answers at once";
  EXPECT_EQ(board.Stop(), 0) << "SIGTERM ends the board normally";

  // The password on request, and a second download beside the first.
  ServedBoard again;
  // The downloads directory still holds GAME.ZIP from the first call. The new file must therefore
  // be saved as GAME-1.ZIP, and the first one must not be overwritten.
  CommandResult shown = RunCommand({LOGWRIGHT_BINARY, "--call", again.Address(), script,
                                    "--downloads", downloads.path(), "--show-password"});
  EXPECT_EQ(shown.status, 0) << shown.output;
  EXPECT_NE(shown.output.find("line 16  sends \"SECRET |\"\n"), std::string::npos);
  EXPECT_NE(shown.output.find("saved as " + downloads.File("GAME-1.ZIP") +
                              ": GAME.ZIP was there already"),
            std::string::npos)
      << shown.output;
  EXPECT_EQ(downloads.Read("GAME-1.ZIP"), downloads.Read("GAME.ZIP"));
}

// The practice board's prompts come in colour to a caller with graphics, as
// the worked example's is: a wait across a colour change within a prompt
// matches live as in the dry run, and neither transcript shows the codes.
TEST_F(LiveCallE2e, AWaitAcrossTheColoursOfAPromptMatchesAsInTheDryRun) {
  const std::string script =
      Script("ACROSS.SCR", {{"waitfor \"ommand?\"", "waitfor \"left) Main Board Command?\""}});
  ServedBoard board;
  test::TempDir downloads;
  // Exit status 0 on both sides already needs the long wait to match, since a wait that runs out
  // sends the script to its failure label.
  CommandResult call = RunCommand(
      {LOGWRIGHT_BINARY, "--call", board.Address(), script, "--downloads", downloads.path()});
  EXPECT_EQ(call.status, 0) << call.output << call.errors;
  CommandResult dry = RunCommand({LOGWRIGHT_BINARY, "--dry-run", script});
  EXPECT_EQ(dry.status, 0) << dry.output;
  EXPECT_EQ(VerdictOf(call.output), VerdictOf(dry.output)) << call.output;
  // Both transcripts go through the same checks: the matched text is shown as plain words, with no
  // escape byte and no visible remains of a colour code.
  for (const std::string& transcript : {call.output, dry.output}) {
    EXPECT_NE(transcript.find("matched \"left) Main Board Command?\""), std::string::npos)
        << transcript;
    EXPECT_EQ(transcript.find('\x1b'), std::string::npos) << transcript;
    EXPECT_EQ(transcript.find("m>"), std::string::npos) << "no colour code as a note\n"
                                                        << transcript;
  }
}

// What a caller with graphics gets over the wire, drawn as an ANSI screen
// draws it: the welcome screen's frame of code page 437 box characters in
// its colour, intact through telnet, and the next prompt in yellow.
TEST(PracticeBoardE2e, ACallerWithGraphicsGetsTheWelcomeScreensFrame) {
  ServedBoard board;
  // The test dials with the connection class itself instead of the program's --call, because it
  // needs the raw bytes with their colour codes, which the transcript leaves out.
  call::Connection::Dialled dialled =
      call::Connection::Dial(*call::ParseAddress(board.Address()), 2000ms, -1);
  ASSERT_TRUE(dialled.connection) << dialled.why;
  call::Connection& caller = *dialled.connection;
  std::string got;
  // Everything received is kept in one string that is never cleared. A prompt split over two reads
  // is still found, and the emulator later gets the whole stream from its first byte. The result
  // depends on the text alone, so a board that closes right after sending it still counts as
  // success.
  const auto readUntil = [&](std::string_view text) {
    const auto until = call::Clock::now() + 5s;
    while (got.find(text) == std::string::npos && caller.Open() && call::Clock::now() < until) {
      caller.Wait(until);
      got += caller.TakeData();
    }
    return got.find(text) != std::string::npos;
  };
  ASSERT_TRUE(readUntil("Do you want graphics (Enter)=no? ")) << got;
  caller.Send("Y\r\n");
  // Waiting for the colour code after the prompt, and not just for its words, makes sure that the
  // emulator has the final attribute when it is checked at the end.
  ASSERT_TRUE(readUntil("What is your first name? \x1b[0;1;37m")) << got;
  Video video;
  ansi::Emulator screen(video);
  screen.Feed(got);
  int top = 0;
  // Rows count from 1, so 0 can stand for "not found". The loop stops at the first row with a
  // double top left corner in column 9, and the other cells are measured from there, so the frame
  // may move up or down without breaking the test.
  for (int row = 1; row <= ansi::Emulator::kBoardRows && top == 0; ++row) {
    if (video.CharAt(row, 9) == 0xC9) top = row;
  }
  ASSERT_GT(top, 0) << got;
  // Four corners, one piece of the top edge, one of the left side and both ends of the dividing
  // line. With the top at row 3, the divider is on row 5, the bottom edge on row 7 and the prompt
  // checked below on row 8.
  const struct {
    int row, col, ch;
  } cells[] = {{top, 9, 0xC9},     {top, 40, 0xCD},     {top, 72, 0xBB},    {top + 1, 9, 0xBA},
               {top + 2, 9, 0xCC}, {top + 2, 72, 0xB9}, {top + 4, 9, 0xC8}, {top + 4, 72, 0xBC}};
  for (const auto& cell : cells) {
    EXPECT_EQ(video.CharAt(cell.row, cell.col), cell.ch) << cell.row << "," << cell.col;
    EXPECT_EQ(video.AttrAt(cell.row, cell.col), kLightBlue) << cell.row << "," << cell.col;
  }
  EXPECT_EQ(video.CharAt(top + 5, 1), 'W');
  EXPECT_EQ(video.AttrAt(top + 5, 1), kYellow) << "the first-name prompt";
  EXPECT_EQ(screen.Attribute(), kWhite) << "for what the caller types";
}

// With bash -c, the first word after the command text becomes $0 and the rest $@, so exec replaces
// the shell with the program, which inherits the limit and whose exit status is the one seen. The
// limit is 16 x 1024 = 16384 bytes. Past it the kernel also sends SIGXFSZ, whose default ends a
// process, so status 1 with a written reason shows that the program outlived the signal and took
// the failed write as an error.
TEST_F(LiveCallE2e, AFileSizeLimitFailsTheDownloadAndTheCallGoesOn) {
  ServedBoard board;
  test::TempDir downloads;
  // 16 blocks of 1024 bytes: less than the board's file.
  CommandResult call = RunCommand(
      {"bash", "-c", "ulimit -f 16; exec \"$0\" \"$@\"", LOGWRIGHT_BINARY, "--call",
       board.Address(), Script("QUICK.SCR", {{"timeout 180 failed", "timeout 10 failed"}}),
       "--downloads", downloads.path()});
  EXPECT_EQ(call.status, 1) << call.output << call.errors;
  const std::string why = "cannot write GAME.ZIP: File too large (error 61)";
  EXPECT_NE(call.output.find("line 27  not received: GAME.ZIP: " + why), std::string::npos)
      << call.output;
  // The script runs on to its later lines, yet the verdict must still name the download as the
  // point of failure.
  EXPECT_NE(VerdictOf(call.output).find("fails at line 27 after MM:SS: received nothing: " + why),
            std::string::npos)
      << call.output;
  EXPECT_NE(call.output.find("line 30  sends \"G |\""), std::string::npos)
      << "the call goes on after the download: " << call.output;
  // No shortened GAME.ZIP may stay behind, since it would look like a finished download.
  EXPECT_TRUE(std::filesystem::is_empty(downloads.path()));
}

// The call warns about the script as the dry run does, and -q leaves the
// warnings out in both.
TEST_F(LiveCallE2e, TheCallWarnsAsTheDryRunDoesUnlessQuiet) {
  // The changed entry still connects, so the call succeeds and the warning is the only thing that
  // differs between the two rounds.
  const std::string script = Script("DIAL.SCR", {{"Dial \"12\"", "Dial \"1|2\""}});
  const std::string warning =
      "logwright: " + script + ":5: warning: a \"|\" inside the dialling entry\n";
  for (bool quiet : {false, true}) {
    ServedBoard board;
    test::TempDir downloads;
    // The call is given the short form of the option and the dry run the long one, so each
    // spelling is tried once.
    std::vector<std::string> call = {LOGWRIGHT_BINARY, "--call",      board.Address(),
                                     script,           "--downloads", downloads.path()};
    std::vector<std::string> dry = {LOGWRIGHT_BINARY, "--dry-run", script};
    if (quiet) {
      call.push_back("-q");
      dry.push_back("--quiet");
    }
    const CommandResult called = RunCommand(call);
    EXPECT_EQ(called.status, 0) << called.output << called.errors;
    // The call's standard error is compared whole, which also shows that it has no note. The dry
    // run's is compared only at its start, because its own note follows the warning; the last
    // check wants that note exactly when the run is not quiet.
    EXPECT_EQ(called.errors, quiet ? "" : warning);
    const CommandResult played = RunCommand(dry);
    EXPECT_EQ(played.status, 0) << played.output;
    EXPECT_EQ(played.errors.rfind(quiet ? "" : warning, 0), 0u) << played.errors;
    EXPECT_EQ(played.errors.find("note:") == std::string::npos, quiet) << played.errors;
  }
}

// Each case uses a board and a downloads directory of its own, so the file is saved under its
// plain name both times and no numbered copy is made.
TEST_F(LiveCallE2e, YmodemAndAsciiScriptsGetTheBoardsFileWhole) {
  const struct {
    std::string script;
    call::Protocol protocol;
    const char* received;
  } cases[] = {
      {Ymodem(), call::Protocol::kYmodem, "GAME.ZIP received with Ymodem"},
      {Ascii(), call::Protocol::kAscii, "GAME.ZIP received with ASCII"},
  };
  for (const auto& c : cases) {
    ServedBoard board;
    test::TempDir downloads;
    CommandResult call = RunCommand(
        {LOGWRIGHT_BINARY, "--call", board.Address(), c.script, "--downloads", downloads.path()});
    EXPECT_EQ(call.status, 0) << c.script << "\n" << call.output << call.errors;
    EXPECT_NE(VerdictOf(call.output).find(c.received), std::string::npos) << call.output;
    EXPECT_EQ(downloads.Read("GAME.ZIP"), call::BoardFile("GAME.ZIP", c.protocol)) << c.script;
  }
}

using call::test::OwnBoard;

// Shows a prompt and reads the caller's line up to its Enter.
void Ask(call::Connection& connection, const std::string& prompt) {
  connection.Send(prompt);
  // Bytes that come after the Enter in the same read are dropped with this string, so a board
  // built from these calls must not expect a caller to type ahead. When five seconds pass without
  // an Enter the function returns without a failure, and the test's later checks on the program
  // have to notice.
  std::string line;
  const auto until = call::Clock::now() + 5s;
  while (line.find('\r') == std::string::npos && connection.Open()) {
    if (connection.Wait(until) == call::Connection::Woke::kTime) return;
    line += connection.TakeData();
  }
}

// The unchanged script allows 180 seconds for a wait, so ending within one second shows that the
// closed connection itself breaks off the wait. The verdict must give that as the reason and not
// call it a timeout.
TEST_F(LiveCallE2e, ABoardThatHangsUpAfterThePasswordFailsTheCallAtOnce) {
  OwnBoard board([](call::Connection& connection) {
    Ask(connection, "Do you want graphics (Enter)=no? ");
    Ask(connection, "What is your first name? ");
    Ask(connection, "Password (Dots will echo)? ");
    connection.Close();
  });
  test::TempDir downloads;
  const auto began = std::chrono::steady_clock::now();
  CommandResult call = RunCommand({LOGWRIGHT_BINARY, "--call", board.Address(),
                                   Script("MYBOARD.SCR"), "--downloads", downloads.path()});
  const auto took = std::chrono::steady_clock::now() - began;
  EXPECT_EQ(call.status, 1) << call.output;
  EXPECT_LT(took, 1s);
  EXPECT_NE(call.output.find("board    (the board closed the connection)\n"), std::string::npos)
      << call.output;
  EXPECT_NE(VerdictOf(call.output)
                .find("verdict: fails at line 17 after MM:SS: waited 0 s for "
                      "\"tinue\" while the board had closed the connection"),
            std::string::npos)
      << call.output;
}

// Each case is a different reason for refusing the directory: a path that is not there, a plain
// file, and a directory its owner may read and enter but not write to. The port has no listener,
// so the exact message and the empty transcript together prove that the check comes before
// dialling.
TEST_F(LiveCallE2e, ADownloadsDirectoryThatCannotTakeFilesStopsTheCallBeforeItDials) {
  test::TempDir top;
  std::ofstream(top.File("FILE")) << "x";
  std::filesystem::create_directory(top.path() / "locked");
  std::filesystem::permissions(top.path() / "locked", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec);
  const struct {
    std::string dir;
    std::string why;
  } cases[] = {
      {top.File("none"), "does not exist"},
      {top.File("FILE"), "is not a directory"},
      {top.File("locked"), "is not writable"},
  };
  // Where no board listens: the call would say "no connection" had it dialled.
  const int port = FreePort();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.why == "is not writable" && geteuid() == 0) continue;  // root writes anywhere
    CommandResult call =
        RunCommand({LOGWRIGHT_BINARY, "--call", "127.0.0.1:" + std::to_string(port),
                    Script("MYBOARD.SCR"), "--downloads", c.dir});
    // Status 2 sets a call refused at the outset apart from a failed script (1) and from a board
    // that cannot be reached (3).
    EXPECT_EQ(call.status, 2);
    EXPECT_EQ(call.output, "");
    EXPECT_EQ(call.errors, "logwright: the downloads directory " + c.dir + " " + c.why + "\n");
  }
  std::filesystem::permissions(top.path() / "locked", std::filesystem::perms::owner_all);
}

// With no connection there is no transcript, so standard output stays empty and the reason goes to
// standard error.
TEST_F(LiveCallE2e, NothingListeningIsNoConnection) {
  const int port = FreePort();
  CommandResult call = RunCommand(
      {LOGWRIGHT_BINARY, "--call", "127.0.0.1:" + std::to_string(port), Script("MYBOARD.SCR")});
  EXPECT_EQ(call.status, 3);
  EXPECT_EQ(call.output, "");
  const std::string why =
      "logwright: no connection: the connection to 127.0.0.1:" + std::to_string(port) +
      " was refused\n";
  // The sizes are unsigned: if the errors were shorter than the expected line, the subtraction
  // below would wrap round and substr would throw, so the test stops here first. Only the end is
  // compared, which leaves room for notes on the script before it.
  ASSERT_GE(call.errors.size(), why.size()) << call.errors;
  EXPECT_EQ(call.errors.substr(call.errors.size() - why.size()), why) << "the last line";
}

// The board's side of a Ymodem transfer of one file under the name given.
void SendByYmodem(call::Connection& connection, const std::string& name) {
  std::unique_ptr<call::Transfer> sender =
      call::MakeSender(call::Protocol::kYmodem, name, "the board's file\r\n");
  // The sender knows no clock of its own. It is given microseconds since this start and answers
  // with deadlines on the same scale, which is why the start is added back before waiting.
  const auto start = call::Clock::now();
  const auto now = [&] {
    return std::chrono::duration_cast<call::Micros>(call::Clock::now() - start);
  };
  sender->Start(now());
  // Each round sends what is due, then waits for the caller's reply or the sender's deadline,
  // whichever comes first. A reply is fed in; without one, the sender is ticked only if its
  // deadline has really passed, because the wait can also end for another reason.
  while (!sender->Finished() && connection.Open()) {
    connection.Send(sender->TakeOutput());
    if (connection.Wait(start + sender->Deadline()) == call::Connection::Woke::kData) {
      sender->Feed(connection.TakeData(), now());
    } else if (sender->Deadline() <= now()) {
      sender->Tick(now());
    }
  }
  // The reply that finishes the transfer may leave output behind, and the loop ends before it
  // could send it.
  connection.Send(sender->TakeOutput());
}

// A download killed in the middle, well past the first write to the disk,
// leaves nothing in the downloads directory.
TEST_F(LiveCallE2e, ADownloadKilledMidFileLeavesNothing) {
  // The file is 2 x 1048576 = 2097152 bytes and the board stops after 600000, so the caller is
  // left in the middle of a transfer it cannot complete.
  OwnBoard board([](call::Connection& connection) {
    std::unique_ptr<call::Transfer> sender =
        call::MakeSender(call::Protocol::kYmodem, "GAME.ZIP", std::string(2 << 20, 'g'));
    const auto start = call::Clock::now();
    const auto now = [&] {
      return std::chrono::duration_cast<call::Micros>(call::Clock::now() - start);
    };
    sender->Start(now());
    // The sender stops once 600 KB are out, and the line stays up.
    while (!sender->Finished() && connection.Open() && sender->Bytes() < 600'000) {
      connection.Send(sender->TakeOutput());
      if (connection.Wait(start + sender->Deadline()) == call::Connection::Woke::kData)
        sender->Feed(connection.TakeData(), now());
    }
    connection.Wait(call::Clock::now() + 10s);
  });
  test::TempDir downloads;
  std::ofstream(work_.File("Y.SCR"), std::ios::binary)
      << "timeout 20 failed\r\nDownload YM \"GAME.ZIP\"\r\nstop\r\nfailed:\r\n";
  // SIGKILL cannot be caught, so no clean-up code of the program runs. An empty directory
  // therefore means that the unfinished file never depended on such code to go away. The kill
  // comes after 2 seconds, well before the script's own timeout of 20.
  CommandResult call =
      RunCommand({"timeout", "-s", "KILL", "2", LOGWRIGHT_BINARY, "--call", board.Address(),
                  work_.File("Y.SCR"), "--downloads", downloads.path()});
  EXPECT_NE(call.status, 0) << call.output;
  EXPECT_TRUE(std::filesystem::is_empty(downloads.path()));
}

// The downloads directory lies two levels down, in a/b under the test's own top directory. A name
// such as "../../X" taken as it stands would land at X in the top directory, where the walk over
// the whole tree would find it.
TEST_F(LiveCallE2e, AYmodemNameNeverPutsAFileOutsideTheDownloadsDirectory) {
  const struct {
    std::string header;
    std::optional<std::string> saved;  // its name in the directory; none when refused
  } cases[] = {
      {"../../X", std::nullopt},  // it climbs out of the directory
      {"../..", std::nullopt},
      {"/tmp/.profile", std::nullopt},  // hidden
      {"/tmp/OTHER.ZIP", "OTHER.ZIP"},  // the sender's folders are dropped
  };
  for (const auto& c : cases) {
    OwnBoard board([&](call::Connection& connection) { SendByYmodem(connection, c.header); });
    test::TempDir top;
    const std::filesystem::path downloads = top.path() / "a" / "b";
    std::filesystem::create_directories(downloads);
    std::ofstream(top.File("X.SCR"), std::ios::binary)
        << "timeout 20 failed\r\nDownload YM \"GAME.ZIP\"\r\nstop\r\nfailed:\r\n";
    CommandResult call = RunCommand(
        {LOGWRIGHT_BINARY, "--call", board.Address(), top.File("X.SCR"), "--downloads", downloads});
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top.path())) {
      // Directories are skipped because a and a/b are there from the start. Paths are taken
      // relative to the top, so that a file in the wrong place shows where it went.
      if (!entry.is_directory()) files.push_back(entry.path().lexically_relative(top.path()));
    }
    // The order of a directory walk is not specified. Sorted by bytes, capitals come before small
    // letters, so X.SCR stands ahead of a/b in the expected list.
    std::sort(files.begin(), files.end());
    if (c.saved) {
      EXPECT_EQ(call.status, 0) << call.output;
      EXPECT_EQ(files, (std::vector<std::string>{"X.SCR", "a/b/" + *c.saved})) << c.header;
      EXPECT_NE(call.output.find("saved as " + (downloads / *c.saved).string()), std::string::npos)
          << call.output;
    } else {
      EXPECT_EQ(call.status, 1) << call.output;
      // The script itself is all that may be left: a refused name must not be replaced by another
      // one and saved after all.
      EXPECT_EQ(files, std::vector<std::string>{"X.SCR"}) << c.header;
      EXPECT_NE(call.output.find("line 2   not received: GAME.ZIP: "), std::string::npos)
          << call.output;
      EXPECT_NE(call.output.find("refused"), std::string::npos) << call.output;
    }
  }
}

// Whatever the sender calls its file, the transcript and the verdict name it
// as it stands on the disk.
TEST_F(LiveCallE2e, AYmodemFileIsNamedInTheVerdictAsItIsOnTheDisk) {
  // The same letter is one byte in Latin-1 and two in UTF-8, and both must give a single
  // underscore, so "\xc3\xa9t\xc3\xa9.zip" becomes "_t_.zip" and not "__t__.zip". The long name,
  // 250 letters and ".ZIP", has to come through uncut at 254 bytes.
  const struct {
    std::string header;
    std::string saved;
  } cases[] = {
      {"\xe9t\xe9.zip", "_t_.zip"},                                      // Latin-1
      {"\xc3\xa9t\xc3\xa9.zip", "_t_.zip"},                              // UTF-8
      {std::string(250, 'n') + ".ZIP", std::string(250, 'n') + ".ZIP"},  // as long as a name may be
      {"OTHER.ZIP", "OTHER.ZIP"},  // another file than the script asked for
  };
  for (const auto& c : cases) {
    // Cut to 20 characters so that the name of 254 bytes does not fill the failure message.
    SCOPED_TRACE(c.saved.substr(0, 20));
    OwnBoard board([&](call::Connection& connection) { SendByYmodem(connection, c.header); });
    test::TempDir downloads;
    std::ofstream(work_.File("Y.SCR"), std::ios::binary)
        << "timeout 20 failed\r\nDownload YM \"GAME.ZIP\"\r\nstop\r\nfailed:\r\n";
    CommandResult call = RunCommand({LOGWRIGHT_BINARY, "--call", board.Address(),
                                     work_.File("Y.SCR"), "--downloads", downloads.path()});
    EXPECT_EQ(call.status, 0) << call.output;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(downloads.path()))
      files.push_back(entry.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{c.saved});
    EXPECT_NE(call.output.find("line 2   received " + c.saved + " ("), std::string::npos)
        << call.output;
    EXPECT_NE(VerdictOf(call.output).find(c.saved + " received with Ymodem"), std::string::npos)
        << call.output;
    // GAME.ZIP is what the script asked for, and none of these files is saved under that name, so
    // the verdict must not mention it.
    EXPECT_EQ(VerdictOf(call.output).find("GAME.ZIP"), std::string::npos) << call.output;
  }
}

// The verdict comes out, then the program ends by the signal, so that a
// shell loop of calls stops as it would for any program.
TEST_F(LiveCallE2e, ASignalHangsUpAndEndsTheCallAtOnceWithAVerdict) {
  // A process ended by a signal is reported as 128 plus its number: 130 for SIGINT, 143 for
  // SIGTERM and 129 for SIGHUP.
  const std::pair<const char*, int> signals[] = {
      {"INT", SIGINT}, {"TERM", SIGTERM}, {"HUP", SIGHUP}};
  for (const auto& [signal, number] : signals) {
    // A board that shows its first prompt and then nothing while the script waits.
    OwnBoard board([](call::Connection& connection) {
      Ask(connection, "Do you want graphics (Enter)=no? ");
      connection.Wait(call::Clock::now() + 10s);
    });
    const auto began = std::chrono::steady_clock::now();
    // The timeout command sends the signal after one second. Without --preserve-status it would
    // exit with its own status for a time that ran out, and the program's would be lost.
    CommandResult call =
        RunCommand({"timeout", "--preserve-status", "-s", signal, "1", LOGWRIGHT_BINARY, "--call",
                    board.Address(), Script("MYBOARD.SCR")});
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(call.status, 128 + number) << signal << "\n" << call.output << call.errors;
    // One second goes by before the signal, and the board would hold the line for ten, so three
    // seconds leave room only for a program that stops its wait at once.
    EXPECT_LT(took, 3s) << signal;
    EXPECT_NE(call.output.find("board    (SIG" + std::string(signal) + ": the caller hangs up)\n"),
              std::string::npos)
        << call.output;
    const std::string verdict = VerdictOf(call.output);
    // The number of seconds waited may vary, so the verdict is checked in two pieces, one on each
    // side of it.
    EXPECT_EQ(verdict.rfind("verdict: fails at line 13 after MM:SS: waited ", 0), 0u) << verdict;
    EXPECT_NE(verdict.find(" s for \"ame\" while the caller ended the call with SIG" +
                           std::string(signal)),
              std::string::npos)
        << verdict;
  }
}

TEST(PracticeBoardE2e, ServesABoardToEachOfSeveralCallersAtOnce) {
  ServedBoard board;
  // All three connections are made before any prompt is answered and are held here until the test
  // ends, so the board really has three calls up at once.
  std::vector<std::unique_ptr<call::Connection>> callers;
  for (int i = 0; i < 3; ++i) {
    call::Connection::Dialled dialled = call::Connection::Dial({"127.0.0.1", board.Port()}, 5s, -1);
    ASSERT_TRUE(dialled.connection) << dialled.why;
    callers.push_back(std::move(dialled.connection));
  }
  // Each answers its own board, the last caller first.
  for (int i = 2; i >= 0; --i) {
    std::string shown;
    const auto until = call::Clock::now() + 5s;
    while (shown.find("What is your first name? ") == std::string::npos &&
           call::Clock::now() < until) {
      // The graphics question has to be answered before the board asks for a name. Clearing the
      // text afterwards keeps the next round from finding the same question and answering it
      // twice.
      if (shown.find("(Enter)=no? ") != std::string::npos) {
        callers[i]->Send("n\r");
        shown.clear();
      }
      callers[i]->Wait(until);
      shown += callers[i]->TakeData();
    }
    EXPECT_NE(shown.find("What is your first name? "), std::string::npos) << i << ": " << shown;
  }
  // The callers are still connected here, so the board cannot wait for them to leave before it
  // ends with status 0.
  EXPECT_EQ(board.Stop(), 0) << "ends on SIGTERM with calls still up";
}

}  // namespace
}  // namespace lw::e2e
