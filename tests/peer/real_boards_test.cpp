// Calls to boards as they are out there: one behind Debian's telnetd with
// lrzsz's senders on its pty, a raw TCP port, and a board that floods the
// line. They run the real binary and outside programs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <thread>

#include "call/connection.h"
#include "call/own_board.h"
#include "call/transfer.h"
#include "e2e/tmux_run.h"
#include "support/loopback.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

namespace lw::e2e {
namespace {

constexpr const char* kTelnetd = "/usr/sbin/telnetd";

// A change applies where its first string equals a whole line of the example, quotes included, and
// one that matches no line is passed over silently. Pairs are tried in order on the line as
// already changed. CR LF goes after each line, so binary mode must keep it as it is. The temporary
// stream closes at the end of its statement, so the script is complete on disk before the path is
// returned.
std::string WorkedExampleScript(const test::TempDir& dir, const std::string& name,
                                const std::vector<std::pair<std::string, std::string>>& changes) {
  std::string bytes;
  for (std::string line : test::WorkedExampleLines()) {
    for (const auto& [from, to] : changes) {
      if (line == from) line = to;
    }
    bytes += line + "\r\n";
  }
  std::ofstream(dir.File(name), std::ios::binary) << bytes;
  return dir.File(name);
}

// The board's program on telnetd's pty: the worked example's prompts, a
// file sent by sx or sb as the caller asks.
constexpr const char* kBoardProgram = R"(#!/bin/sh
cd "$(dirname "$0")/files" || exit 1
ask() {
  printf '\r\n%s' "$1"
  read -r answer
}
ask 'Do you want graphics (Enter)=no? '
ask 'What is your first name? '
stty -echo
ask 'Password (Dots will echo)? '
stty echo
ask 'Press (Enter) to continue? '
ask 'Scan Message Base since last call (Enter)=yes? '
ask 'Press (Enter) to continue? '
while :; do
  ask 'Command? '
  set -- $answer
  case "$1" in
    d|D)
      printf '\r\nSending File(s) - Start your download\r\n'
      stty raw -echo
      case "$3" in
        Y|y) sb -q "$2" ;;
        *) sx -q "$2" ;;
      esac
      stty sane
      ask 'Transfer ended. Press (Enter) to continue? ' ;;
    G|g) printf '\r\nThanks for calling!\r\n'; exit 0 ;;
    *) printf '\r\nNo new files since your last call.\r\n' ;;
  esac
done
)";

