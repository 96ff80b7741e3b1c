#include "terminal/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace lw {

namespace {

// What the handler needs. A signal handler can reach nothing but statics, so
// this is the one piece of process-wide state; only SignalPipe sets it.
struct HandlerState {
  std::atomic<int> writeFd{-1};
  std::atomic<int> endingsSeen{0};
  std::atomic<bool> haveEmergency{false};
  termios modes{};
  std::array<char, 256> bytes{};
  size_t length = 0;
};
constinit HandlerState handlerState;

void Record(int signal) {
  int savedErrno = errno;
  if (SignalPipe::Ends(signal) && handlerState.endingsSeen.fetch_add(1) >= 1 &&
      handlerState.haveEmergency.load()) {
    // Only async-signal-safe calls from here on. The signal is blocked while
    // this handler runs, so with the default action back it ends the process
    // the moment the handler returns.
    ssize_t ignored = write(STDOUT_FILENO, handlerState.bytes.data(), handlerState.length);
    (void)ignored;
    tcsetattr(STDIN_FILENO, TCSANOW, &handlerState.modes);
    ::signal(signal, SIG_DFL);
    raise(signal);
  } else {
    auto byte = static_cast<unsigned char>(signal);
    ssize_t ignored = write(handlerState.writeFd.load(), &byte, 1);
    (void)ignored;
  }
  errno = savedErrno;
}

void Unblock(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

bool SignalPipe::Ends(int signal) {
  return signal == SIGINT || signal == SIGQUIT || signal == SIGTERM || signal == SIGHUP;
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
  for (size_t i = 0; i < kSignals.size(); ++i) {
    sigaction(kSignals[i], nullptr, &previous_[i]);
    // What the caller has us ignore (nohup, a background job) stays ignored.
    bool mayIgnore = Ends(kSignals[i]) || kSignals[i] == SIGTSTP;
    if (mayIgnore && previous_[i].sa_handler == SIG_IGN) continue;
    Install(kSignals[i]);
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
  action.sa_handler = Record;
  sigemptyset(&action.sa_mask);
  // Restarted calls keep a file write from failing halfway because of a resize.
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

void SignalPipe::Uninstall() {
  if (!installed_) return;
  installed_ = false;
  handlerState.haveEmergency = false;
  for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
}

std::vector<int> SignalPipe::Take() {
  std::vector<int> signals;
  unsigned char buffer[64];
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
  _exit(128 + signal);
}

}  // namespace lw
