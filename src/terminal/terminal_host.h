#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <stdexcept>

#include "platform/host.h"
#include "platform/os/files_posix.h"
#include "terminal/curses_screen.h"
#include "terminal/key_decoder.h"
#include "terminal/signals.h"

namespace lw {

// Why the program cannot run here, in one line for standard error.
struct TerminalRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The PC on a real terminal: the screen through ncurses, keys read from
// standard input, the local clock, the bell for the speaker, real files.
class TerminalHost : public Host {
 public:
  // Takes over the terminal, or throws TerminalRefused when standard input or
  // output is not a terminal or the terminal type is unknown. A terminal
  // smaller than 80 x 25 is asked to grow, and the program starts once it
  // has; Escape or Ctrl-C there gives up, with a TerminalRefused that says so.
  TerminalHost();
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  void Attach(const Video& video, const Console& console) override;
  bool KeyWaiting(std::chrono::milliseconds timeout) override;
  Key ReadKey() override;
  void Wait(std::chrono::nanoseconds duration) override;
  void Pace(std::chrono::nanoseconds duration) override;
  DateTime Now() override;
  std::chrono::milliseconds UntilNextSecond() override;
  void Tone(int hz, int ticks) override;
  FileSystem& Files() override { return files_; }
  // Sends the cells changed since the last showing; nothing while the
  // terminal is too small for the screen.
  void Show() override;

  // Gives the terminal back as it was and drops the keys typed but not read,
  // so they do not reach the shell. With `keepLastScreen` the last screen is
  // printed to the terminal's normal screen, where it stays above the shell's
  // prompt. Closing twice does nothing.
  void Close(bool keepLastScreen);

 private:
  using Clock = KeyDecoder::Clock;

  // Reads keys and answers signals until `deadline`, or until a key is queued
  // when `untilKey`; never returns while the terminal is too small.
  void Pump(Clock::time_point deadline, bool untilKey);
  void PollOnce(Clock::time_point wake);
  void ReadInput();
  void Answer(int signal);
  // Ctrl-Z: the terminal as the shell had it, and stopped until continued.
  void Suspend();
  void TakeNewSize();
  void AwaitRoom();
  [[noreturn]] void GiveUpWaiting();
  [[noreturn]] void EndBy(int signal);

  bool utf8_ = false;
  bool linuxConsole_ = false;
  bool awaitingRoom_ = false;
  std::optional<SignalPipe> signals_;
  std::optional<CursesScreen> screen_;
  KeyDecoder decoder_;
  std::deque<Key> keys_;
  const Video* video_ = nullptr;
  const Console* console_ = nullptr;
  PosixFileSystem files_;
  std::optional<Clock::time_point> lastToneEnd_;
};

}  // namespace lw
