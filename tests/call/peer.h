#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "call/transfer.h"

// Another program as the other side of a transfer: lrzsz's sx, sb, rx and
// rb talk on their standard input and output, here one end of a socket pair.
namespace lw::call::test {

// The program's path, or empty when it is not installed.
std::string FindProgram(const std::string& name);

class Peer {
 public:
  // Runs `argv` in `dir` with its standard input and output on a socket and
  // its standard error into `dir`/../NAME.err.
  Peer(const std::vector<std::string>& argv, const std::filesystem::path& dir);
  // The same on `socket`, an end of a pair whose other end another program
  // has: fd() is then -1.
  Peer(const std::vector<std::string>& argv, const std::filesystem::path& dir, int socket);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  int fd() const { return fd_; }
  // Waits up to `limit` for the program to end; its exit status, or -1 when
  // it had to be killed.
  int Wait(std::chrono::seconds limit);
  std::string Errors() const;

 private:
  void Run(const std::vector<std::string>& argv, const std::filesystem::path& dir, int socket);
  pid_t pid_ = -1;
  int fd_ = -1;
  std::filesystem::path errors_;
};

// Changes the bytes that carry blocks on their way, as a bad line would:
// line noise before anything else, one block dropped, one byte of another
// corrupted (counting blocks as they pass, retransmissions too, from 1).
class BlockRelay {
 public:
  BlockRelay(std::string noise, int dropBlock, int corruptBlock)
      : noise_(std::move(noise)), drop_(dropBlock), corrupt_(corruptBlock) {}
  std::string Pass(std::string_view bytes);
  int Dropped() const { return dropped_; }
  int Corrupted() const { return corrupted_; }

 private:
  std::string noise_;
  int drop_;
  int corrupt_;
  std::string buffer_;
  int blocks_ = 0;
  int dropped_ = 0;
  int corrupted_ = 0;
};

struct Pumped {
  bool finished = false;  // the transfer ended before the time limit
  std::chrono::duration<double> took{0};
};

// Runs `transfer` on the real clock against the program on `fd` until it
// ends or `limit` passes. `fromPeer` and `toPeer`, when given, stand between
// the two.
Pumped Pump(Transfer& transfer, int fd, std::chrono::seconds limit, BlockRelay* fromPeer = nullptr,
            BlockRelay* toPeer = nullptr);

// The byte at `at` with its bits turned over.
std::string Flipped(std::string bytes, std::size_t at);

}  // namespace lw::call::test
