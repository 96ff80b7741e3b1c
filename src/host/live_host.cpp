#include "host/live_host.h"

#include <utility>

namespace lw {

namespace {

constexpr double kTicksPerSecond = 18.2;

}  // namespace

void LiveHost::Attach(const Video& video, const Console& console) {
  video_ = &video;
  console_ = &console;
}

bool LiveHost::KeyWaiting(std::chrono::milliseconds timeout) {
  Show();
  watchedReady_ = false;
  inKeyTest_ = true;
  Pump(After(timeout), PumpUntil::kKeyOrDeadline);
  inKeyTest_ = false;
  return !keys_.empty();
}

Key LiveHost::ReadKey() {
  Show();
  Pump(Clock::time_point::max(), PumpUntil::kKeyOrDeadline);
  return keys_.Take();
}

void LiveHost::Wait(std::chrono::nanoseconds duration) {
  Show();
  Pump(After(duration), PumpUntil::kDeadline);
}

// The step's time passes first: the screen then shows what the step drew.
void LiveHost::Pace(std::chrono::nanoseconds duration) {
  Pump(After(duration), PumpUntil::kDeadline);
  Show();
}

void LiveHost::Pump(Clock::time_point deadline, PumpUntil until) {
  bool forKey = until == PumpUntil::kKeyOrDeadline;
  for (;;) {
    // Even with a key at hand, one look at the input and the signals.
    bool ready = forKey && (!keys_.empty() || watchedReady_);
    PollOnce(ready ? Clock::time_point{} : deadline);
    // Keys beyond the buffer are lost with a beep, as the PC's were; the
    // tone lets time pass, and the input is looked at meanwhile.
    if (keys_.TakeOverflow()) Tone(kFullBufferHz, kFullBufferTicks);
    // Keys typed while the notice hides the screen were typed at the
    // notice: they must not answer a question that nobody could see.
    // The board's socket is not watched meanwhile: its bytes wait unread,
    // and a readable socket would wake this wait at once, again and again.
    const bool watching = std::exchange(inKeyTest_, false);
    while (!Fits()) {
      std::size_t typedBefore = keys_.size();
      PollOnce(Clock::time_point::max());
      if (!Fits()) keys_.KeepFirst(typedBefore);
    }
    inKeyTest_ = watching;
    if ((forKey && (!keys_.empty() || watchedReady_)) || Clock::now() >= deadline) return;
  }
}

bool LiveHost::WaitForRoom() {
  while (!Fits()) {
    PollOnce(Clock::time_point::max());
    bool escape = keys_.Contains(kEscape);
    keys_.Clear();
    if (escape) return false;
  }
  return true;
}

LiveHost::Clock::time_point LiveHost::After(std::chrono::nanoseconds duration) {
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(duration);
}

LiveHost::Clock::duration LiveHost::ToneLength(int ticks) {
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(ticks / kTicksPerSecond));
}

}  // namespace lw