// telnetd on a loopback port for one call, started as inetd starts it:
// the accepted socket is its standard input and output.
class TelnetdBoard {
 public:
  // The socket listens before the fork, so a caller may connect as soon as the constructor
  // returns: the kernel queues the connection until the child accepts it. The child accepts once,
  // so each call needs a new object.
  explicit TelnetdBoard(const std::filesystem::path& program) {
    listener_ = test::ListenOnLoopback(port_);
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = accept(listener_, nullptr, nullptr);
      // The child leaves by _exit here and below, so that it doesn't run the test program's exit
      // handlers or flush its copy of buffered output.
      if (fd < 0) _exit(126);
      dup2(fd, STDIN_FILENO);
      dup2(fd, STDOUT_FILENO);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
      // On success execl doesn't return; the exit with 127 below is reached if telnetd could not
      // be started. The -E option names the program telnetd runs on its pty in place of a login.
      execl(kTelnetd, kTelnetd, "-h", "-E", program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // This closes the parent's copy; the child still holds its own and accepts on that.
    close(listener_);
  }
  // The signal also ends a child still blocked in accept because no caller came; without it
  // waitpid would hang there. Waiting then reaps the process.
  ~TelnetdBoard() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int listener_ = -1;
  int port_ = 0;
  pid_t pid_ = -1;
};

bool Runnable(const char* program) {
  return access(program, X_OK) == 0;
}

TEST(RealBoards, TheWorkedExampleDownloadsFromABoardBehindTelnetd) {
  if (!Runnable(kTelnetd) || !Runnable("/usr/bin/sx") || !Runnable("/usr/bin/sb")) {
    GTEST_SKIP() << "needs inetutils-telnetd and lrzsz";
  }
  test::TempDir board;
  std::filesystem::create_directory(board.path() / "files");
  const std::string file = call::BoardFile("GAME.ZIP", call::Protocol::kXmodem);
  std::ofstream(board.File("files/GAME.ZIP"), std::ios::binary) << file;
  std::ofstream(board.File("board.sh")) << kBoardProgram;
  // telnetd executes the script directly, so it needs the execute permission besides its #! line.
  std::filesystem::permissions(board.path() / "board.sh", std::filesystem::perms::owner_all);
  // Both cases fetch the same file. In the second, the board splits "d GAME.ZIP Y" into $1=d,
  // $2=GAME.ZIP and $3=Y, which picks sb instead of sx; the Download line must change with it so
  // that both ends speak the same protocol.
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> changes;
    const char* received;
  } cases[] = {
      {"MYBOARD.SCR", {}, "GAME.ZIP received with Xmodem"},
      {"YMODEM.SCR",
       {{"send \"d GAME.ZIP X |\"", "send \"d GAME.ZIP Y |\""},
        {"Download XM \"GAME.ZIP\"", "Download YM \"GAME.ZIP\""}},
       "GAME.ZIP received with Ymodem"},
  };
  // A new work directory for each case keeps the first GAME.ZIP from standing in the way of the
  // second, or from passing for it.
  for (const auto& c : cases) {
    test::TempDir work;
    const std::string script = WorkedExampleScript(work, c.name, c.changes);
    TelnetdBoard telnetd(board.path() / "board.sh");
    const CommandResult call = RunCommand(
        {LOGWRIGHT_BINARY, "--call", telnetd.Address(), script, "--downloads", work.path()});
    EXPECT_EQ(call.status, 0) << c.name << "\n" << call.output << call.errors;
    EXPECT_NE(call.output.find("verdict: the call ends normally after "), std::string::npos);
    EXPECT_NE(call.output.find("logged on as JOHN SMITH"), std::string::npos) << call.output;
    EXPECT_NE(call.output.find(c.received), std::string::npos) << call.output;
    // Comparing inside EXPECT_TRUE keeps a failure from printing both binary files.
    EXPECT_TRUE(work.Read("GAME.ZIP") == file) << c.name << ": the file differs from the board's";
    // telnetd's Data Mark after the transfer is telnet's, not text (the
    // transcript would show its 0xF2 as the code page's "≥").
    EXPECT_EQ(call.output.find("\u2265"), std::string::npos) << call.output;
    EXPECT_EQ(call.output.find('\xf2'), std::string::npos) << call.output;
    if (std::getenv("LOGWRIGHT_SHOW_TRANSCRIPT") != nullptr) std::cout << call.output;
  }
}

using call::test::OwnBoard;

// Shows the command prompt, then sends the file by Xmodem once asked.
void SendAtCommand(call::Connection& connection, const std::string& content) {
  connection.Send("Command? ");
  std::string typed;
  const auto until = call::Clock::now() + 5s;
  // The command may come in several pieces, so they are gathered until a carriage return; what it
  // says is not looked at. The deadline is fixed before the loop, so further pieces don't extend
  // it, and when it passes no transfer starts.
  while (typed.find('\r') == std::string::npos && connection.Open()) {
    if (connection.Wait(until) == call::Connection::Woke::kTime) return;
    typed += connection.TakeData();
  }
  std::unique_ptr<call::Transfer> sender =
      call::MakeSender(call::Protocol::kXmodem, "ALL.BIN", content);
  const auto start = call::Clock::now();
  // The sender's clock counts from `start`. Its Deadline() is on the same scale, which is why
  // `start` is added back before waiting on the connection.
  const auto now = [&] {
    return std::chrono::duration_cast<call::Micros>(call::Clock::now() - start);
  };
  sender->Start(now());
  // Each turn first sends what the sender has ready, then sleeps until data comes or its deadline
  // passes. Any other wake-up goes round again without a Tick, since the deadline is checked once
  // more.
  while (!sender->Finished() && connection.Open()) {
    connection.Send(sender->TakeOutput());
    if (connection.Wait(start + sender->Deadline()) == call::Connection::Woke::kData) {
      sender->Feed(connection.TakeData(), now());
    } else if (sender->Deadline() <= now()) {
      sender->Tick(now());
    }
  }
  // The loop stops as soon as the sender is finished, which may be right after a Feed or Tick
  // whose output has not gone out yet.
  connection.Send(sender->TakeOutput());
  connection.Wait(call::Clock::now() + 2s);
}

