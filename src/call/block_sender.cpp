/*
 * Runs the sending side as a state machine driven by three calls: Start sets a deadline, Feed
 * hands received bytes to Answer, and Tick acts once the deadline has passed. Answer chooses the
 * next step from the phase, builds a packet in block_ and has Send queue it in out_. A NAK, or
 * silence where an acknowledgement is due, queues the same block_ again, so it must stay unchanged
 * until that acknowledgement comes.
 */
#include "call/transfer_base.h"
#include "call/xmodem.h"

namespace lw::call::xmodem {

namespace {

// An Xmodem sender of one file, or with `batch` a Ymodem one: block 0 with
// the name and size, the data, EOT, then the empty block 0 that ends the
// batch.
class BlockSender : public TransferBase {
 public:
  BlockSender(Protocol protocol, Blocks blocks, std::string fileName, std::string content)
      : batch_(protocol == Protocol::kYmodem),
        one_k_(blocks == Blocks::k1024 || (blocks == Blocks::kDefault && batch_)),
        name_(std::move(fileName)),
        content_(std::move(content)) {}

  void Start(Micros now) override {
    phase_ = Phase::kAwaitStart;
    deadline_ = now + kSenderStartWait;
  }

  void Feed(std::string_view bytes, Micros now) override {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (Finished()) {
        // Bytes behind the one that ended the transfer are no answers to it, so they are kept in
        // order for whoever reads the line next.
        foreign_.append(bytes.substr(i));
        return;
      }
      char c = bytes[i];
      if (c == kCan) {
        // A single CAN may be line noise, so it takes two in a row: CAN, ACK, CAN cancels nothing.
        // The flag outlives the call, so the pair may be split between two reads.
        if (last_was_can_) {
          Fail("the receiver cancelled the transfer");
          continue;
        }
        last_was_can_ = true;
        continue;
      }
      last_was_can_ = false;
      Answer(c, now);
    }
  }

  void Tick(Micros now) override {
    if (Finished() || now < deadline_) return;
    if (phase_ == Phase::kAwaitStart) {
      Fail("the receiver did not start");
      return;
    }
    // Silence counts like a NAK. Only an ACK resets the count, so timeouts spent waiting for a 'C'
    // still count against the block sent after it.
    if (++errors_ >= kMostErrorsInARow) {
      Cancel("gave up after " + std::to_string(kMostErrorsInARow) + " errors in a row");
      return;
    }
    if (phase_ == Phase::kAwaitAsk)
      deadline_ = now + kBlockWait;  // only the receiver can go on
    else
      Send(now);
  }

  std::optional<long long> Size() const override { return static_cast<long long>(content_.size()); }
  void Cancel(std::string why) override {
    if (Finished()) return;
    // Assigned, not appended: packets still queued are dropped, and the cancel goes out in their
    // place.
    out_ = CancelBytes();
    Fail(std::move(why));
  }

 private:
  enum class Phase {
    kAwaitStart,  // for the receiver's first 'C' or NAK
    kAwaitAck,    // of the block just sent
    kAwaitEotAck,
    kAwaitAsk,  // a Ymodem receiver's 'C' after a header or the last EOT
    kAwaitEndAck,
  };

