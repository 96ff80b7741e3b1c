#include "call/ascii.h"

#include <optional>
#include <utility>

#include "call/transfer_base.h"

namespace lw::call::ascii {

namespace {

using namespace std::chrono_literals;

constexpr char kCtrlZ = 0x1A;
constexpr char kEndMarks[] = {kCtrlZ, '\0'};
constexpr Micros kSilence = 10s;

// ASCII has no blocks to tell the file from the board's text before it: the
// file starts after the board's line that tells the caller to start (a board
// of the family says "Sending File(s) - Start your download ..."), or at the
// beginning when no such line comes in the first few lines.
constexpr std::string_view kAsciiStarts = "Start your download";
constexpr std::size_t kAsciiPreambleMost = 1024;

// The text as it comes, until a Ctrl-Z or until the board has said nothing
// for 10 s. There is no protocol: everything that arrives after the board's
// line that starts it is the file, and a cancel has nothing to tell the
// board. The file has no name from the sender.
class AsciiReceiver : public TransferBase {
 public:
  void Start(Micros now) override {
    Emit({FileEvent::kBegins, {}, std::nullopt, {}, {}});
    deadline_ = now + kSilence;
  }

  void Feed(std::string_view bytes, Micros now) override {
    if (Finished()) {
      foreign_ += bytes;
      return;
    }
    deadline_ = now + kSilence;
    if (!preamble_) {
      Take(bytes);
      return;
    }
    held_ += bytes;
    const std::size_t ctrlZ = held_.find(kCtrlZ);
    const std::string_view before = std::string_view(held_).substr(0, ctrlZ);
    const std::size_t marker = before.find(kAsciiStarts);
    const std::size_t lineEnd =
        marker == std::string_view::npos ? marker : before.find('\n', marker);
    if (lineEnd != std::string_view::npos) {
      foreign_ += held_.substr(0, lineEnd + 1);
      held_.erase(0, lineEnd + 1);
    } else if (ctrlZ == std::string::npos &&
               (marker != std::string_view::npos || held_.size() <= kAsciiPreambleMost) &&
               held_.size() <= 2 * kAsciiPreambleMost) {
      return;  // the line that starts the file may still come
    }
    EndPreamble();
  }

  void Tick(Micros now) override {
    if (Finished() || now < deadline_) return;
    // What came without the line that starts it is the file.
    if (preamble_) EndPreamble();
    if (Finished()) return;
    if (bytes_ == 0)
      Stop("nothing came in 10 seconds");
    else
      Save();
  }

  std::optional<long long> Size() const override { return std::nullopt; }
  std::string_view EndMarks() const override { return kEndMarks; }
  void Cancel(std::string why) override { Stop(std::move(why)); }

 private:
  void EndPreamble() {
    preamble_ = false;
    Take(std::exchange(held_, {}));
  }

  void Take(std::string_view bytes) {
    std::size_t end = bytes.find(kCtrlZ);
    std::string_view data = bytes.substr(0, end);
    if (!data.empty()) Emit({FileEvent::kData, {}, {}, std::string(data), {}});
    bytes_ += static_cast<long long>(data.size());
    if (end != std::string_view::npos) {
      foreign_.append(bytes.substr(end + 1));
      Save();
    }
  }

  void Save() {
    Emit({FileEvent::kEnds, {}, {}, {}, {}});
    Succeed();
  }

  void Stop(std::string why) {
    if (Finished()) return;
    if (preamble_) foreign_ += std::exchange(held_, {});
    Emit({FileEvent::kRefused, {}, {}, {}, why});
    Fail(std::move(why));
  }

  bool preamble_ = true;
  std::string held_;  // what came before the line that starts the file, or a part of it
};

// The text at once, closed by a Ctrl-Z so that the receiver need not wait
// out its silence.
class AsciiSender : public TransferBase {
 public:
  explicit AsciiSender(std::string content) : content_(std::move(content)) {}

  void Start(Micros) override {
    out_ = std::move(content_);
    out_ += kCtrlZ;
    bytes_ = static_cast<long long>(out_.size()) - 1;
    Succeed();
  }
  void Feed(std::string_view bytes, Micros) override { foreign_ += bytes; }
  void Tick(Micros) override {}
  std::optional<long long> Size() const override { return bytes_; }
  void Cancel(std::string why) override { Fail(std::move(why)); }

 private:
  std::string content_;
};

}  // namespace

std::unique_ptr<Transfer> MakeReceiver() {
  return std::make_unique<AsciiReceiver>();
}

std::unique_ptr<Transfer> MakeSender(std::string content) {
  return std::make_unique<AsciiSender>(std::move(content));
}

}  // namespace lw::call::ascii