TEST(RealBoards, ARawTcpBoardSendsEveryByteValueWithRaw) {
  // Every byte value, and what telnet would change: 0xFF twice, CR NUL, CR LF.
  std::string content = call::BoardFile("ALL.BIN", call::Protocol::kXmodem);
  // The first 256 bytes become the values 0 to 255 in order. The six bytes put in at offset 300
  // replace six others, so the file's length stays the same. The explicit length 6 is needed
  // because the literal holds a NUL: without it the string would end after "\xff\xff\r", three
  // bytes long.
  for (int i = 0; i < 256; ++i) content[static_cast<size_t>(i)] = static_cast<char>(i);
  content.replace(300, 6, std::string("\xff\xff\r\0\r\n", 6));
  test::TempDir work;
  std::ofstream(work.File("RAW.SCR"), std::ios::binary)
      << "timeout 20 failed\r\nwaitfor \"ommand?\"\r\nsend \"d ALL.BIN X |\"\r\n"
         "Download XM \"ALL.BIN\"\r\nstop\r\nfailed:\r\n";
  {
    OwnBoard board(call::Address::Framing::kRaw,
                   [&](int, call::Connection& connection) { SendAtCommand(connection, content); });
    test::TempDir downloads;
    const CommandResult call = RunCommand({LOGWRIGHT_BINARY, "--call", "raw://" + board.Address(),
                                           work.File("RAW.SCR"), "--downloads", downloads.path()});
    EXPECT_EQ(call.status, 0) << call.output << call.errors;
    EXPECT_NE(
        call.output.find("Call of " + work.File("RAW.SCR") + " to raw TCP " + board.Address()),
        std::string::npos)
        << call.output;
    EXPECT_TRUE(downloads.Read("ALL.BIN") == content) << "not byte for byte";
  }
}

