/*
 * Runs the program as a child process with its output and errors on pipes. The constructor forks
 * and waits for a first line of output, Logged gathers the errors so far, and Stop ends the child
 * and keeps its status. Stop sets the pid and error descriptor to -1, so later calls return what
 * was kept.
 */
#include "e2e/served_board.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "support/loopback.h"

namespace lw::e2e {

int FreePort() {
  int port = 0;
  close(test::ListenOnLoopback(port));
  return port;
}

ServedBoard::ServedBoard(Setting setting) : port_(FreePort()) {
  int out[2];
  int err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // The copies on 1 and 2 remain, so the pipes reach their end when the child exits.
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    if (setting.mostDescriptors > 0) {
      const rlimit limit{static_cast<rlim_t>(setting.mostDescriptors),
                         static_cast<rlim_t>(setting.mostDescriptors)};
      setrlimit(RLIMIT_NOFILE, &limit);
    }
    std::vector<std::string> argv = {LOGWRIGHT_BINARY, "--serve-board", std::to_string(port_)};
    argv.insert(argv.end(), setting.boardOptions.begin(), setting.boardOptions.end());
    // These pointers reach into the strings of `argv`, which must not change before execv.
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  out_ = out[0];
  err_ = err[0];
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // A child that ends early breaks the wait through a read of 0; neither that nor the timeout
  // throws.
  while (said_.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
    pollfd one{out_, POLLIN, 0};
    if (poll(&one, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) break;
    said_.append(buffer, static_cast<size_t>(n));
  }
}

std::string ServedBoard::Logged() {
  for (;;) {
    pollfd one{err_, POLLIN, 0};
    if (err_ < 0 || poll(&one, 1, 0) <= 0) break;
    char buffer[4096];
    const ssize_t n = read(err_, buffer, sizeof buffer);
    if (n <= 0) break;
    logged_.append(buffer, static_cast<size_t>(n));
  }
  return logged_;
}

int ServedBoard::Stop() {
  if (pid_ <= 0) return status_;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  // Output written before the exit is still in the pipe, so it is drained before the close.
  Logged();
  close(out_);
  close(err_);
  err_ = -1;
  // Death by SIGTERM itself (15) gives 143.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

}  // namespace lw::e2e
