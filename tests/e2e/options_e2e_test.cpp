// The command line of the built program: each option, an unknown one and a
// stray argument, with the stream each answer goes to and the exit status;
// and what the printing modes do when their output cannot be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e/tmux_run.h"
#include "support/temp_dir.h"

namespace lw::e2e {
namespace {

// Runs the built program with one argument list after another and compares exit status, standard
// output and standard error with the expected text. The ordinary cases go through RunCommand.
// RunWithOutput forks by hand instead, because those runs need a standard output that fails in a
// chosen way, and it returns an Ended that tells an exit from a death by signal. The tests share
// no state: each script they feed in is written to a temporary directory of its own.
constexpr std::string_view kUsageStart = "Usage: logwright\n";

TEST(OptionsE2e, EachOptionAnswersOnItsStreamWithItsStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // the start of standard output ("" for nothing)
    std::string err;  // the start of standard error
    bool usageOnErr;
  };
  // The hint follows errors in the arguments themselves. The two missing-file cases expect the
  // error line without it.
  const std::string kTry = "Try 'logwright --help'.\n";
  const Case cases[] = {
      {{"--help"}, 0, std::string(kUsageStart), "", false},
      {{"-h"}, 0, std::string(kUsageStart), "", false},
      {{"--version"}, 0, "logwright 3.00\n", "", false},
      {{"-V"}, 0, "logwright 3.00\n", "", false},
      {{"--bogus"}, 2, "", "logwright: unknown option '--bogus'\n" + kTry, false},
      {{"stray"}, 2, "", "logwright: unexpected argument 'stray'\n" + kTry, false},
      {{"--all-boards"}, 2, "", "logwright: --all-boards goes with --dry-run\n" + kTry, false},
      {{"--show-password"},
       2,
       "",
       "logwright: --show-password goes with --dry-run or --call\n" + kTry,
       false},
      {{"--dry-run"},
       2,
       "",
       "logwright: --dry-run needs a script file (FILE.SCR, or - for standard input)\n" + kTry,
       false},
      {{"--dry-run", "NONE.SCR", "more"},
       2,
       "",
       "logwright: unexpected argument 'more'\n" + kTry,
       false},
      {{"--dry-run", "/nonexistent/NONE.SCR"},
       2,
       "",
       "logwright: /nonexistent/NONE.SCR: no such file\n",
       false},
      {{"/nonexistent/NONE.SCR", "--dry-run", "--all-boards"},
       2,
       "",
       "logwright: /nonexistent/NONE.SCR: no such file\n",
       false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {LOGWRIGHT_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args.front());
    CommandResult result = RunCommand(argv);
    EXPECT_EQ(result.status, c.status);
    // An empty `out` demands that nothing at all was printed. Otherwise only the start is
    // compared, so the help text may grow without touching the table.
    if (c.out.empty()) {
      EXPECT_EQ(result.output, "");
    } else {
      EXPECT_EQ(result.output.substr(0, c.out.size()), c.out) << result.output;
    }
    // Standard error is compared whole, so an extra line there fails the case.
    EXPECT_EQ(result.errors, c.err);
    EXPECT_EQ(result.errors.find(kUsageStart) != std::string::npos, c.usageOnErr) << result.errors;
  }
}

TEST(OptionsE2e, TheHelpNamesEveryOption) {
  CommandResult help = RunCommand({LOGWRIGHT_BINARY, "--help"});
  for (const char* option : {"--dry-run FILE.SCR", "--board TRAIT=VALUE", "--all-boards",
                             "--show-password", "--help", "--version"}) {
    // The needles with a value, such as "--board TRAIT=VALUE", also pin how the help spells the
    // operand.
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  }
  CommandResult unknown = RunCommand({LOGWRIGHT_BINARY, "--bogus"});
  EXPECT_NE(unknown.errors.find("'--bogus'"), std::string::npos) << unknown.errors;
}

// Where standard output goes in the runs below.
enum class Output { kFullDisk, kClosed, kReaderGone };

struct Ended {
  // While this is false, `status` stays -1, which no exit status can equal.
  bool exited = false;  // false: ended by a signal
  int status = -1;
  std::string errors;
};

// Runs the program with standard output as `output` and collects standard
// error. SIGPIPE is put back to its default first, so that a program that
// does not guard itself against it dies of it here as it would in a shell.
Ended RunWithOutput(const std::vector<std::string>& argv, Output output) {
  int err[2];
  int out[2] = {-1, -1};
  if (pipe(err) != 0) throw std::runtime_error("pipe failed");
  if (output == Output::kReaderGone) {
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    // With the read end closed before the fork, neither process holds one, so the program's first
    // write to the pipe fails with EPIPE or raises SIGPIPE.
    close(out[0]);
  }
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    signal(SIGPIPE, SIG_DFL);
    // Standard error is moved to its pipe before standard output is touched, so the program's
    // complaint still gets through when output is broken.
    dup2(err[1], STDERR_FILENO);
    close(err[0]);
    close(err[1]);
    if (output == Output::kFullDisk) {
      // Every write to /dev/full fails with ENOSPC, as on a full disk.
      int full = open("/dev/full", O_WRONLY);
      dup2(full, STDOUT_FILENO);
      close(full);
    } else if (output == Output::kClosed) {
      close(STDOUT_FILENO);
    } else {
      dup2(out[1], STDOUT_FILENO);
      close(out[1]);
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    // execv needs the argument array to end with a null pointer.
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process, and 127 cannot pass for the expected status 2.
    _exit(127);
  }
  // The parent's copy of the write end must go, or the read loop below would never see end of
  // file.
  close(err[1]);
  if (out[1] >= 0) close(out[1]);
  Ended ended;
  char buffer[4096];
  // Reading to the end before waitpid keeps the child from blocking on a full pipe while the
  // parent waits for it.
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) {
    ended.errors.append(buffer, static_cast<size_t>(n));
  }
  close(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ended.exited = WIFEXITED(status);
  ended.status = ended.exited ? WEXITSTATUS(status) : -1;
  return ended;
}

TEST(OptionsE2e, MinusReadsTheScriptFromStandardInput) {
  test::TempDir dir;
  {
    // The inner block closes the stream, so the script is on disk before the program starts.
    // Binary mode keeps each CR LF as written.
    std::ofstream script(dir.path() / "S.SCR", std::ios::binary);
    script << "waitfor \"o?\"\r\nsend \"N |\"\r\nstop\r\n";
  }
  // Standard input from the file itself, and from a pipe.
  for (const char* shell :
       {"exec \"$0\" --dry-run - < \"$1\"", "cat \"$1\" | \"$0\" --dry-run -"}) {
    // After `sh -c` and its command text, the next argument becomes $0, here the program, and the
    // one after it $1, the script's path.
    CommandResult played = RunCommand({"sh", "-c", shell, LOGWRIGHT_BINARY, dir.File("S.SCR")});
    EXPECT_EQ(played.status, 0) << shell << played.errors;
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(played.output.rfind("Dry run of (standard input) on a modelled board", 0), 0u)
        << played.output;
  }
  CommandResult empty =
      RunCommand({"sh", "-c", "exec \"$0\" --dry-run - < /dev/null", LOGWRIGHT_BINARY});
  EXPECT_EQ(empty.status, 2);
  EXPECT_EQ(empty.errors, "logwright: (standard input): no statements: not a script\n");
}

TEST(OptionsE2e, OutputThatCannotBeWrittenIsStatusTwoWithOneLine) {
  test::TempDir dir;
  {
    std::ofstream script(dir.path() / "S.SCR", std::ios::binary);
    script << "waitfor \"o?\"\r\nsend \"N |\"\r\nstop\r\n";
  }
  const std::string file = dir.File("S.SCR");
  struct Case {
    Output output;
    std::string why;
  };
  // These are the system's own texts for ENOSPC, EBADF and EPIPE, in that order.
  const Case outputs[] = {{Output::kFullDisk, "No space left on device"},
                          {Output::kClosed, "Bad file descriptor"},
                          {Output::kReaderGone, "Broken pipe"}};
  const std::vector<std::vector<std::string>> commands = {
      {LOGWRIGHT_BINARY, "--dry-run", file},
      {LOGWRIGHT_BINARY, "--dry-run", file, "--all-boards"},
      {LOGWRIGHT_BINARY, "--help"},
      {LOGWRIGHT_BINARY, "--version"},
  };
  for (const Case& c : outputs) {
    for (const std::vector<std::string>& command : commands) {
      SCOPED_TRACE(command[1] + " " + command.back() + ": " + c.why);
      Ended ended = RunWithOutput(command, c.output);
      // Fails if SIGPIPE killed the program instead of the write returning an error.
      EXPECT_TRUE(ended.exited) << "ended by a signal";
      EXPECT_EQ(ended.status, 2);
      EXPECT_EQ(ended.errors, "logwright: cannot write to standard output: " + c.why + "\n");
    }
  }
}

}  // namespace
}  // namespace lw::e2e
