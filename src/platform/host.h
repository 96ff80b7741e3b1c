#pragma once

#include <chrono>
#include <string>

#include "platform/key.h"

namespace lw {

class Video;
class Console;
class FileSystem;

// A signal that ends the program (SIGINT, SIGTERM, SIGHUP, ...) came to a
// host told to say so rather than end the program itself: the host has put
// the terminal back, and the program says its last words and then ends by
// `signal`, soon.
struct EndingSignal {
  int signal = 0;
};

// A moment of the local clock, as the PC's DOS clock gives it.
struct DateTime {
  int year = 1988;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// "mm-dd-yyyy" and "hh:mm:ss".
std::string DateText(const DateTime& when);
std::string TimeText(const DateTime& when);

// What the PC offers the program besides its screen memory: keys, time, the
// speaker and files. The terminal backend and the test doubles implement it.
// Every blocking call (a key test, a key read, a wait) first shows the screen.
class Host {
 public:
  virtual ~Host() = default;

  // The screen the host shows at its blocking points.
  virtual void Attach(const Video& video, const Console& console) = 0;

  // True when a key is waiting, without taking it; waits up to `timeout`
  // for one to arrive.
  virtual bool KeyWaiting(std::chrono::milliseconds timeout) = 0;
  // Takes the next key, waiting for it as long as it takes.
  virtual Key ReadKey() = 0;
  // Shows the screen and lets the time pass.
  virtual void Wait(std::chrono::nanoseconds duration) = 0;
  // One step of drawing that took `duration` of retrace waits: the time
  // passes, then the screen as it now stands is shown.
  virtual void Pace(std::chrono::nanoseconds duration) = 0;

  // Shows the screen as it now stands, without waiting: the program's last
  // screen, drawn after its last wait.
  virtual void Show() { Wait(std::chrono::nanoseconds::zero()); }

  virtual DateTime Now() = 0;
  // How long until Now() gives its next second, rounded up. A host whose
  // clock knows no parts of a second says kCoarseClockLag, 50 ms: a clock drawn from Now() is
  // then at most that late.
  static constexpr std::chrono::milliseconds kCoarseClockLag{50};
  virtual std::chrono::milliseconds UntilNextSecond() { return kCoarseClockLag; }
  // A tone of `hz` for `ticks` PC timer ticks (18.2 a second).
  virtual void Tone(int hz, int ticks) = 0;

  virtual FileSystem& Files() = 0;
};

}  // namespace lw
