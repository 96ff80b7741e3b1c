#pragma once

#include <chrono>

#include "host/key_queue.h"
#include "platform/host.h"

namespace lw {

class Video;
class Console;

// What the program leaves on the terminal or console when it gives it back.
enum class LastScreen {
  kDrop,  // the display as it was before the program
  kKeep,  // the program's last screen, above the shell's prompt
};

// What a host that runs in real time does the same on every platform: it
// holds the screen it shows, queues the keys typed ahead, and lets time pass
// by looking at its input until a deadline or a key. A platform's host adds
// how it looks at its input (PollOnce), whether its display has room for the
// screen (Fits), and how it shows the screen (Show).
class LiveHost : public Host {
 public:
  using Clock = std::chrono::steady_clock;

  void Attach(const Video& video, const Console& console) final;
  bool KeyWaiting(std::chrono::milliseconds timeout) final;
  Key ReadKey() final;
  void Wait(std::chrono::nanoseconds duration) final;
  void Pace(std::chrono::nanoseconds duration) final;

  // A descriptor watched beside the keys (a call's socket; -1 for none): a
  // key test then also ends once it is readable, so that one wait serves
  // the board and the keyboard together. A host that cannot watch one
  // leaves the key test to its time-out.
  void WatchAlso(int fd) { watched_ = fd; }
  // Whether the watched descriptor was readable at the last key test.
  bool WatchedReady() const { return watchedReady_; }

 protected:
  enum class PumpUntil {
    kDeadline,       // the time passes in full
    kKeyOrDeadline,  // or less, when a key is queued
  };

  // One look at the input (and whatever else the platform watches), waiting
  // for it no later than `wake`; the keys found go to keys().
  virtual void PollOnce(Clock::time_point wake) = 0;
  // Whether the display has room for the whole screen.
  virtual bool Fits() const = 0;

  // Looks at the input until `deadline`, or until a key is queued; never
  // returns while the display is too small for the screen.
  void Pump(Clock::time_point deadline, PumpUntil until);
  // Looks at the input while the display is too small: the keys typed then
  // are the notice's, not the program's. False when Escape gave up waiting.
  bool WaitForRoom();
  // `duration` from now on the host's clock.
  static Clock::time_point After(std::chrono::nanoseconds duration);
  // The length of a tone of `ticks` PC timer ticks (18.2 a second).
  static Clock::duration ToneLength(int ticks);
  // The tone of a full keyboard buffer: the PC's short high beep.
  static constexpr int kFullBufferHz = 1000;
  static constexpr int kFullBufferTicks = 2;

  KeyQueue& keys() { return keys_; }
  // The screen attached, or null before the core attaches it.
  const Video* video() const { return video_; }
  const Console* console() const { return console_; }
  // The descriptor to watch (only a key test watches it), and the
  // platform's word that it is readable.
  int watched() const { return inKeyTest_ ? watched_ : -1; }
  void MarkWatchedReady() { watchedReady_ = true; }

 private:
  KeyQueue keys_;
  const Video* video_ = nullptr;
  const Console* console_ = nullptr;
  int watched_ = -1;
  bool watchedReady_ = false;
  bool inKeyTest_ = false;
};

}  // namespace lw
