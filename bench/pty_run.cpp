// Runs a command in an 80 x 25 pseudo-terminal in the current directory:
// waits for the title screen, types the worked example's keys and reads the
// screen until the command ends. Exits with the command's status and says on
// standard error how much memory the command took at its peak.
//
//   logwright_pty_run /usr/bin/time -v -o report.txt build/logwright
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "pty_session.h"
#include "support/worked_example.h"

int main(int argc, char** argv) {
  using std::chrono::seconds;
  if (argc < 2) {
    std::fprintf(stderr, "usage: logwright_pty_run COMMAND [ARGUMENT...]\n");
    return 2;
  }
  std::vector<std::string> command(argv + 1, argv + argc);
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr) return 2;

  lw::bench::PtySession pty(command, here);
  if (!pty.WaitForText("Hit a Key.", 0, seconds(30))) {
    std::fprintf(stderr, "logwright_pty_run: the title screen did not come\n");
    return 1;
  }
  pty.Send(lw::test::kWorkedExampleKeys);
  if (!pty.ReadToEnd(seconds(90))) {
    std::fprintf(stderr, "logwright_pty_run: the program did not end\n");
    return 1;
  }
  rusage usage{};
  int status = pty.Finish(usage);
  std::fprintf(stderr, "logwright_pty_run: status %d, peak resident memory %ld kB\n", status,
               usage.ru_maxrss);
  return status;
}
