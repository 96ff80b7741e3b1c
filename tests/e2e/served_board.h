#pragma once
// `logwright --serve-board` as a process of the tests' own, for the
// end-to-end runs and the benchmarks.
#include <sys/types.h>

#include <string>
#include <vector>

namespace lw::e2e {

// A loopback port that was free a moment ago.
int FreePort();

// `logwright --serve-board` on a free loopback port, up once it says so;
// SIGTERM ends it with the object.
class ServedBoard {
 public:
  struct Setting {
    std::vector<std::string> boardOptions;
    // The most file descriptors it may hold (RLIMIT_NOFILE); 0: as the tests have it.
    long mostDescriptors = 0;
  };
  explicit ServedBoard(std::vector<std::string> boardOptions = {})
      : ServedBoard(Setting{std::move(boardOptions)}) {}
  explicit ServedBoard(Setting setting);
  ~ServedBoard() { Stop(); }
  ServedBoard(const ServedBoard&) = delete;
  ServedBoard& operator=(const ServedBoard&) = delete;
  // The exit status after SIGTERM.
  int Stop();
  int Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  // What it printed on standard output when it came up.
  const std::string& Said() const { return said_; }
  // What it has written on standard error so far (its log).
  std::string Logged();
  pid_t Pid() const { return pid_; }

 private:
  int port_;
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string logged_;
  int status_ = -1;
  std::string said_;
};

}  // namespace lw::e2e
