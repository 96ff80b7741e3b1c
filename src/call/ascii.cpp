/*
 * Moves a text with no framing, checks or answers, a Ctrl-Z marking its end. The receiver opens
 * its file in Start, writes to it in Feed, and commits it at the Ctrl-Z or when Tick finds the
 * line silent too long. The sender queues everything in Start and is finished at once. Both put
 * bytes that are not part of the transfer into foreign_.
 */
#include "call/ascii.h"

#include <optional>

#include "call/download_file.h"
#include "call/transfer_base.h"

namespace lw::call::ascii {

namespace {

using namespace std::chrono_literals;

constexpr char kCtrlZ = 0x1A;
constexpr Micros kSilence = 10s;

// The text as it comes, until a Ctrl-Z or until the board has said nothing
// for 10 s. There is no protocol: everything that arrives is the file, and
// a cancel has nothing to tell the board.
class AsciiReceiver : public TransferBase {
 public:
  AsciiReceiver(std::filesystem::path downloads, std::string fileName)
      : downloads_(std::move(downloads)), name_(std::move(fileName)) {}

  void Start(Micros now) override {
    std::string why;
    std::optional<std::string> safe = SafeDownloadName(name_, NamedBy::kScript, why);
    if (!safe) {
      Fail("refused: " + why);
      return;
    }
    file_.emplace(downloads_, *safe);
    if (file_->Failed()) {
      Stop(file_->Why());
      return;
    }
    deadline_ = now + kSilence;
  }

  void Feed(std::string_view bytes, Micros now) override {
    if (Finished()) {
      foreign_ += bytes;
      return;
    }
    std::size_t end = bytes.find(kCtrlZ);
    // Without a Ctrl-Z, end is npos and substr takes the whole read. With one, only the bytes
    // before it reach the file: "ab", Ctrl-Z, "c" writes "ab" and leaves "c" to foreign_.
    if (!file_->Write(bytes.substr(0, end))) {
      Stop(file_->Why());
      return;
    }
    bytes_ = file_->Bytes();
    deadline_ = now + kSilence;
    if (end != std::string_view::npos) {
      foreign_.append(bytes.substr(end + 1));
      Save();
    }
  }

  void Tick(Micros now) override {
    if (Finished() || now < deadline_) return;
    // Silence after some text ends the file well, but silence from the start is a failure. An
    // empty file can still be saved if a Ctrl-Z comes first.
    if (bytes_ == 0)
      Stop("nothing came in 10 seconds");
    else
      Save();
  }

  std::optional<long long> Size() const override { return std::nullopt; }
  std::string SavedAs() const override { return saved_as_; }
  void Cancel(std::string why) override { Stop(std::move(why)); }

 private:
  void Save() {
    if (!file_->Commit()) {
      Stop(file_->Why());
      return;
    }
    saved_as_ = file_->SavedAs();
    file_.reset();
    Succeed();
  }

  // Drops the partial file, if one is open, before reporting the failure. The reason is taken by
  // value so that it outlives file_, which often supplied it.
  void Stop(std::string why) {
    if (file_) file_->Discard();
    file_.reset();
    Fail(std::move(why));
  }

  const std::filesystem::path downloads_;
  const std::string name_;
  std::optional<DownloadFile> file_;
  std::string saved_as_;
};

// The text at once, closed by a Ctrl-Z so that the receiver need not wait
// out its silence.
class AsciiSender : public TransferBase {
 public:
  explicit AsciiSender(std::string content) : content_(std::move(content)) {}

  void Start(Micros) override {
    out_ = std::move(content_);
    out_ += kCtrlZ;
    // The closing Ctrl-Z is not counted: "abc" puts four bytes on the wire and reports three.
    bytes_ = static_cast<long long>(out_.size()) - 1;
    Succeed();
  }
  void Feed(std::string_view bytes, Micros) override { foreign_ += bytes; }
  void Tick(Micros) override {}
  std::optional<long long> Size() const override { return bytes_; }
  std::string SavedAs() const override { return {}; }
  void Cancel(std::string why) override { Fail(std::move(why)); }

 private:
  std::string content_;
};

}  // namespace

std::unique_ptr<Transfer> MakeReceiver(const std::filesystem::path& downloads,
                                       std::string_view fileName) {
  return std::make_unique<AsciiReceiver>(downloads, std::string(fileName));
}

std::unique_ptr<Transfer> MakeSender(std::string content) {
  return std::make_unique<AsciiSender>(std::move(content));
}

}  // namespace lw::call::ascii
