#include <charconv>
#include <limits>
#include <optional>

#include "call/transfer_base.h"
#include "call/xmodem.h"

namespace lw::call::xmodem {

namespace {

// Where a file's data may end.
constexpr char kEndMarks[] = {kEot, '\0'};

// An Xmodem receiver (CRC, falling back to checksums; blocks of 128 and 1024)
// or a Ymodem one, which takes each file's name and size from its block 0
// and ends at an empty block 0. An Xmodem file begins at the start, with no
// name: the sender gives none.
class BlockReceiver : public TransferBase {
 public:
  explicit BlockReceiver(Protocol protocol) : batch_(protocol == Protocol::kYmodem) {}

  void Start(Micros now) override {
    want_header_ = batch_;
    Ask(now);
    if (!batch_) Begin({}, std::nullopt);
  }

  void Feed(std::string_view bytes, Micros now) override {
    if (Finished()) {
      foreign_ += bytes;
      return;
    }
    if (phase_ == Phase::kPurge) {
      deadline_ = now + kPurgeSilence;
      return;
    }
    in_.append(bytes);
    if (phase_ != Phase::kAsking) deadline_ = now + kBlockWait;
    Take(now);
    // A block has begun to come: no more asks cut it short.
    if (!Finished() && phase_ == Phase::kAsking && !in_.empty()) deadline_ = now + kBlockWait;
  }

  void Tick(Micros now) override {
    if (Finished() || now < deadline_) return;
    in_.clear();
    switch (phase_) {
      case Phase::kAsking:
        if (Error()) Ask(now);
        break;
      case Phase::kPurge:
        Answer(kNak, now);
        break;
      case Phase::kBlocks:
        if (Error()) Answer(kNak, now);
        break;
      case Phase::kSecondEot:
        // The sender said EOT once and never again after our NAK: what came
        // before it is the whole file.
        FileEnded(now);
        break;
    }
  }

  std::optional<long long> Size() const override { return size_; }
  std::string_view EndMarks() const override { return kEndMarks; }
  void Cancel(std::string why) override {
    if (Finished()) return;
    out_ = CancelBytes();
    Stop(std::move(why));
  }

 private:
  enum class Phase {
    kAsking,     // 'C' or NAK until the first block (of a file, or a batch's next header)
    kBlocks,     // between blocks
    kPurge,      // after a bad block: until the line is quiet, then NAK
    kSecondEot,  // the first EOT was answered with NAK, to be sure of it
  };

  void Begin(std::string name, std::optional<long long> size) {
    in_file_ = true;
    file_bytes_ = 0;
    Emit({FileEvent::kBegins, std::move(name), size, {}, {}});
  }

  // Sends the ask of the start of a file: 'C' while a CRC is wanted, NAK for
  // checksums once an Xmodem sender has not answered three of them.
  void Ask(Micros now) {
    phase_ = Phase::kAsking;
    if (!batch_ && asks_ >= kCrcAsks) crc_ = false;
    ++asks_;
    out_ += crc_ ? kCrcWanted : kNak;
    deadline_ = now + (crc_ ? kCrcAskWait : kBlockWait);
  }

  void Answer(char answer, Micros now) {
    out_ += answer;
    phase_ = Phase::kBlocks;
    deadline_ = now + kBlockWait;
  }

  // Counts an error; the tenth in a row ends the transfer.
  bool Error() {
    if (++errors_ < kMostErrorsInARow) return true;
    if (BatchEndLost()) return false;
    Cancel("gave up after " + std::to_string(kMostErrorsInARow) + " errors in a row");
    return false;
  }

  // A sender that ends a batch without its empty header, or stops at that
  // point, has sent every file it began whole: the batch ends well.
  bool BatchEndLost() {
    if (!want_header_ || files_ == 0) return false;
    Finish();
    return true;
  }

  void Purge(Micros now) {
    in_.clear();
    pos_ = 0;
    if (!Error()) return;
    phase_ = Phase::kPurge;
    deadline_ = now + kPurgeSilence;
  }

  void Stop(std::string why) {
    if (in_file_) Emit({FileEvent::kRefused, {}, {}, {}, why});
    in_file_ = false;
    Fail(std::move(why));
  }

  void Finish() {
    Succeed();
    if (pos_ < in_.size()) foreign_.append(in_, pos_);
    in_.clear();
    pos_ = 0;
  }

  // The sender's bytes that are no block: before the first block they are
  // the board's own text; after it, noise that spoils the block under way.
  void Stray(Micros now) {
    if (!any_block_) {
      foreign_ += in_[pos_++];
      return;
    }
    Purge(now);
  }

