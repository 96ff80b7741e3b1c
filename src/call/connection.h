#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "call/address.h"
#include "call/telnet_codec.h"
#include "call/wire.h"

// One connection over TCP: a socket and its telnet codec, or the bytes as
// they are on a raw port. Reading waits on the socket and on a wake-up
// descriptor (the signals' pipe), so a signal ends any wait at once.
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
  Connection(int fd, TelnetCodec::Side side, int wakeFd,
             Address::Framing framing = Address::Framing::kTelnet);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  using Woke = Wire::Woke;
  // One wait reads at most this much, so that a board that sends without
  // end still lets the call look at its clock and its signals.
  static constexpr size_t kReadMost = 64 * 1024;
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
  const TelnetCodec& Codec() const { return codec_; }

 private:
  void ReadSome();
  void Take(std::string_view wire);
  void Flush();

  int fd_;
  int wakeFd_;
  Address::Framing framing_;
  TelnetCodec codec_;
  bool peerClosed_ = false;
  std::string data_;
  std::string unsent_;
};

// The real call's edge: the steady clock from the moment it is made, and
// sockets that give up on a signal.
class SocketEdge : public Edge {
 public:
  SocketEdge(std::chrono::milliseconds connectTimeout, int wakeFd);
  Micros Now() const override;
  std::unique_ptr<Wire> Dial(const Address& address) override;

 private:
  std::chrono::milliseconds connectTimeout_;
  int wakeFd_;
  Clock::time_point start_;
};

}  // namespace lw::call
