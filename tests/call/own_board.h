#pragma once
// A board of the tests' own on a free loopback port: it takes one call and
// runs `serve` on the board's side of the connection, on a thread of its
// own, until the object goes.
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

#include "call/connection.h"
#include "support/loopback.h"

namespace lw::call::test {

class OwnBoard {
 public:
  // `serve` gets the call's socket too, for a board that works below telnet.
  OwnBoard(call::Address::Framing framing, std::function<void(int, Connection&)> serve) {
    listener_ = lw::test::ListenOnLoopback(port_);
    thread_ = std::thread([this, framing, serve] {
      const int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      Connection connection(fd, TelnetCodec::Side::kBoard, -1, framing);
      serve(fd, connection);
    });
  }
  explicit OwnBoard(std::function<void(Connection&)> serve)
      : OwnBoard(call::Address::Framing::kTelnet,
                 [serve](int, Connection& connection) { serve(connection); }) {}
  ~OwnBoard() {
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }
  OwnBoard(const OwnBoard&) = delete;
  OwnBoard& operator=(const OwnBoard&) = delete;

  int Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace lw::call::test
