#pragma once

#include <chrono>
#include <cstdlib>

#include "platform/host.h"

namespace lw::test {

// A host that does and records nothing but count the showings of drawing
// steps, so that only the toolkit's own work is timed or counted. It has no
// files: asking for them is a mistake in the test.
class QuietHost : public Host {
 public:
  void Attach(const Video&, const Console&) override {}
  bool KeyWaiting(std::chrono::milliseconds) override { return false; }
  Key ReadKey() override { return kEnter; }
  void Wait(std::chrono::nanoseconds) override {}
  void Pace(std::chrono::nanoseconds) override { ++paces; }
  DateTime Now() override { return {}; }
  void Tone(int, int) override {}
  FileSystem& Files() override { std::abort(); }

  int paces = 0;
};

}  // namespace lw::test
