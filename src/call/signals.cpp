/*
 * Turns signals into a flag to poll and a pipe byte that can wake a waiting poll. The handler has
 * only file-wide state to work with, so one SignalWatch can be active at a time. The constructor
 * resets that state before installing the handler.
 */
#include "call/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace lw::call {

namespace {

volatile std::sig_atomic_t caught = 0;
volatile int wakeFd = -1;

extern "C" void OnSignal(int signal) {
  // The first signal is kept; later ones only write another byte.
  if (caught == 0) caught = signal;
  const char byte = 1;
  if (wakeFd >= 0) {
    const ssize_t ignored = write(wakeFd, &byte, 1);
    (void)ignored;
  }
}

}  // namespace

SignalWatch::SignalWatch(std::initializer_list<int> signals) : signals_(signals) {
  // Non-blocking, so a full pipe cannot stall the handler.
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
  caught = 0;
  wakeFd = pipe_[1];
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : signals_) sigaction(signal, &action, nullptr);
  // A peer that drops the line must not end the program by SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
}

SignalWatch::~SignalWatch() {
  // Default handling returns before the pipe closes, lest the handler write to a closed
  // descriptor.
  for (int signal : signals_) std::signal(signal, SIG_DFL);
  wakeFd = -1;
  if (pipe_[0] >= 0) close(pipe_[0]);
  if (pipe_[1] >= 0) close(pipe_[1]);
}

int SignalWatch::Caught() const {
  return caught;
}

std::string SignalWatch::Name(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "signal " + std::to_string(signal);
  }
}

}  // namespace lw::call
