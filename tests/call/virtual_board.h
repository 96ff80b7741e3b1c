#pragma once

// The live line on a virtual clock: an edge whose wire reaches a board of
// the test's own, in memory, so that a call of minutes runs in milliseconds.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "board/board.h"
#include "call/transfer.h"
#include "call/wire.h"

namespace lw::call::test {

// The board's side of the wire: it hears what the caller sends and says what it sends
// by a time, on the call's clock.
class BoardSide {
 public:
  virtual ~BoardSide() = default;
  virtual void Hear(std::string_view data, Micros now) = 0;
  virtual std::string Say(Micros now) = 0;
  // When it next sends or moves by itself.
  virtual Micros NextDue() const = 0;
  virtual bool HungUp() const = 0;
};

// Data as a telnet board sends it outside binary: 0xFF doubled, CR NUL.
std::string TelnetEncoded(std::string_view data);

class VirtualEdge : public Edge {
 public:
  // `telnet`: whether the line decodes telnet, as a call to a telnet
  // address does; the board's bytes go as they are otherwise.
  explicit VirtualEdge(BoardSide& peer, bool telnet = true) : peer_(peer), telnet_(telnet) {}
  Micros Now() const override { return now_; }
  std::unique_ptr<Wire> Dial(const Address& address) override;
  // Every byte the caller sent.
  const std::string& Sent() const { return sent_; }

 private:
  friend class VirtualWire;
  BoardSide& peer_;
  bool telnet_;
  Micros now_{0};
  std::string sent_;
};

// The modelled board as a telnet board serves it: its text and echo as
// bytes, its files sent by a real sender.
class ModelledPeer : public BoardSide {
 public:
  explicit ModelledPeer(board::Traits traits);
  void Hear(std::string_view data, Micros now) override;
  std::string Say(Micros now) override;
  Micros NextDue() const override;
  bool HungUp() const override { return !board_.Carrier(); }
  const board::Board& Board() const { return board_; }

 private:
  void TakeLines(Micros now);
  std::string Shown(Micros now);
  void EndSender();
  board::Board board_;
  std::string typed_;
  std::unique_ptr<Transfer> sender_;
};

// A peer told by a function: what it answers to each thing heard, and what
// it sends meanwhile, as the test writes it.
class ScriptedPeer : public BoardSide {
 public:
  // `answer(heard, now)` gets all the caller sent since the last answer; it
  // returns what the board sends back (at once).
  using Answer = std::function<std::string(ScriptedPeer& self, std::string& heard, Micros now)>;
  explicit ScriptedPeer(Answer answer) : answer_(std::move(answer)) {}
  void Hear(std::string_view data, Micros now) override;
  std::string Say(Micros now) override;
  Micros NextDue() const override { return out_.empty() ? Micros::max() : Micros(0); }
  bool HungUp() const override { return hungUp_ && out_.empty(); }
  void HangUp() { hungUp_ = true; }
  // Sends text at once, unasked.
  void Put(std::string text) { out_ += std::move(text); }

 private:
  Answer answer_;
  std::string heard_;
  std::string out_;
  bool hungUp_ = false;
};

}  // namespace lw::call::test