  void Take(Micros now) {
    pos_ = 0;
    while (!Finished() && phase_ != Phase::kPurge && pos_ < in_.size()) {
      char head = in_[pos_];
      std::size_t have = in_.size() - pos_;
      if (head == kSoh || head == kStx) {
        if (have < 3) break;
        auto number = static_cast<std::uint8_t>(in_[pos_ + 1]);
        auto check = static_cast<std::uint8_t>(in_[pos_ + 2]);
        if ((number ^ check) != 0xFF) {
          Stray(now);
          continue;
        }
        std::size_t length = head == kStx ? 1024 : 128;
        std::size_t whole = 3 + length + (crc_ ? 2 : 1);
        if (have < whole) break;
        std::string_view data = std::string_view(in_).substr(pos_ + 3, length);
        if (!Checked(data, std::string_view(in_).substr(pos_ + 3 + length))) {
          Purge(now);
          continue;
        }
        pos_ += whole;
        Block(number, data, now);
      } else if (head == kEot && any_block_) {
        ++pos_;
        Eot(now);
      } else if (head == kCan) {
        if (have < 2) break;
        if (in_[pos_ + 1] == kCan) {
          pos_ += 2;
          if (!BatchEndLost()) Stop("the sender cancelled the transfer");
          break;
        }
        Stray(now);
      } else {
        Stray(now);
      }
    }
    if (Finished()) {
      if (pos_ < in_.size()) foreign_.append(in_, pos_);
      in_.clear();
    } else if (phase_ != Phase::kPurge) {
      in_.erase(0, pos_);
    }
    pos_ = 0;
  }

  bool Checked(std::string_view data, std::string_view check) const {
    if (crc_) {
      std::uint16_t crc = Crc16(data);
      return static_cast<std::uint8_t>(check[0]) == (crc >> 8) &&
             static_cast<std::uint8_t>(check[1]) == (crc & 0xFF);
    }
    return static_cast<unsigned char>(check[0]) == Checksum(data);
  }

  void Block(std::uint8_t number, std::string_view data, Micros now) {
    any_block_ = true;
    errors_ = 0;
    if (want_header_) {
      if (number != 0) {
        Cancel("the sender sent no file header");
        return;
      }
      Header(data, now);
      return;
    }
    if (number == static_cast<std::uint8_t>(expected_ - 1)) {
      // A block again whose ACK the sender missed: it is kept already. A
      // Ymodem header again also wants its 'C' again.
      out_ += kAck;
      if (batch_ && number == 0) out_ += kCrcWanted;
      phase_ = Phase::kBlocks;
      deadline_ = now + kBlockWait;
      return;
    }
    if (number != expected_) {
      Cancel("the sender's blocks came out of order");
      return;
    }
    ++expected_;
    if (size_) {
      long long left = *size_ - file_bytes_;
      if (left < static_cast<long long>(data.size()))
        data = data.substr(0, static_cast<std::size_t>(left < 0 ? 0 : left));
    }
    if (!data.empty()) Emit({FileEvent::kData, {}, {}, std::string(data), {}});
    file_bytes_ += static_cast<long long>(data.size());
    bytes_ += static_cast<long long>(data.size());
    Answer(kAck, now);
  }

  void Header(std::string_view data, Micros now) {
    std::size_t nul = data.find('\0');
    std::string name(data.substr(0, nul));
    if (name.empty()) {
      // The empty header ends the batch.
      out_ += kAck;
      if (files_ == 0)
        Stop("the sender sent no file");
      else
        Finish();
      return;
    }
    size_.reset();
    if (nul != std::string_view::npos) {
      std::string_view rest = data.substr(nul + 1);
      std::size_t digits = 0;
      while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
      if (digits > 0) {
        long long size = 0;
        auto [end, error] = std::from_chars(rest.data(), rest.data() + digits, size);
        // A size past what the number holds is as large as one can be.
        size_ = error == std::errc() ? size : std::numeric_limits<long long>::max();
      }
    }
    expected_ = 1;
    want_header_ = false;
    out_ += kAck;
    asks_ = 0;
    Ask(now);
    Begin(std::move(name), size_);
  }

  void Eot(Micros now) {
    if (want_header_) {
      // The sender missed our ACK of its EOT.
      out_ += kAck;
      Ask(now);
      return;
    }
    if (Short()) return;
    if (phase_ != Phase::kSecondEot) {
      out_ += kNak;
      phase_ = Phase::kSecondEot;
      deadline_ = now + kBlockWait;
      return;
    }
    out_ += kAck;
    FileEnded(now);
  }

  // A file that ends short of the size its header gave is refused, and the
  // sender told so at once: it would go on to its next file.
  bool Short() {
    if (!size_ || file_bytes_ >= *size_) return false;
    Cancel("the file ended after " + std::to_string(file_bytes_) + " of " + std::to_string(*size_) +
           " bytes");
    return true;
  }

  void FileEnded(Micros now) {
    if (Short()) return;
    in_file_ = false;
    ++files_;
    Emit({FileEvent::kEnds, {}, {}, {}, {}});
    errors_ = 0;
    if (!batch_) {
      Finish();
      return;
    }
    want_header_ = true;
    asks_ = 0;
    Ask(now);
  }

  const bool batch_;
  bool in_file_ = false;  // a file has begun and not ended
  int files_ = 0;         // the files that ended whole
  long long file_bytes_ = 0;
  std::optional<long long> size_;
  std::string in_;
  std::size_t pos_ = 0;
  Phase phase_ = Phase::kAsking;
  bool crc_ = true;
  bool any_block_ = false;
  int asks_ = 0;
  int errors_ = 0;
  std::uint8_t expected_ = 1;
  bool want_header_ = false;  // a batch's next block 0
};

}  // namespace

std::unique_ptr<Transfer> MakeBlockReceiver(Protocol protocol) {
  return std::make_unique<BlockReceiver>(protocol);
}

}  // namespace lw::call::xmodem
