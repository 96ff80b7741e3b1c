#pragma once

#include <termios.h>

#include <chrono>
#include <csignal>
#include <string_view>
#include <utility>
#include <vector>

namespace lw {

// The signals a full-screen program must answer: every one whose default
// action ends the process (SIGINT, SIGTERM and SIGHUP, but also SIGUSR1,
// SIGPIPE, SIGALRM, SIGXCPU and the rest), Ctrl-Z and its SIGCONT, and
// resizes. Their handlers only record them in a pipe that the key wait also
// watches; the program acts on them at its next blocking point, where it can
// restore the terminal properly, and then ends by the signal that came, as
// its sender expects. A fault (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT,
// SIGTRAP, SIGSYS) cannot wait for that point: its handler puts the terminal
// back at once and ends the process by it.
//
// An ending signal must end the program even where it cannot get to that
// point, such as a write held up by a terminal whose output was stopped: the
// first one also starts a watchdog, and should the program still be there
// after kEndingGrace, the watchdog restores the terminal as the second
// ending signal would and ends the process by the first.
class SignalPipe {
 public:
  static constexpr std::chrono::milliseconds kEndingGrace{250};

  SignalPipe();
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // The end of the pipe to watch for reading.
  int fd() const { return readFd_; }
  // The signals recorded since the last call, in the order they came.
  std::vector<int> Take();

  // Should a second ending signal come before the program has acted on the
  // first (it is stuck between blocking points), the handler itself puts the
  // terminal back: it lets stopped output flow again, writes `bytes` to
  // standard output without ever waiting long for the terminal, sets `modes`
  // on standard input and ends the process.
  void SetEmergencyRestore(const termios& modes, std::string_view bytes);

  // Back to the handlers there were before.
  void Uninstall();

  // Stops the process as Ctrl-Z does; returns once it is continued.
  void StopHere();
  // Ends the process by `signal` with its default action, so that the exit
  // status tells the caller what happened.
  [[noreturn]] static void DieBy(int signal);

  // Whether `signal`'s default action ends the process.
  static bool Ends(int signal);
  // Output stopped by Ctrl-S (flow control turned on behind the program's
  // back) holds every write to the terminal; this lets it flow again, as the
  // shell had it. Safe in a signal handler.
  static void LetOutputFlow();

 private:
  void Install(int signal);

  int readFd_ = -1;
  int writeFd_ = -1;
  bool installed_ = false;
  // The handlers there were before, of each signal this object answers.
  std::vector<std::pair<int, struct sigaction>> previous_;
};

}  // namespace lw
