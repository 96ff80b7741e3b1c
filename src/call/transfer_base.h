/*
 * Holds the state behind most of Transfer's getters, so that a derived protocol only fills the
 * buffers, moves `deadline_` and ends through Succeed or Fail. The Take methods empty what they
 * return, so each byte or event is handed out once.
 */
#pragma once

#include <string>
#include <utility>

#include "call/transfer.h"

namespace lw::call {

// What every transfer keeps alike: its output, the peer's bytes that were no
// part of it, and how it ended.
class TransferBase : public Transfer {
 public:
  // Once finished, the latest possible time: a stale `deadline_` would keep waking the caller.
  Micros Deadline() const override { return finished_ ? Micros::max() : deadline_; }
  std::string TakeOutput() override { return std::exchange(out_, {}); }
  std::string TakeForeign() override { return std::exchange(foreign_, {}); }
  bool Finished() const override { return finished_; }
  bool Succeeded() const override { return succeeded_; }
  std::string Why() const override { return why_; }
  long long Bytes() const override { return bytes_; }
  std::vector<FileEvent> TakeEvents() override { return std::exchange(events_, {}); }

 protected:
  void Succeed() {
    finished_ = true;
    succeeded_ = true;
  }
  void Fail(std::string why) {
    // A failure after the end is ignored, so a late cancel cannot replace the first reason.
    if (finished_) return;
    finished_ = true;
    why_ = std::move(why);
  }

  void Emit(FileEvent event) { events_.push_back(std::move(event)); }

  std::string out_;
  std::string foreign_;
  std::vector<FileEvent> events_;
  Micros deadline_{0};
  long long bytes_ = 0;

 private:
  bool finished_ = false;
  bool succeeded_ = false;
  std::string why_;
};

}  // namespace lw::call