// Runs the call with its output into a pipe that is read as it comes;
// `during` may signal it. Gives the status, the output, how long it took
// and its memory's high-water mark.
struct Watched {
  int status = -1;  // as the shell says it: 128 + the signal that ended it
  std::string output;
  std::chrono::steady_clock::duration took{};
  // Linux gives ru_maxrss in KiB, so it is stored without conversion.
  long maxKiB = 0;
};
// `during` may be null; otherwise it runs before each poll, so about every 50 ms even while the
// program is silent. argv[0] must be a path, since execv doesn't search PATH. There is no time
// limit here: the loop lasts until the output closes. If no pipe can be made, the status stays -1.
Watched Watch(
    const std::vector<std::string>& argv,
    std::function<void(pid_t, std::chrono::steady_clock::duration, const std::string&)> during) {
  int out[2];
  if (pipe(out) != 0) return {};
  const auto began = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // While the parent held a write end, read would never report the end of the output.
  close(out[1]);
  Watched watched;
  for (;;) {
    if (during) during(pid, std::chrono::steady_clock::now() - began, watched.output);
    pollfd one{out[0], POLLIN, 0};
    // A time-out or an interrupted poll goes round again, which gives `during` its next turn.
    if (poll(&one, 1, 50) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    watched.output.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child; RUSAGE_CHILDREN would give the largest of all
  // children waited for so far.
  wait4(pid, &status, 0, &usage);
  watched.took = std::chrono::steady_clock::now() - began;
  watched.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  watched.maxKiB = usage.ru_maxrss;
  return watched;
}

// Sends the first prompt, then `bytes` of one line without end, as fast
// as the caller takes them.
void Flood(int fd, call::Connection& connection, long bytes) {
  // This prompt holds the "o?" that the scripts wait for. The x's after it never contain "ame", so
  // the scripts' second waitfor cannot be met.
  connection.Send("Do you want graphics (Enter)=no? ");
  const std::string chunk(64 * 1024, 'x');
  for (long sent = 0; sent < bytes;) {
    // MSG_NOSIGNAL turns a caller that has gone into an error return; otherwise SIGPIPE would end
    // the test program. A short send needs no offset into the chunk, as its bytes are all alike.
    const ssize_t put = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
    // The socket's buffer is full: wait up to a second for room, then try again. Other errors end
    // the flood, as when the caller has hung up.
    if (put < 0 && errno == EAGAIN) {
      pollfd one{fd, POLLOUT, 0};
      poll(&one, 1, 1000);
      continue;
    }
    if (put <= 0) return;
    sent += put;
  }
}

TEST(RealBoards, AFloodOfOneEndlessLineEndsAtTheTimeOutInBoundedMemory) {
  test::TempDir work;
  std::ofstream(work.File("FLOOD.SCR"), std::ios::binary)
      << "timeout 1 failed\r\nwaitfor \"o?\"\r\nsend \"Y |\"\r\nwaitfor \"ame\"\r\nstop\r\n"
         "failed:\r\n";
  // 500 MB take this machine about two seconds; the time-out comes first.
  OwnBoard board(call::Address::Framing::kTelnet,
                 [](int fd, call::Connection& connection) { Flood(fd, connection, 500'000'000); });
  const Watched call =
      Watch({LOGWRIGHT_BINARY, "--call", board.Address(), work.File("FLOOD.SCR")}, nullptr);
  EXPECT_EQ(call.status, 1) << call.output;
  EXPECT_GE(call.took, 1s);
  EXPECT_LT(call.took, 2500ms);
  // The limit is 32 MiB, while the line may grow to 500 MB, about fifteen times as much, so a
  // caller that kept the whole line would go over it.
  EXPECT_LT(call.maxKiB, 32 * 1024) << "KiB at most";
  EXPECT_NE(
      call.output.find("verdict: fails at line 4 after 00:01: waited 1 s for \"ame\" while the "
                       "board was showing \"...xxx"),
      std::string::npos)
      << call.output;
  EXPECT_NE(call.output.find("more bytes of the line above)"), std::string::npos);
  std::cout << "flood: " << call.maxKiB << " KiB at most, "
            << std::chrono::duration<double>(call.took).count() << " s\n";
}

// The signal has to be what ends this call. The script's time-out is 60 s, and at 500 MB in two
// seconds the 50 GB would last about 200 s.
TEST(RealBoards, SigtermInTheMiddleOfAFloodEndsTheCallWithinASecond) {
  test::TempDir work;
  std::ofstream(work.File("FLOOD.SCR"), std::ios::binary)
      << "timeout 60 failed\r\nwaitfor \"o?\"\r\nsend \"Y |\"\r\nwaitfor \"ame\"\r\nstop\r\n"
         "failed:\r\n";
  OwnBoard board(call::Address::Framing::kTelnet, [](int fd, call::Connection& connection) {
    Flood(fd, connection, 50'000'000'000);
  });
  std::optional<std::chrono::steady_clock::duration> signalled;
  std::string beforeSignal;
  const Watched call =
      Watch({LOGWRIGHT_BINARY, "--call", board.Address(), work.File("FLOOD.SCR")},
            [&](pid_t pid, std::chrono::steady_clock::duration since, const std::string& soFar) {
              // `during` runs many times, so the optional makes sure that one signal is sent.
              // `since` counts from the same start as `took`, so their difference below is the
              // time the caller needed to end.
              if (!signalled && since >= 1500ms) {
                kill(pid, SIGTERM);
                signalled = since;
                beforeSignal = soFar;
              }
            });
  // This must stop the test if the call ended before 1.5 s, because `signalled` is dereferenced
  // below.
  ASSERT_TRUE(signalled);
  // The transcript came line by line into the pipe as the call went.
  EXPECT_NE(beforeSignal.find("line 4   waits for \"ame\"\n"), std::string::npos) << beforeSignal;
  // For SIGTERM, 15, this is 143.
  EXPECT_EQ(call.status, 128 + SIGTERM) << call.output;
  EXPECT_LT(call.took - *signalled, 1s);
  EXPECT_LT(call.maxKiB, 32 * 1024) << "KiB at most";
  EXPECT_NE(call.output.find("(SIGTERM: the caller hangs up)"), std::string::npos) << call.output;
  EXPECT_NE(call.output.find("verdict: fails at line 4 "), std::string::npos) << call.output;
}

}  // namespace
}  // namespace lw::e2e