  void Answer(char c, Micros now) {
    switch (phase_) {
      case Phase::kAwaitStart:
        if (c != kCrcWanted && c != kNak) {
          foreign_ += c;
          return;
        }
        // The first request settles the check for the whole transfer: CRC for 'C', checksum for
        // NAK.
        crc_ = c == kCrcWanted;
        if (batch_)
          SendHeader(now);
        else
          SendData(now);
        return;
      case Phase::kAwaitAck:
        if (c == kAck) {
          errors_ = 0;
          // The header's ACK must not move acked_, as no content has gone out yet; the data waits
          // for a separate 'C'.
          if (header_) {
            header_ = false;
            phase_ = Phase::kAwaitAsk;
            deadline_ = now + kBlockWait;
          } else {
            acked_ = sent_;
            bytes_ = static_cast<long long>(acked_);
            SendData(now);
          }
        } else if (c == kNak) {
          Error(now);
        }
        return;
      case Phase::kAwaitEotAck:
        if (c == kAck) {
          errors_ = 0;
          if (batch_) {
            data_done_ = true;
            phase_ = Phase::kAwaitAsk;
            deadline_ = now + kBlockWait;
          } else {
            Succeed();
          }
        } else if (c == kNak) {
          Error(now);
        }
        return;
      case Phase::kAwaitAsk:
        if (c != kCrcWanted) return;
        // The same 'C' comes twice in a batch: after the header it asks for data, after the EOT
        // for the closing block.
        if (!data_done_) {
          SendData(now);
        } else {
          block_ = MakeBlock(0, {}, Blocks::k128, Check(), '\0');
          phase_ = Phase::kAwaitEndAck;
          Send(now);
        }
        return;
      case Phase::kAwaitEndAck:
        if (c == kAck)
          Succeed();
        else if (c == kNak)
          Error(now);
        return;
    }
  }

  BlockCheck Check() const { return crc_ ? BlockCheck::kCrc16 : BlockCheck::kChecksum; }

  void Error(Micros now) {
    if (++errors_ >= kMostErrorsInARow) {
      Cancel("gave up after " + std::to_string(kMostErrorsInARow) + " errors in a row");
      return;
    }
    Send(now);
  }

  void Send(Micros now) {
    out_ += block_;
    deadline_ = now + kBlockWait;
  }

  void SendHeader(Micros now) {
    // Name, NUL, decimal size: "a.txt" with 300 bytes makes 9 bytes, and only a header above 128
    // needs the long block.
    std::string header = name_;
    header += '\0';
    header += std::to_string(content_.size());
    header_ = true;
    block_ =
        MakeBlock(0, header, header.size() > 128 ? Blocks::k1024 : Blocks::k128, Check(), '\0');
    phase_ = Phase::kAwaitAck;
    Send(now);
  }

  // The next block of data, or the EOT once all is acknowledged. The tail
  // goes in 128-byte blocks when a 1K one would be mostly padding.
  void SendData(Micros now) {
    std::size_t left = content_.size() - acked_;
    // An empty file comes here at once and sends EOT with no data block before it.
    if (left == 0) {
      block_ = std::string(1, kEot);
      phase_ = Phase::kAwaitEotAck;
      Send(now);
      return;
    }
    // 896 is seven short blocks. With 1K blocks on, 2000 bytes go as two long ones, since 976
    // remain after the first; of 1900 bytes, the last 876 go as seven short ones.
    bool big = one_k_ && left > 896;
    std::size_t length = big ? 1024 : 128;
    sent_ = acked_ + std::min(left, length);
    // The number advances once per new block, never on a resend, and wraps from 255 to 0 as the
    // protocol expects.
    block_ = MakeBlock(number_++, std::string_view(content_).substr(acked_, length),
                       big ? Blocks::k1024 : Blocks::k128, Check(), kSub);
    phase_ = Phase::kAwaitAck;
    Send(now);
  }

  const bool batch_;
  const bool one_k_;
  const std::string name_;
  const std::string content_;
  Phase phase_ = Phase::kAwaitStart;
  std::string block_;  // what was sent last, for a resend
  std::size_t acked_ = 0;
  std::size_t sent_ = 0;
  std::uint8_t number_ = 1;
  bool crc_ = true;
  bool header_ = false;
  bool data_done_ = false;
  bool last_was_can_ = false;
  int errors_ = 0;
};

}  // namespace

std::unique_ptr<Transfer> MakeBlockSender(Protocol protocol, Blocks blocks, std::string fileName,
                                          std::string content) {
  return std::make_unique<BlockSender>(protocol, blocks, std::move(fileName), std::move(content));
}

}  // namespace lw::call::xmodem
