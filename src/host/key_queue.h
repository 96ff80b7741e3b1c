#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>

#include "platform/key.h"

namespace lw {

// The keys typed ahead and not yet read, oldest first, as the PC's keyboard
// buffer held them.
class KeyQueue {
 public:
  void Push(Key key, std::size_t times = 1) { keys_.insert(keys_.end(), times, key); }
  void Push(const std::deque<Key>& keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }
  // The oldest key, taken out; the queue must not be empty.
  Key Take() {
    Key key = keys_.front();
    keys_.pop_front();
    return key;
  }
  bool empty() const { return keys_.empty(); }
  bool Contains(Key key) const { return std::find(keys_.begin(), keys_.end(), key) != keys_.end(); }
  void Clear() { keys_.clear(); }

 private:
  std::deque<Key> keys_;
};

}  // namespace lw
