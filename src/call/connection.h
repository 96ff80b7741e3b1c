#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "call/address.h"
#include "call/telnet_codec.h"

// One telnet connection over TCP: a socket and its telnet codec. Reading
// waits on the socket and on a wake-up descriptor (the signals' pipe), so
// a signal ends any wait at once.
namespace lw::call {

using Clock = std::chrono::steady_clock;

class Connection {
 public:
  struct Dialled {
    std::unique_ptr<Connection> connection;
    std::string why;  // when there is none: "the name was not found", ...
  };
  // Resolves the name and connects to the first address that answers, all
  // within `timeout`.
  static Dialled Dial(const Address& address, std::chrono::milliseconds timeout, int wakeFd);

  // Takes a connected socket.
  Connection(int fd, TelnetCodec::Side side, int wakeFd);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  enum class Woke { kData, kClosed, kWake, kTime };
  // Reads what has come, waiting until `until` for something: data, the
  // peer closing, the wake-up descriptor.
  Woke Wait(Clock::time_point until);
  // The plain data that has come so far.
  std::string TakeData() { return std::exchange(data_, {}); }
  bool HasData() const { return !data_.empty(); }
  // Sends plain data; returns once the socket took it all (or the line is down).
  void Send(std::string_view data);
  bool Open() const { return fd_ >= 0 && !peerClosed_; }
  bool PeerClosed() const { return peerClosed_; }
  // The socket, to watch beside other input; -1 once the line is down.
  int Fd() const { return Open() ? fd_ : -1; }
  void Close();
  TelnetCodec& Codec() { return codec_; }

 private:
  void ReadSome();
  void Flush();

  int fd_;
  int wakeFd_;
  TelnetCodec codec_;
  bool peerClosed_ = false;
  std::string data_;
  std::string unsent_;
};

}  // namespace lw::call
