#include "terminal/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace lw {

namespace {

// Room for the bytes that put the terminal back in an emergency.
constexpr size_t kRestoreRoom = 256;
// A write the terminal does not take is tried this often, waiting this long
// (in milliseconds) for room each time: a tenth of a second in all.
constexpr int kWriteTries = 10;
constexpr int kWriteWaitMs = 10;
// Signals taken from the pipe at one read.
constexpr size_t kSignalsPerRead = 64;
// The kernel's first real-time signal; the C library keeps the first few.
constexpr int kFirstRealTimeSignal = 32;
// A process that dies by a signal ends, as the shell tells it, with 128 and
// the signal's number.
constexpr int kDiedBySignal = 128;

// What the handlers need. A signal handler can reach nothing but statics, so
// this is the one piece of process-wide state; only SignalPipe sets it.
struct HandlerState {
  std::atomic<int> writeFd{-1};
  std::atomic<int> endingsSeen{0};
  std::atomic<int> firstEnding{0};
  std::atomic<bool> haveEmergency{false};
  std::atomic<bool> haveWatchdog{false};
  timer_t watchdog{};
  termios modes{};
  std::array<char, kRestoreRoom> bytes{};
  size_t length = 0;
};
constinit HandlerState handlerState;

void Unblock(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// Only async-signal-safe calls from here to the end of the handlers.

// A terminal that takes nothing (its output stopped, its window frozen) may
// hold a write for ever; this one gives it a few moments, then drops what the
// terminal has not taken yet to make room for the rest.
void WriteBounded(const char* data, size_t length) {
  int flags = fcntl(STDOUT_FILENO, F_GETFL);
  if (flags != -1) fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
  size_t done = 0;
  for (int tries = 0; done < length && tries < kWriteTries; ++tries) {
    ssize_t n = write(STDOUT_FILENO, data + done, length - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    poll(&out, 1, kWriteWaitMs);
  }
  if (done < length) {
    tcflush(STDOUT_FILENO, TCOFLUSH);
    ssize_t ignored = write(STDOUT_FILENO, data + done, length - done);
    (void)ignored;
  }
  if (flags != -1) fcntl(STDOUT_FILENO, F_SETFL, flags);
}

[[noreturn]] void EmergencyEnd(int signal) {
  if (handlerState.haveEmergency.load()) {
    SignalPipe::LetOutputFlow();
    WriteBounded(handlerState.bytes.data(), handlerState.length);
    tcsetattr(STDIN_FILENO, TCSANOW, &handlerState.modes);
  }
  SignalPipe::DieBy(signal);
}

void StartWatchdog() {
  static_assert(SignalPipe::kEndingGrace < std::chrono::seconds(1),
                "an ending signal ends the program within a second");
  if (!handlerState.haveWatchdog.load()) return;
  itimerspec when{};
  when.it_value.tv_nsec =
      std::chrono::duration_cast<std::chrono::nanoseconds>(SignalPipe::kEndingGrace).count();
  timer_settime(handlerState.watchdog, 0, &when, nullptr);
}

// A fault stops the program where it cannot go on: back to the faulting
// instruction would only fault again.
bool IsFault(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE ||
         signal == SIGABRT || signal == SIGTRAP || signal == SIGSYS;
}

// The watchdog's timer carries the handler state's address, and only the
// kernel's timers send SI_TIMER: a SIGALRM from anyone else is a signal like
// the rest.
bool FromWatchdog(int signal, const siginfo_t* info) {
  return signal == SIGALRM && info != nullptr && info->si_code == SI_TIMER &&
         info->si_value.sival_ptr == &handlerState;
}

// The file layer writes past a file-size limit as onto a full disk; the
// kernel then sends the process SIGXFSZ in its own name. One from anyone
// else ends the program like any other.
bool OwnFileSizeLimit(int signal, const siginfo_t* info) {
  return signal == SIGXFSZ && info != nullptr && info->si_code == SI_USER &&
         info->si_pid == getpid();
}

void Record(int signal, siginfo_t* info, void* /*context*/) {
  int savedErrno = errno;
  if (FromWatchdog(signal, info)) {
    int first = handlerState.firstEnding.load();
    if (first != 0) EmergencyEnd(first);
    return;
  }
  if (OwnFileSizeLimit(signal, info)) return;
  if (IsFault(signal)) EmergencyEnd(signal);
  if (SignalPipe::Ends(signal)) {
    int seen = handlerState.endingsSeen.fetch_add(1);
    if (seen >= 1 && handlerState.haveEmergency.load()) EmergencyEnd(signal);
    if (seen == 0) {
      handlerState.firstEnding = signal;
      StartWatchdog();
    }
  }
  auto byte = static_cast<unsigned char>(signal);
  ssize_t ignored = write(handlerState.writeFd.load(), &byte, 1);
  (void)ignored;
  errno = savedErrno;
}

// Every signal this object answers: those that end the process by default,
// Ctrl-Z, its SIGCONT, and resizes. SIGKILL and SIGSTOP cannot be answered;
// SIGCHLD, SIGURG, SIGTTIN and SIGTTOU neither end nor concern the program.
std::vector<int> AnsweredSignals() {
  std::vector<int> signals = {SIGWINCH, SIGTSTP, SIGCONT};
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (SignalPipe::Ends(signal)) signals.push_back(signal);
  }
  return signals;
}

}  // namespace

void SignalPipe::LetOutputFlow() {
  // The terminal driver lets output stopped by Ctrl-S go on when flow
  // control is switched off; switching it back on later does not stop it
  // again. TCOON undoes a stop by tcflow.
  termios modes{};
  if (tcgetattr(STDOUT_FILENO, &modes) == 0 && (modes.c_iflag & IXON) != 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(STDOUT_FILENO, TCSANOW, &modes);
  }
  tcflow(STDOUT_FILENO, TCOON);
}

bool SignalPipe::Ends(int signal) {
  switch (signal) {
    case SIGKILL:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGCONT:
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
      return false;
    default:
      // The real-time signals between the two ranges are the C library's own.
      return signal >= 1 &&
             (signal < kFirstRealTimeSignal || (signal >= SIGRTMIN && signal <= SIGRTMAX));
  }
}

SignalPipe::SignalPipe() {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  readFd_ = fds[0];
  writeFd_ = fds[1];
  for (int fd : fds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  handlerState.writeFd = writeFd_;
  handlerState.endingsSeen = 0;
  handlerState.firstEnding = 0;
  sigevent alarm{};
  alarm.sigev_notify = SIGEV_SIGNAL;
  alarm.sigev_signo = SIGALRM;
  alarm.sigev_value.sival_ptr = &handlerState;
  handlerState.haveWatchdog = timer_create(CLOCK_MONOTONIC, &alarm, &handlerState.watchdog) == 0;
  for (int signal : AnsweredSignals()) {
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) != 0) continue;
    previous_.emplace_back(signal, before);
    // What the caller has us ignore (nohup, a background job) stays ignored;
    // but the watchdog needs its alarm, and the file layer itself ignores
    // SIGXFSZ, which must not keep an outside one from ending the program.
    bool ours = signal == SIGALRM || signal == SIGXFSZ;
    bool mayIgnore = (Ends(signal) && !ours) || signal == SIGTSTP;
    if (mayIgnore && before.sa_handler == SIG_IGN) continue;
    Install(signal);
  }
  installed_ = true;
}

