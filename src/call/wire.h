#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "call/address.h"
#include "run/line.h"

// What the live line stands on: a clock and a wire to the board, bytes in
// and out. On a real call they are the steady clock and a socket; in a test
// a virtual clock and a board of the test's own, so that a call of many
// minutes runs in milliseconds.
namespace lw::call {

using run::Micros;

// The call could not be made at all.
class NoConnection : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Wire {
 public:
  enum class Woke { kData, kClosed, kWake, kTime };
  virtual ~Wire() = default;
  // Waits until `until` on the line's clock for something: data, the peer
  // closing, a wake-up (a signal). Data that has come and was not taken
  // wakes it at once.
  virtual Woke Wait(Micros until) = 0;
  // The board's data that has come, telnet undone, as it came.
  virtual std::string TakeData() = 0;
  // Data for the board, telnet done on it (0xFF doubled, CR NUL).
  virtual void Send(std::string_view data) = 0;
  virtual bool Open() const = 0;
  virtual bool PeerClosed() const = 0;
  virtual void Close() = 0;
  // Whether anything that came was telnet's own: a command, or a byte
  // that telnet changes on its way in (0xFF doubled, CR NUL).
  virtual bool TelnetSeen() const = 0;
  // A descriptor that is readable when data has come, to watch beside other
  // input (a caller's keys); -1 for a wire that has none.
  virtual int Fd() const { return -1; }
};

class Edge {
 public:
  virtual ~Edge() = default;
  // The time since the call began.
  virtual Micros Now() const = 0;
  // A wire to the board at `address`; throws NoConnection.
  virtual std::unique_ptr<Wire> Dial(const Address& address) = 0;
};

}  // namespace lw::call
