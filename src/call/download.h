#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "call/transfer.h"
#include "platform/os/download_store.h"

namespace lw {
class PosixCalls;
}

namespace lw::call {

// A receiver and the downloads directory it fills: the files it receives are
// kept in the store, and one the store cannot keep (refused, a full disk, a
// failed write) cancels the transfer with the store's reason. Xmodem and
// ASCII files, which come without a name, take the script's.
class Download : public Transfer {
 public:
  struct Saved {
    std::string name;  // as it is on the disk
    long long bytes = 0;
    bool namedBySender = false;  // a Ymodem sender's name, not the script's
  };

  Download(std::unique_ptr<Transfer> receiver, std::unique_ptr<DownloadStore> store,
           std::string scriptName);

  void Start(Micros now) override;
  void Feed(std::string_view bytes, Micros now) override;
  void Tick(Micros now) override;
  void Cancel(std::string why) override;
  Micros Deadline() const override { return receiver_->Deadline(); }
  std::string TakeOutput() override { return receiver_->TakeOutput(); }
  std::string TakeForeign() override { return receiver_->TakeForeign(); }
  bool Finished() const override { return receiver_->Finished(); }
  bool Succeeded() const override { return receiver_->Succeeded() && failure_.empty(); }
  std::string Why() const override { return failure_.empty() ? receiver_->Why() : failure_; }
  long long Bytes() const override { return receiver_->Bytes(); }
  std::optional<long long> Size() const override { return receiver_->Size(); }
  std::string_view EndMarks() const override { return receiver_->EndMarks(); }

  // Whether the download failed for the store (refused, a failed write), not
  // for the transfer.
  bool StoreFailed() const { return !failure_.empty(); }
  // The files kept, in the order they came.
  const std::vector<Saved>& Files() const { return saved_; }
  // Their names on the disk, "A.ZIP, B.ZIP".
  std::string SavedAs() const;
  // The name on the disk of the file coming now (or that came last); empty
  // before any began.
  const std::string& Current() const { return current_; }
  // The name of the file begun and not saved (the one that failed, once the
  // download has); empty between files.
  const std::string& Unsaved() const { return unsaved_; }

 private:
  void Apply();
  void Refuse(const std::string& why);

  std::unique_ptr<Transfer> receiver_;
  std::unique_ptr<DownloadStore> store_;
  const std::string script_name_;
  std::vector<Saved> saved_;
  std::string current_;
  std::string unsaved_;
  bool named_by_sender_ = false;  // the file begun
  std::string failure_;           // why the store could not keep a file
};

// A download into `downloads`; the store works through `calls`.
std::unique_ptr<Download> MakeDownload(Protocol protocol, const std::filesystem::path& downloads,
                                       std::string_view scriptFileName);
std::unique_ptr<Download> MakeDownload(Protocol protocol, const std::filesystem::path& downloads,
                                       std::string_view scriptFileName, PosixCalls& calls);

}  // namespace lw::call
