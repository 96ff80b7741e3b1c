#pragma once

#include <chrono>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/video.h"

namespace lw {

// One horizontal retrace of the colour adapter: the price of a direct cell access.
inline constexpr std::chrono::nanoseconds kRetrace{63'556};

// The virtual PC every screen draws on: screen memory, the console and the
// host's keys, clock, speaker and files.
class Pc {
 public:
  explicit Pc(Host& host) : host_(host), console(video) { host_.Attach(video, console); }
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  // Is a key waiting? Does not take it.
  bool KeyWaiting() { return WaitForKey(std::chrono::milliseconds(0)); }
  // Waits up to `timeout` for a key; true when one is waiting.
  bool WaitForKey(std::chrono::milliseconds timeout);
  // One key, no echo.
  Key ReadKey();
  void Wait(std::chrono::nanoseconds duration);
  // Charges the retrace waits of the cells drawn since the last showing and
  // shows the screen: one step of an animation.
  void Pace();
  // Shows the screen now, with no time passing.
  void Show();

  DateTime Now() { return host_.Now(); }
  std::chrono::milliseconds UntilNextSecond() { return host_.UntilNextSecond(); }
  void Tone(int hz, int ticks) { host_.Tone(hz, ticks); }
  FileSystem& Files() { return host_.Files(); }
  Host& host() { return host_; }

 private:
  void ChargeAccesses();

  Host& host_;

 public:
  Video video;
  Console console;
};

// Folding: a-z to upper case, every other character unchanged.
char FoldChar(char c);
std::string Fold(std::string_view text);
inline Key FoldKey(Key key) {
  return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}

}  // namespace lw
