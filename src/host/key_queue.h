#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <utility>

#include "platform/key.h"

namespace lw {

// The keys typed ahead and not yet read, oldest first, as the PC's keyboard
// buffer held them. That buffer took 15 keys and beeped for the rest; this one
// keeps kCapacity, a few pages of typing or a generous paste, and drops what
// comes beyond them, so that a flood of input (a file sent to the terminal by
// mistake) neither fills the memory nor keeps the program busy for long
// after it.
//
// Keys are pushed a batch at a time, one batch for each look at the input. An
// overflow is a run of batches that each lost keys: it is told once, at its
// first batch, and ends with the first batch that fits whole.
class KeyQueue {
 public:
  static constexpr std::size_t kCapacity = 4096;

  void Push(Key key, std::size_t times = 1) {
    Push(std::deque<Key>(times, key));
  }
  void Push(const std::deque<Key>& keys) {
    if (keys.empty()) return;
    std::size_t room = std::min(keys.size(), kCapacity - keys_.size());
    keys_.insert(keys_.end(), keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(room));
    bool lost = room < keys.size();
    if (lost && !overflowing_) overflowUntold_ = true;
    overflowing_ = lost;
  }
  // Whether an overflow began since the last call: true once for each.
  bool TakeOverflow() { return std::exchange(overflowUntold_, false); }
  // The oldest key, taken out; the queue must not be empty.
  Key Take() {
    Key key = keys_.front();
    keys_.pop_front();
    return key;
  }
  bool empty() const { return keys_.empty(); }
  bool Contains(Key key) const { return std::find(keys_.begin(), keys_.end(), key) != keys_.end(); }
  void Clear() { keys_.clear(); }
  std::size_t size() const { return keys_.size(); }
  // Drops the keys queued after the first `count`.
  void KeepFirst(std::size_t count) {
    if (count < keys_.size()) keys_.resize(count);
  }

 private:
  std::deque<Key> keys_;
  bool overflowing_ = false;
  bool overflowUntold_ = false;
};

}  // namespace lw
