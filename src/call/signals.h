#pragma once

#include <initializer_list>
#include <string>
#include <vector>

// The signals that end a call or a server, caught into a pipe: the handler
// only records, and every wait of the call watches the pipe's reading end,
// so the main loop ends what it is doing at once.
namespace lw::call {

class SignalWatch {
 public:
  explicit SignalWatch(std::initializer_list<int> signals);
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Readable once a signal came.
  int Fd() const { return pipe_[0]; }
  // The first signal caught, or 0.
  int Caught() const;
  // "SIGINT"
  static std::string Name(int signal);

 private:
  int pipe_[2] = {-1, -1};
  std::vector<int> signals_;
};

}  // namespace lw::call
