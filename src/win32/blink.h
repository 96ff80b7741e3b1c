#pragma once

#include <chrono>
#include <ratio>

namespace lw {

// Blinking as the PC's display did it, for a console that has no blinking of
// its own: the text of every blinking cell shows for 16 frames of the 60 Hz
// display and is blank for the next 16, all such cells in step, from the
// moment the clock starts.
class BlinkClock {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr long long kFramesPerPhase = 16;
  static constexpr long long kDisplayHz = 60;
  using Phase = std::chrono::duration<long long, std::ratio<kFramesPerPhase, kDisplayHz>>;
  static constexpr Phase kPhase{1};

  explicit BlinkClock(Clock::time_point start) : start_(start) {}

  // Whether blinking text shows at `now`: in the first phase, the third, ...
  bool TextShown(Clock::time_point now) const { return PhaseAt(now) % 2 == 0; }
  // When the phase that follows the one of `now` begins: never before it.
  Clock::time_point NextChange(Clock::time_point now) const {
    return start_ + std::chrono::ceil<Clock::duration>(Phase(PhaseAt(now) + 1));
  }

 private:
  long long PhaseAt(Clock::time_point now) const {
    if (now <= start_) return 0;
    return std::chrono::floor<Phase>(now - start_).count();
  }

  Clock::time_point start_;
};

}  // namespace lw