SignalPipe::~SignalPipe() {
  Uninstall();
  close(readFd_);
  close(writeFd_);
}

void SignalPipe::Install(int signal) {
  struct sigaction action {};
  action.sa_sigaction = Record;
  sigemptyset(&action.sa_mask);
  // Restarted calls keep a file write from failing halfway because of a resize.
  action.sa_flags = SA_RESTART | SA_SIGINFO;
  sigaction(signal, &action, nullptr);
}

void SignalPipe::Uninstall() {
  if (!installed_) return;
  installed_ = false;
  handlerState.haveEmergency = false;
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  if (handlerState.haveWatchdog.exchange(false)) {
    timer_delete(handlerState.watchdog);
    // Ignoring drops a watchdog signal already on its way, which the
    // default action would otherwise turn into the end of the process.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGALRM, &ignore, nullptr);
  }
  for (const auto& [signal, before] : previous_) sigaction(signal, &before, nullptr);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

std::vector<int> SignalPipe::Take() {
  std::vector<int> signals;
  unsigned char buffer[kSignalsPerRead];
  ssize_t n;
  while ((n = read(readFd_, buffer, sizeof buffer)) > 0)
    signals.insert(signals.end(), buffer, buffer + n);
  return signals;
}

void SignalPipe::SetEmergencyRestore(const termios& modes, std::string_view bytes) {
  handlerState.haveEmergency = false;
  handlerState.modes = modes;
  handlerState.length = std::min(bytes.size(), handlerState.bytes.size());
  std::copy_n(bytes.begin(), handlerState.length, handlerState.bytes.begin());
  handlerState.haveEmergency = true;
}

void SignalPipe::StopHere() {
  ::signal(SIGTSTP, SIG_DFL);
  Unblock(SIGTSTP);
  raise(SIGTSTP);
  if (installed_) Install(SIGTSTP);
}

void SignalPipe::DieBy(int signal) {
  ::signal(signal, SIG_DFL);
  Unblock(signal);
  raise(signal);
  _exit(kDiedBySignal + signal);
}

}  // namespace lw
