#pragma once

#include <chrono>
#include <functional>

#include "support/virtual_host.h"

namespace lw::test {

// A virtual host that also lets a test look at the screen at every timed
// wait and every key test, as the user would see it at that moment.
class WatchingHost : public VirtualHost {
 public:
  std::function<void(const Video&, const Console&, nanoseconds)> onWait;
  std::function<void(const Video&, milliseconds)> onKeyTest;

  void Wait(nanoseconds duration) override {
    if (onWait) onWait(video(), console(), duration);
    VirtualHost::Wait(duration);
  }
  bool KeyWaiting(milliseconds timeout) override {
    if (onKeyTest) onKeyTest(video(), timeout);
    return VirtualHost::KeyWaiting(timeout);
  }
};

}  // namespace lw::test
