/*
 * Runs a whole call in one thread on virtual time. Wait asks the peer what it has to say at the
 * edge's current time and, when nothing comes, moves that clock forward itself. Send hands bytes
 * straight to the peer's Hear, and the reply is fetched by a later Wait or TakeData through Say.
 * The modelled peer passes the caller's bytes to the board as lines, or to a file sender while one
 * exists. Wires refer to their edge, which must outlive them and which keeps the clock and the
 * sent bytes across dials.
 */
#include "call/virtual_board.h"

#include <algorithm>
#include <utility>

#include "call/protocol_letter.h"
#include "call/telnet_codec.h"

namespace lw::call::test {

// The board's bytes reach the line as a socket would hand them on: through
// the caller's telnet codec, unless the board is taken as it is.
class VirtualWire : public Wire {
 public:
  explicit VirtualWire(VirtualEdge& edge) : edge_(edge), codec_(TelnetCodec::Side::kCaller) {}

  Woke Wait(Micros until) override {
    for (;;) {
      if (!data_.empty()) return Woke::kData;
      if (closed_ || peerClosed_) return Woke::kClosed;
      data_ += Decoded(edge_.peer_.Say(edge_.now_));
      if (!data_.empty()) return Woke::kData;
      // Asked only after Say has yielded nothing, so text sent just before a hang-up still arrives
      // ahead of kClosed.
      if (edge_.peer_.HungUp()) {
        peerClosed_ = true;
        return Woke::kClosed;
      }
      if (edge_.now_ >= until) return Woke::kTime;
      // Time runs on to the board's next move or the end of the wait.
      edge_.now_ = std::max(edge_.now_ + Micros(1), std::min(edge_.peer_.NextDue(), until));
    }
  }
  std::string TakeData() override {
    if (data_.empty()) data_ = Decoded(edge_.peer_.Say(edge_.now_));
    return std::exchange(data_, {});
  }
  void Send(std::string_view data) override {
    if (!Open()) return;
    edge_.sent_ += data;
    edge_.peer_.Hear(data, edge_.now_);
  }
  bool Open() const override { return !closed_ && !peerClosed_; }
  bool PeerClosed() const override { return peerClosed_; }
  void Close() override { closed_ = true; }
  bool TelnetSeen() const override { return codec_.TelnetSeen(); }

 private:
  std::string Decoded(std::string wire) {
    if (!edge_.telnet_) return wire;
    codec_.Feed(wire);
    codec_.TakeWire();  // its answers go nowhere: the board asks nothing
    return codec_.TakeData();
  }

  VirtualEdge& edge_;
  TelnetCodec codec_;
  std::string data_;
  bool closed_ = false;
  bool peerClosed_ = false;
};

std::string TelnetEncoded(std::string_view data) {
  TelnetCodec board(TelnetCodec::Side::kBoard);
  board.Send(data);
  return board.TakeWire();
}

std::unique_ptr<Wire> VirtualEdge::Dial(const Address&) {
  return std::make_unique<VirtualWire>(*this);
}

ModelledPeer::ModelledPeer(board::Traits traits)
    : board_(std::move(traits), board::Board::Call::kAlreadyUp) {
  board_.Unpaced();
}

void ModelledPeer::EndSender() {
  // Resetting the sender below makes a second call return here, so the board hears of each file's
  // end once.
  if (!sender_ || !sender_->Finished()) return;
  board_.Delivered(sender_->Succeeded() ? board::Board::FileEnd::kWhole
                                        : board::Board::FileEnd::kNothing);
  sender_.reset();
}

void ModelledPeer::Hear(std::string_view data, Micros now) {
  EndSender();
  if (sender_) {
    sender_->Feed(data, now);
    return;
  }
  typed_ += data;
  TakeLines(now);
}

// The caller's keys line by line, as the board's keyboard hands them on;
// what follows the line that starts a transfer is the receiver's.
void ModelledPeer::TakeLines(Micros now) {
  // A line without its CR yet stays in typed_ for the next Hear: "A\rB" sends "A\r" and keeps "B".
  for (size_t end = typed_.find('\r'); end != std::string::npos && !sender_;
       end = typed_.find('\r')) {
    const std::string line = typed_.substr(0, end + 1);
    typed_.erase(0, end + 1);
    board_.Receive(now);
    board_.Send(line);
    if (std::optional<board::Board::SendRequest> request = board_.FileOffered()) {
      const Protocol protocol = ProtocolOfLetter(request->letter);
      sender_ = MakeSender(protocol, request->file, BoardFile(request->file, protocol));
      sender_->Start(now);
      if (!typed_.empty()) sender_->Feed(std::exchange(typed_, {}), now);
    }
  }
}

std::string ModelledPeer::Say(Micros now) {
  return TelnetEncoded(Shown(now));
}

std::string ModelledPeer::Shown(Micros now) {
  std::string out;
  if (sender_) {
    if (!sender_->Finished() && sender_->Deadline() <= now) sender_->Tick(now);
    // Output is taken before the finished check, so a sender's last bytes go out, followed in the
    // same string by the board's own text.
    out += sender_->TakeOutput();
    if (!sender_->Finished()) return out;
    EndSender();
  }
  while (std::optional<run::Arrival> arrival = board_.Receive(now)) {
    if (arrival->kind == run::Arrival::kText || arrival->kind == run::Arrival::kEcho) {
      out += arrival->text;
    } else if (arrival->kind == run::Arrival::kDisplay) {
      out += "\r\n" + arrival->shown + "\r\n";
    }
  }
  return out;
}

Micros ModelledPeer::NextDue() const {
  if (sender_) return sender_->Deadline();
  return board_.NextDue();
}

void ScriptedPeer::Hear(std::string_view data, Micros now) {
  heard_ += data;
  // The function gets heard_ by reference: what it does not erase is there again at the next call,
  // with the new bytes behind it. Text it Puts while running precedes the text it returns.
  out_ += answer_(*this, heard_, now);
}

std::string ScriptedPeer::Say(Micros) {
  return std::exchange(out_, {});
}

}  // namespace lw::call::test
